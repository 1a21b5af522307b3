/*
 * Throws a compiler exception from a small helper, catches it through its base type, and checks
 * the message and that the first recorded stack frame names that helper.
 */
#include "compiler/exceptions.h"

#include <gtest/gtest.h>

#include <string>

#include "support/call_stack.h"

// Helpers have external linkage: the call-stack text names only exported symbols.
namespace compiler_exceptions_test {

// Inlining would remove this function's own frame, so the stack could no longer start with its
// name.
__attribute__((noinline)) void raiseSimplifierException()
{
    throw compiler::SimplifierException("cannot simplify");
}

} // namespace compiler_exceptions_test

TEST(SimplifierExceptionTest, CallStackStartsAtTheThrower)
{
    try {
        compiler_exceptions_test::raiseSimplifierException();
        FAIL();
    } catch (const utils::Exception& e) {
        EXPECT_STREQ("cannot simplify", e.what());
        EXPECT_NE(std::string::npos,
                  test_support::firstFrame(e.where()).find("raiseSimplifierException"))
            << e.where();
    }
}
