/*
 * Runs HAL text through reading, simplification and compilation and compares the printed
 * automaton, or the error raised, with exact text. The table tests wrap short flows or conditions
 * in a small automaton behind the shared declarations, then use compileHAL for a result or
 * refusalOf for an error. Each such call makes its own compiler, so no case spends another's
 * budget. The spending test keeps one compiler instead, because the total over many calls is what
 * it measures.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "compile_fixtures.h"
#include "compiler/exceptions.h"
#include "math/math_exception.h"
#include "utils/exception.h"

namespace {

using compiler_test::compileHAL;

// Names that a test leaves unused do not show in the compiled text, so one block can serve many
// tests. n has a value and is replaced by 2, while q has neither value nor bounds and is refused
// when used.
const std::string declarations =
    "DECL\n"
    "  REAL x;\n"
    "  REAL y;\n"
    "  INPUT REAL u;\n"
    "  PARAM REAL p IN [1, 2];\n"
    "  PARAM REAL q;\n"
    "  CONST REAL k IN [1, 2];\n"
    "  CONST REAL n := 2;\n";

TEST(Compiler, CompilesEveryPartOfAnAutomaton)
{
    const std::string hal = declarations +
                            "MODES\n"
                            "  IN m1 LET x' := -x + u; y' := x^2 - 2 y WHILE x >= 0 and 0 <= y <= 1\n"
                            "  IN m2 LET CONVEX({ x' := -x, x' := -2 x }) WHILE x < 0 or not (y > 1)\n"
                            "  IN m3 LET x' := -x WHILE x > 0 and x < 0\n"
                            "JUMPS\n"
                            "  FROM m1 IF x > 0 implies y > 0 SET x := 2 * x GOTO m2\n"
                            "  FROM m2 IF x > 1 xor y > 1 GOTO m1\n"
                            "  FROM m2 IF x > 1 nand y < 2 GOTO m1\n"
                            "  FROM m2 IF x >= 0 and -x >= 0 GOTO m3\n"
                            "  FROM m2 WITH PROB 0.5 GOTO m1 WITH PROB 0.5 SET x := 0; y := x / 2 GOTO m2\n";
    // Conditions print as regions separated by "|", each a list of constraints against zero. "x >
    // 0 implies y > 0" turns into x <= 0 or y > 0, and the xor into its two mixed cases. A
    // contradiction leaves no region, while x >= 0 with -x >= 0 folds into one equation. In the
    // last jump y keeps +1/2*x although x is set to 0 beside it: updates are not substituted into
    // each other.
    EXPECT_EQ("MODE m1\n"
              "  flow x' := -x+u, y' := +x^2-2*y\n"
              "  invariant [+x >= 0, -y+1 >= 0, +y >= 0]\n"
              "MODE m2\n"
              "  flow x' := -x\n"
              "  flow x' := -2*x\n"
              "  invariant [-x > 0] | [-y+1 >= 0]\n"
              "MODE m3\n"
              "  flow x' := -x\n"
              "  invariant no region\n"
              "JUMP from m1 if [-x >= 0] | [+y > 0]\n"
              "  to m2 with 1 set x := +2*x\n"
              "JUMP from m2 if [-x+1 >= 0, +y-1 > 0] | [-y+1 >= 0, +x-1 > 0]\n"
              "  to m1 with 1\n"
              "JUMP from m2 if [-x+1 >= 0] | [+y-2 >= 0]\n"
              "  to m1 with 1\n"
              "JUMP from m2 if [-x == 0]\n"
              "  to m3 with 1\n"
              "JUMP from m2 if always\n"
              "  to m1 with 1/2\n"
              "  to m2 with 1/2 set x := +0, y := +1/2*x\n",
              compileHAL(hal));
}

// The error class, then the message, of what compiling the automaton raises.
std::string refusalOf(const std::string& hal)
{
    // The class prefix makes a right message from the wrong class fail. An error of a class not
    // caught here escapes to the test framework.
    try {
        compileHAL(hal);
    } catch (const compiler::CompilerException& e) {
        return std::string("CompilerException: ") + e.what();
    } catch (const math::OverflowException& e) {
        return std::string("OverflowException: ") + e.what();
    } catch (const utils::NotYetImplementedException& e) {
        return std::string("NotYetImplementedException: ") + e.what();
    } catch (const utils::WrongUsage& e) {
        return std::string("WrongUsage: ") + e.what();
    }
    return "no error";
}

std::string flowHAL(const std::string& flow)
{
    return declarations + "MODES\n  IN m LET x' := " + flow + "\n";
}

struct FlowCase {
    const char* flow;
    const char* compiled;
};

TEST(Compiler, ArithmeticBecomesExactPolynomials)
{
    // The limit of 64 is on the degree of the result, not on the exponent: (x*y)^32 just reaches
    // it, while 0, 1 and -1 take far larger exponents. Exponents are worked out first, so 2*2 - 3
    // gives 1 and leaves plain x.
    const FlowCase cases[] = {
        {"2 x", "+2*x"},
        {"x^2", "+x^2"},
        {"x^0", "+1"},
        {"x^(1+1)", "+x^2"},
        {"x^(4/2)", "+x^2"},
        {"x^(2*2 - 3)", "+x"},
        {"(x+1)^2", "+x^2+2*x+1"},
        {"x^64", "+x^64"},
        {"(x*y)^32", "+x^32*y^32"},
        {"x / 2", "+1/2*x"},
        {"x*y / x", "+y"},
        {"(1/2)^3 * x", "+1/8*x"},
        {"2^10", "+1024"},
        {"(x - x)^100000", "+0"},
        {"1^100000", "+1"},
        {"(-1)^1000001", "-1"},
        {"n * x", "+2*x"},
        {"x^n", "+x^2"},
        {"-(x - y)", "+y-x"},
    };
    for (const FlowCase& c : cases) {
        EXPECT_EQ(std::string("MODE m\n  flow x' := ") + c.compiled + "\n", compileHAL(flowHAL(c.flow))) << c.flow;
    }
}

// The text is a flow in one test and a condition in another; the refusal is worded as refusalOf
// returns it.
struct RefusalCase {
    const char* text;
    const char* refusal;
};

TEST(Compiler, RefusesArithmeticWithoutAnExactPolynomial)
{
    // 4294967296 is 2^32, which cut to 32 bits would be 0 and turn the power into 1. In the
    // coefficient cases the parts fit alone: (2^65536)^15 takes 983041 bits, under 1048576, but
    // the product of two takes about twice that. (x+y+u+1)^10 has 286 terms, so a factor of some
    // 104000 bits in each comes to nearly 30 million.
    const RefusalCase cases[] = {
        {"x^y", "CompilerException: can not convert non-const non-integer expression to integer: y"},
        {"x^(2^2)", "NotYetImplementedException: NotYetImplemented"},
        // (A division that the translation cannot do, and an exponent that is
        // no whole number, never get here: the reader refuses them where they
        // are written.)
        {"q * x", "WrongUsage: parameters not yet supported"},
        // Exponents are never wrapped or taken negative.
        {"x^(-1)", "CompilerException: Could not compile: negative exponent in: (x) ^ (-1)"},
        {"(x+1)^(-1)", "CompilerException: Could not compile: negative exponent in: ((x) + (1)) ^ (-1)"},
        {"2^(-1)", "CompilerException: Could not compile: negative exponent in: (2) ^ (-1)"},
        {"x^65", "CompilerException: Could not compile: degree above 64 in: (x) ^ (65)"},
        {"(x*y)^33", "CompilerException: Could not compile: degree above 64 in: ((x) * (y)) ^ (33)"},
        {"x^4294967296", "CompilerException: Could not compile: degree above 64 in: (x) ^ (4294967296)"},
        {"x^9223372036854775807",
         "CompilerException: Could not compile: degree above 64 in: (x) ^ (9223372036854775807)"},
        {"2^100000", "OverflowException: Overflow"},
        {"(x+y+u+1)^30", "CompilerException: Could not compile: more than 10000 terms in: "
                         "((((x) + (y)) + (u)) + (1)) ^ (30)"},
        // Coefficients too large to work with, refused before they are formed:
        // a power of a number, a product of two numbers, and a large number
        // spread over many terms by a product or a quotient.
        {"(3^65536)^60 * x",
         "CompilerException: Could not compile: coefficients of more than 1048576 bits in: ((3) ^ (65536)) ^ (60)"},
        {"(2^65536)^15 * (2^65536)^15 * x",
         "CompilerException: Could not compile: coefficients of more than 1048576 bits in: "
         "(((2) ^ (65536)) ^ (15)) * (((2) ^ (65536)) ^ (15))"},
        {"(x+y+u+1)^10 * 3^65536", "CompilerException: Could not compile: coefficients of more than 1048576 bits in: "
                                   "(((((x) + (y)) + (u)) + (1)) ^ (10)) * ((3) ^ (65536))"},
        {"(x+y+u+1)^10 / 3^65536", "CompilerException: Could not compile: coefficients of more than 1048576 bits in: "
                                   "(((((x) + (y)) + (u)) + (1)) ^ (10)) / ((3) ^ (65536))"},
    };
    for (const RefusalCase& c : cases) {
        EXPECT_EQ(c.refusal, refusalOf(flowHAL(c.text))) << c.text;
    }
}

TEST(Compiler, RefusesConditionsWithoutRegions)
{
    const RefusalCase cases[] = {
        {"x != 0", "NotYetImplementedException: NotYetImplemented"},
        {"not (x == 0)", "NotYetImplementedException: NotYetImplemented"},
        {"true", "CompilerException: Can not compile a unknown/recognized type of expression: 1"},
        {"x > 0 and false", "CompilerException: Can not compile a unknown/recognized type of expression: 0"},
        {"x > 0 or x^y > 0", "CompilerException: can not convert non-const non-integer expression to integer: y"},
        // Bounded quantities are split in flows only.
        {"x <= k", "CompilerException: Can not compile a unknown/recognized type of expression: [1,2]"},
        {"x <= p", "WrongUsage: parameters not yet supported"},
    };
    for (const RefusalCase& c : cases) {
        EXPECT_EQ(c.refusal, refusalOf(declarations + "MODES\n  IN m LET x' := -x WHILE " + c.text + "\n")) << c.text;
        // The same condition now serves as a guard, and must be refused in the same words as it
        // was as an invariant.
        EXPECT_EQ(c.refusal, refusalOf(declarations + "MODES\n  IN m LET x' := -x\nJUMPS\n  FROM m IF " + c.text +
                                       " GOTO m\n"))
            << c.text;
    }
    EXPECT_EQ("WrongUsage: parameters not yet supported",
              refusalOf(declarations + "MODES\n  IN m LET x' := -x\nJUMPS\n  FROM m SET x := p GOTO m\n"));
}

// A dynamic split into thousands of corners, or a constant substituted at
// every use, is compiled piece by piece: what the pieces spend adds up until
// reset(). Here each compilation of the flow forms two coefficients of about
// 2^20 bits, so the budget of 2^30 bits runs out after some 500 of them.
TEST(Compiler, SpendingAddsUpOverCallsUntilReset)
{
    const hsys::HSAutomatonPtr automaton = test_support::readHALText("DECL REAL x; MODES IN m LET x' := (2^65536)^15 * x\n");
    // The dynamic comes straight from the reader, without the simplifier, and the same object is
    // compiled on every pass.
    const hsys::HSDynamicPtr dynamic = *automaton->mode("m")->dynamics().begin();
    compiler::Compiler compiler;
    std::size_t compiled = 0;
    std::string refusal;
    try {
        // A refused call skips the increment, so compiled counts successes. Without a refusal the
        // loop ends at 1000 and the upper check below fails.
        for (; compiled < 1000; ++compiled) {
            compiler.toCGDynamic(dynamic);
        }
    } catch (const compiler::CompilerException& e) {
        refusal = e.what();
    }
    // Two coefficients of 983041 bits per call put the end of 2^30 bits near call 546.
    EXPECT_GT(compiled, 400u);
    EXPECT_LT(compiled, 600u);
    EXPECT_EQ("Could not compile: more than 1073741824 bits of coefficients in all; the last in: "
              "((2) ^ (65536)) ^ (15)",
              refusal);
    compiler.reset();
    // The very flow just refused compiles again, so the refusal came from the total and not from
    // the flow.
    EXPECT_NO_THROW(compiler.toCGDynamic(dynamic));
}

TEST(Compiler, CompilesTheSimplifiedAutomaton)
{
    // Bounded quantities without a flow become the corners of an inclusion,
    // a convergent variable is shifted to its equilibrium.
    const std::string hal =
        "DECL\n"
        "  REAL x;\n"
        "  INPUT REAL u IN [-1, 1];\n"
        "  CONST REAL k IN [1, 2];\n"
        "  PARAM REAL p IN (0, 1];\n"
        "  CONVERGENT REAL z CONVERGENT TO 1;\n"
        "MODES\n"
        "  IN m LET x' := -k * x + u; z' := 1 - z + p * z WHILE z >= 1 and x <= z\n"
        "JUMPS\n"
        "  FROM m IF z >= 2 SET x := z GOTO m\n";
    // The ends of u, k and p give 2 * 2 * 2 = 8 flows, with p changing fastest and u slowest.
    // Shifting replaces z by z + 1, so z' becomes -z + p * (z + 1): -z for p = 0, which counts as
    // a corner although the interval is open there, and +1 for p = 1. Likewise z >= 1 becomes z >=
    // 0, x <= z becomes z - x + 1 >= 0, and the update x := z becomes z + 1.
    EXPECT_EQ("MODE m\n"
              "  flow x' := -x-1, z' := -z\n"
              "  flow x' := -x-1, z' := +1\n"
              "  flow x' := -2*x-1, z' := -z\n"
              "  flow x' := -2*x-1, z' := +1\n"
              "  flow x' := -x+1, z' := -z\n"
              "  flow x' := -x+1, z' := +1\n"
              "  flow x' := -2*x+1, z' := -z\n"
              "  flow x' := -2*x+1, z' := +1\n"
              "  invariant [+z >= 0, +z-x+1 >= 0]\n"
              "JUMP from m if [+z-1 >= 0]\n"
              "  to m with 1 set x := +z+1\n",
              compileHAL(hal));
    // An infinite bound is a corner without a polynomial.
    EXPECT_EQ("CompilerException: Can not compile a unknown/recognized type of expression: INF",
              refusalOf("DECL\n  REAL x;\n  INPUT REAL w IN [0, INF);\nMODES\n  IN m LET x' := -x + w\n"));
}

} // namespace
