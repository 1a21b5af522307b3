/*
 * Throws two exception types from helper functions and checks that each carries its message and a
 * call stack whose first frame is the thrower, not the exception's constructor.
 */
#include "hybrid_system/hs_exception.h"

#include <gtest/gtest.h>

#include <string>

#include "support/call_stack.h"

// Helpers have external linkage: the call-stack text names only exported symbols.
namespace hs_exception_test {

using test_support::firstFrame;

// Kept out of line so that the throw has a frame of its own; inlined, the first frame would belong
// to the test body and the name would not be found.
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
