#include "utils/exception.h"

#include <gtest/gtest.h>

#include <string>

#include "support/call_stack.h"

// Helpers have external linkage: the call-stack text names only exported symbols.
namespace exception_test {

using test_support::firstFrame;

__attribute__((noinline)) void raiseWrongUsage()
{
    throw utils::WrongUsage("unknown value");
}

__attribute__((noinline)) void raiseBase()
{
    throw utils::Exception("base");
}

class OwnDirect : public utils::Exception {
public:
    __attribute__((noinline)) explicit OwnDirect(const std::string& m) : utils::Exception(m) {}
};

__attribute__((noinline)) void raiseOwnDirect()
{
    throw OwnDirect("direct");
}

} // namespace exception_test

using namespace exception_test;

TEST(Exception, CallStackStartsAtTheThrower)
{
    try {
        raiseWrongUsage();
        FAIL();
    } catch (const utils::Exception& e) {
        EXPECT_STREQ("unknown value", e.what());
        EXPECT_EQ(0u, e.where().rfind("Call stack:", 0));
        EXPECT_NE(std::string::npos, firstFrame(e.where()).find("raiseWrongUsage")) << e.where();
    }
    try {
        raiseBase();
        FAIL();
    } catch (const utils::Exception& e) {
        EXPECT_NE(std::string::npos, firstFrame(e.where()).find("raiseBase")) << e.where();
    }
}

TEST(Exception, OneArgumentConstructorOfSubclassShowsItsOwnConstructor)
{
    try {
        raiseOwnDirect();
        FAIL();
    } catch (const utils::Exception& e) {
        EXPECT_NE(std::string::npos, firstFrame(e.where()).find("OwnDirect")) << e.where();
    }
}

TEST(Exception, ShallowStackIsHeaderOnly)
{
    EXPECT_EQ("Call stack:", utils::get_backtrace(1000));
}

TEST(Exception, GeneralClassesKeepMessages)
{
    EXPECT_STREQ("unhandled case", utils::InternalError("unhandled case").what());
    EXPECT_STREQ("NullPointer", utils::NullPointerException("NullPointer").what());
    EXPECT_STREQ("NotYetImplemented", utils::NotYetImplementedException("NotYetImplemented").what());
    const utils::WrongUsage copy = utils::WrongUsage("x");
    EXPECT_EQ(0u, copy.where().rfind("Call stack:", 0));
}
