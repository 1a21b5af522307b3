#include "methods/exceptions.h"

#include <gtest/gtest.h>

#include <string>

#include "support/call_stack.h"

// Helpers have external linkage: the call-stack text names only exported symbols.
namespace methods_exceptions_test {

__attribute__((noinline)) void raiseMethodException()
{
    throw methods::MethodException("no method");
}

__attribute__((noinline)) void raiseModelException()
{
    throw methods::ModelException("no model");
}

} // namespace methods_exceptions_test

// Unlike the other components' errors, both classes keep their own
// constructor as the first frame, with the thrower right below it.
TEST(MethodsExceptionTest, CallStackStartsAtTheConstructor)
{
    const struct {
        void (*raise)();
        const char* message;
        const char* constructor;
        const char* thrower;
    } cases[] = {
        {methods_exceptions_test::raiseMethodException, "no method", "methods::MethodException::MethodException",
         "raiseMethodException"},
        {methods_exceptions_test::raiseModelException, "no model", "methods::ModelException::ModelException",
         "raiseModelException"},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
            FAIL();
        } catch (const utils::Exception& e) {
            EXPECT_STREQ(c.message, e.what());
            EXPECT_NE(std::string::npos, test_support::firstFrame(e.where()).find(c.constructor)) << e.where();
            EXPECT_NE(std::string::npos, e.where().find(c.thrower)) << e.where();
        }
    }
}
