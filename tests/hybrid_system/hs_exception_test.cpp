#include "hybrid_system/hs_exception.h"

#include <gtest/gtest.h>

#include <string>

// Helpers have external linkage: the call-stack text names only exported symbols.
namespace hs_exception_test {

std::string firstFrame(const std::string& where)
{
    const auto start = where.find("\n\t");
    if (start == std::string::npos) {
        return "";
    }
    const auto end = where.find('\n', start + 2);
    return where.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
}

__attribute__((noinline)) void raiseHSException()
{
    throw hsys::HSException("model error");
}

__attribute__((noinline)) void raiseModelException()
{
    throw hsys::ModelException("broken model");
}

} // namespace hs_exception_test

TEST(HSExceptionTest, CallStackStartsAtTheThrower)
{
    try {
        hs_exception_test::raiseHSException();
        FAIL();
    } catch (const utils::Exception& e) {
        EXPECT_STREQ("model error", e.what());
        EXPECT_NE(std::string::npos, hs_exception_test::firstFrame(e.where()).find("raiseHSException")) << e.where();
    }
    try {
        hs_exception_test::raiseModelException();
        FAIL();
    } catch (const hsys::HSException& e) {
        EXPECT_STREQ("broken model", e.what());
        EXPECT_NE(std::string::npos, hs_exception_test::firstFrame(e.where()).find("raiseModelException"))
            << e.where();
    }
}
