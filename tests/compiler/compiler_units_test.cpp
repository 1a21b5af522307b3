/*
 * Calls single steps of the compiler on expression trees built by hand, which can hold null parts,
 * unknown operator codes and divisions that cannot be done. Most tests pass one bad tree to a
 * translation such as toPolynomial, toInteger or toDNF and compare the message of the error
 * raised. Several refusals in a row share one Compiler, so a refused call must leave it able to
 * judge the next one. The as-read test instead exhausts a compiler's budget on purpose and then
 * checks what it can still do.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "compiler/compiler.h"
#include "compiler/exceptions.h"
#include "hybrid_system/mode.h"
#include "support/call_stack.h"
#include "support/error_message.h"
#include "utils/exception.h"

namespace {

using compiler::Compiler;
using compiler::CompilerException;
using hsys::HSVariable;

// A convergent variable made here has no value to converge to; the as-read test builds its own
// variable to give one.
hsys::HSVariablePtr variable(const std::string& name, hsys::Modifier modifier, bool convergent = false)
{
    return HSVariable::create(name, convergent, nullptr, nullptr, hsys::REAL, modifier);
}

// Makes a node of integer type, the kind an exponent needs: the same number as a Decimal node is
// refused further down.
hsys::HSExpressionPtr integer(long value)
{
    return hsys::HSValue<math::Integer, hsys::INT>::create(math::Integer(value));
}

using Op = math::BinaryMathOperator;

// Nothing is evaluated here: 1 / 2 stays a division node, which the exponent test relies on to see
// it refused.
hsys::HSExpressionPtr operation(const hsys::HSExpressionPtr& a, Op op, const hsys::HSExpressionPtr& b)
{
    return hsys::HSBinaryMathOperation::create(a, op, b);
}

TEST(CompilerVariables, OneSymbolPerVariableForTheCompilersLife)
{
    Compiler c;
    const auto x = variable("x", hsys::STATE, true);
    const auto u = variable("u", hsys::INPUT);
    const auto out = variable("o", hsys::OUTPUT);
    const math::Symbol sx = c.variable(x);
    EXPECT_EQ("x", sx.name());
    EXPECT_TRUE(sx.convergent());
    EXPECT_EQ(math::SymbolType::STATE, sx.type());
    EXPECT_EQ(math::SymbolType::INPUT, c.variable(u).type());
    EXPECT_EQ(math::SymbolType::OUTPUT, c.variable(out).type());
    // A later object of the same name gives an equal symbol; the first
    // object keeps its own record.
    const math::Symbol again = c.variable(variable("x", hsys::STATE));
    // Equality leaves the convergent flag out: this second x is not convergent and still equals
    // the first.
    EXPECT_TRUE(again == sx);
    EXPECT_FALSE(again.convergent());
    EXPECT_TRUE(c.variable(x).convergent());

    // A constant has a value and no symbol. This failure and the two after it each expect an error
    // class of their own, so the class is checked along with the message.
    EXPECT_EQ("run into a constant", test_support::messageOf<utils::InternalError>(
                                         [&] { c.variable(HSVariable::create("k", integer(2))); }));
    // Only a compiler that translates as read gives parameters a symbol, as the budget test below
    // needs; this one was made without that mode.
    EXPECT_EQ("parameters not yet supported",
              test_support::messageOf<utils::WrongUsage>([&] { c.variable(variable("p", hsys::PARAM)); }));
    EXPECT_EQ("Could not compile: null pointer as variable",
              test_support::messageOf<utils::NullPointerException>([&] { c.variable(nullptr); }));
}

TEST(CompilerErrors, NullPartsAreNamed)
{
    Compiler c;
    const std::string nullExpression = "Could not compile: null pointer as expression";
    EXPECT_EQ(nullExpression, test_support::messageOf<CompilerException>([&] { c.toPolynomial(nullptr); }));
    EXPECT_EQ(nullExpression, test_support::messageOf<CompilerException>([&] { c.toInteger(nullptr); }));
    EXPECT_EQ(nullExpression, test_support::messageOf<CompilerException>([&] { c.toDNF(nullptr); }));
    // A guard that exists but holds no expression is reported as a null expression, unlike the
    // missing guard in the next check.
    EXPECT_EQ(nullExpression,
              test_support::messageOf<CompilerException>([&] { c.toCGRegions(hsys::HSGuard::create(nullptr)); }));
    EXPECT_EQ("Cannot compile: null pointer as guard",
              test_support::messageOf<CompilerException>([&] { c.toCGRegions(nullptr); }));
    EXPECT_EQ("Could not compile: null pointer as dynamic",
              test_support::messageOf<CompilerException>([&] { c.toCGDynamic(nullptr); }));
    EXPECT_EQ("Could not compile: null pointer as update",
              test_support::messageOf<CompilerException>([&] { c.toCGUpdate(nullptr); }));

    const auto dynamic = hsys::HSDynamic::create();
    // The dynamic accepts a null flow when it is filled, so the error appears only once the
    // compiler reaches the expression of x.
    dynamic->setDynamic(variable("x", hsys::STATE), nullptr);
    EXPECT_EQ(nullExpression, test_support::messageOf<CompilerException>([&] { c.toCGDynamic(dynamic); }));
}

TEST(CompilerErrors, OperatorCodesOutsideTheirTables)
{
    Compiler c;
    const auto x = variable("x", hsys::STATE);
    // Serves as a valid operand, so that the operator code is the part refused. The XNOR check
    // pairs it with x < 1 and expects two conjunctions: x > 0 and x < 1, or x <= 0 and x >= 1. The
    // second can never hold but is counted all the same.
    const auto comparison = hsys::HSComparison::create(x, math::Comparator::GT, integer(0));
    const struct {
        hsys::HSExpressionPtr expression;
        const char* message;
    } cases[] = {
        {hsys::HSUnaryMathOperation::create(static_cast<math::UnaryMathOperator>(1), x),
         "Could not compile: unknown unary math operator"},
        {hsys::HSBinaryMathOperation::create(x, static_cast<math::BinaryMathOperator>(5), x),
         "Could not compile: unknown binary math operator"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(k.message, test_support::messageOf<CompilerException>([&] { c.toPolynomial(k.expression); }));
    }
    // toInteger must refuse the same codes in the same words as toPolynomial above, here with
    // plain integers as operands.
    EXPECT_EQ("Could not compile: unknown unary math operator",
              test_support::messageOf<CompilerException>([&] {
                  c.toInteger(hsys::HSUnaryMathOperation::create(static_cast<math::UnaryMathOperator>(1), integer(1)));
              }));
    EXPECT_EQ("Could not compile: unknown binary math operator",
              test_support::messageOf<CompilerException>([&] {
                  c.toInteger(hsys::HSBinaryMathOperation::create(integer(1), static_cast<math::BinaryMathOperator>(5),
                                                                  integer(1)));
              }));
    EXPECT_EQ("Could not compile: unknown unary logic operator",
              test_support::messageOf<CompilerException>([&] {
                  c.toDNF(hsys::HSUnaryLogicOperation::create(static_cast<math::UnaryLogicOperator>(1), comparison));
              }));
    EXPECT_EQ("Could not compile: unknown binary logic operator",
              test_support::messageOf<CompilerException>([&] {
                  c.toDNF(hsys::HSBinaryLogicOperation::create(comparison, static_cast<math::BinaryLogicOperator>(8),
                                                               comparison));
              }));
    // Codes the grammar never produces are handled all the same.
    EXPECT_EQ(2u, c.toDNF(hsys::HSBinaryLogicOperation::create(comparison, math::BinaryLogicOperator::XNOR,
                                                               hsys::HSComparison::create(x, math::Comparator::LT,
                                                                                          integer(1))))
                      .size());
    // Constants reach exponents only as values: the simplifier substitutes them.
    EXPECT_EQ("Can not compile a unknown/recognized type of expression: n",
              test_support::messageOf<CompilerException>([&] { c.toInteger(HSVariable::create("n", integer(2))); }));
    // A comparison is no arithmetic, and a variable no condition.
    EXPECT_EQ("Can not compile a unknown/recognized type of expression: (x) > (0)",
              test_support::messageOf<CompilerException>([&] { c.toPolynomial(comparison); }));
    EXPECT_EQ("Can not compile a unknown/recognized type of expression: x",
              test_support::messageOf<CompilerException>([&] { c.toDNF(x); }));
}

// The reader refuses these divisions where they are written, so no HAL file
// brings them here; built by hand they meet the translation's own refusal,
// in the reader's words after the division.
TEST(CompilerErrors, DivisionsItCannotDo)
{
    Compiler c;
    const auto x = variable("x", hsys::STATE);
    const auto y = variable("y", hsys::STATE);
    const auto divided = [](const hsys::HSExpressionPtr& a, const hsys::HSExpressionPtr& b) {
        return hsys::HSBinaryMathOperation::create(a, math::BinaryMathOperator::DIV, b);
    };
    // This divisor still has two terms when multiplied out, so it is refused as a sum, whereas y
    // alone is a single term that fails only because it does not divide x.
    const auto sum = hsys::HSBinaryMathOperation::create(y, math::BinaryMathOperator::ADD, integer(1));
    const struct {
        hsys::HSExpressionPtr expression;
        const char* message;
    } cases[] = {
        {divided(x, integer(0)), "(x) / (0): Division by zero"},
        {divided(x, sum), "(x) / ((y) + (1)): Division by a sum: the divisor must multiply out to a single term, "
                          "a number times powers of variables"},
        {divided(x, y), "(x) / (y): Division with a remainder: the divisor must divide every term of the dividend"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(k.message, test_support::messageOf<CompilerException>([&] { c.toPolynomial(k.expression); }));
    }
}

// Nor these exponents: built by hand, they meet the integer rule, which
// truncates none of them (x^(1/2) would become x^0).
TEST(CompilerErrors, ExponentsThatAreNoWholeNumber)
{
    Compiler c;
    const auto x = variable("x", hsys::STATE);
    // The type decides, not the value: a Decimal 2 is refused although it is whole. Each division
    // must also come out whole by itself. 2 * (3 / 2) would be 3 in exact arithmetic, yet it is
    // refused, and the message names the inner division and not the whole product.
    const struct {
        hsys::HSExpressionPtr exponent;
        const char* message;
    } cases[] = {
        {hsys::HSValue<math::Decimal, hsys::REAL>::create(math::Decimal(2)),
         "can not convert non-const non-integer expression to integer: 2"},
        {operation(integer(1), Op::DIV, integer(2)), "can not convert non-integer expression to integer: (1) / (2)"},
        {operation(integer(2), Op::MUL, operation(integer(3), Op::DIV, integer(2))),
         "can not convert non-integer expression to integer: (3) / (2)"},
    };
    for (const auto& k : cases) {
        // Only the exponent of a power goes through the integer rule; the base x is translated as
        // a polynomial.
        const auto power = operation(x, Op::POW, k.exponent);
        EXPECT_EQ(k.message, test_support::messageOf<CompilerException>([&] { c.toPolynomial(power); }));
    }
}

// What the reader's translations spend adds up over a file, but each node
// they translate adds to what they may spend: once a long polynomial handed
// on again and again has spent the budget, it is refused, while divisions
// of a few new nodes are still told.
TEST(CompilerAsRead, DivisionsAreToldAfterTheBudgetIsSpent)
{
    Compiler c(Compiler::Source::AS_READ);
    // z converges to (p0 + ... + p7)^4, 330 terms: parameters are symbols
    // as read.
    hsys::HSExpressionPtr sum = HSVariable::create("p0", hsys::HSIntervalPtr());
    // Together with p0 this makes eight symbols, and a fourth power of their sum has C(11, 4) =
    // 330 distinct terms.
    for (int i = 1; i < 8; ++i) {
        sum = operation(sum, Op::ADD, HSVariable::create("p" + std::to_string(i), hsys::HSIntervalPtr()));
    }
    // Handing on z is handing on a single variable, yet it brings the long polynomial with it, so
    // spending grows faster than the allowance for nodes.
    const auto z =
        HSVariable::create("z", true, nullptr, operation(sum, Op::POW, integer(4)), hsys::REAL, hsys::STATE);
    std::string refusal = "no error";
    std::uint64_t calls = 0;
    // The increment runs after the refused call too, so calls includes it and calls - 1 of them
    // went through. The bound of 100000 ends the loop if no refusal comes.
    for (; calls < 100000 && refusal == "no error"; ++calls) {
        refusal = test_support::messageOf<CompilerException>([&] { c.toPolynomial(z); });
    }
    // The limit it names is the one it reached, which every node handed on
    // raised: above the budget of a compiler that reads no file.
    const std::string head = "Could not compile: more than ";
    const std::string tail = " term operations in all; the last in: z";
    // These checks stop the test on a mismatch, because the slice taken below is a number only if
    // the text starts with head, ends with tail and has something in between.
    ASSERT_EQ(refusal.compare(0, head.size(), head), 0) << refusal;
    ASSERT_GT(refusal.size(), head.size() + tail.size());
    ASSERT_EQ(refusal.compare(refusal.size() - tail.size(), tail.size(), tail), 0) << refusal;
    const std::uint64_t limit = std::stoull(refusal.substr(head.size(), refusal.size() - head.size() - tail.size()));
    // Each call that went through handed on at least one node and so raised the limit by at least
    // one allowance. Had the limit stayed at the fixed budget, this would fail.
    EXPECT_GT(limit, Compiler::MAX_TERM_OPERATIONS + Compiler::TERM_OPERATIONS_PER_NODE_READ * (calls - 1));
    // What lies above the fixed budget must be a whole number of node allowances, since nothing
    // else raises the limit.
    EXPECT_EQ((limit - Compiler::MAX_TERM_OPERATIONS) % Compiler::TERM_OPERATIONS_PER_NODE_READ, 0u);

    const auto x = variable("x", hsys::STATE);
    const auto y = variable("y", hsys::STATE);
    const auto minusX = hsys::HSUnaryMathOperation::create(math::UnaryMathOperator::NEG, x);
    // The budget is spent by now, but the few new nodes of this division bring enough allowance to
    // judge it. The answer is the bare reason, without the expression that toPolynomial puts in
    // front.
    EXPECT_STREQ("Division with a remainder: the divisor must divide every term of the dividend",
                 c.divisionRefusal(operation(minusX, Op::DIV, y)));
    // A null result means that the division can be done: y divides x * y without a remainder.
    EXPECT_EQ(nullptr, c.divisionRefusal(operation(operation(x, Op::MUL, y), Op::DIV, y)));
}

TEST(CompilerErrors, CallStackStartsWhereTheErrorIsRaised)
{
    Compiler c;
    try {
        c.toCGUpdate(nullptr);
        FAIL() << "no error";
    } catch (const CompilerException& e) {
        // The first frame must name the method that refused the null update, so a helper that
        // raises the error must not appear there in its place.
        EXPECT_NE(std::string::npos, test_support::firstFrame(e.where()).find("toCGUpdate"))
            << e.where();
    }
}

} // namespace
