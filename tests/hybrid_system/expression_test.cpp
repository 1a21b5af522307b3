/*
 * Checks expression trees: the type and modifier a node derives from its operands, its printed
 * text, the search for a variable by name and the limit on nesting. Type, modifier and depth are
 * settled when a node is created, and a tree that is too deep is refused there. A null operand or
 * an unknown operator is accepted at creation and raises an error when the tree is printed; a null
 * operand also raises when the tree is searched. Intervals are the exception, since either bound
 * may be null.
 */
#include "hybrid_system/expression.h"
#include "hybrid_system/hs_exception.h"
#include "hybrid_system/variable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "hs_test_helpers.h"
#include "utils/exception.h"

using namespace hs_test;
using math::BinaryLogicOperator;
using math::BinaryMathOperator;
using math::Comparator;

namespace {

struct MergeCase {
    int a;
    int b;
    int result;
};

// An expression class the printer does not know.
class ForeignExpression : public HSExpression {
public:
    ForeignExpression() : HSExpression(REAL, STATE) {}
    bool hasVariable(const HSVariablePtr&) const override { return false; }
    void declaration(std::ostream&) const override {}
};

// Derives from HSBaseValue, so it takes the printer's fallback for values, which is worded
// differently from the one for other expressions.
class ForeignValue : public HSBaseValue {
public:
    ForeignValue() : HSBaseValue(REAL, CONST) {}
    void declaration(std::ostream&) const override {}
};

// Writes the expression and returns what reached the stream before the error.
template<class Error>
std::string textBefore(const HSExpressionPtr& e, const std::string& message)
{
    return writtenBefore<Error>(message, [&](std::ostream& os) { os << *e; });
}

} // namespace

// Code 0 wins over the codes it is paired with (0 with 3 gives 0), equal codes stay, and 4 gives
// way to 1, 2 and 3. Between 1, 2 and 3 the larger wins: 2 with 1 gives 2. The operands are also
// swapped, since otherwise x + 1 and 1 + x could differ in type.
TEST(HSExpressionMerge, TableIsSymmetricForModifiersAndTypes)
{
    const std::vector<MergeCase> cases = {
        {0, 0, 0}, {1, 1, 1}, {4, 4, 4}, {4, 1, 1}, {4, 2, 2}, {4, 3, 3}, {3, 1, 3},
        {3, 2, 3}, {2, 1, 2}, {0, 3, 0}, {0, 1, 0}, {0, 4, 0}, {2, 2, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, merge(static_cast<Modifier>(c.a), static_cast<Modifier>(c.b))) << c.a << "," << c.b;
        EXPECT_EQ(c.result, merge(static_cast<Modifier>(c.b), static_cast<Modifier>(c.a))) << c.b << "," << c.a;
        // Types are tried with codes 0 to 3; rows with 4 apply to modifiers alone.
        if (c.a <= 3 && c.b <= 3) {
            EXPECT_EQ(c.result, merge(static_cast<ExpressionType>(c.a), static_cast<ExpressionType>(c.b)));
            EXPECT_EQ(c.result, merge(static_cast<ExpressionType>(c.b), static_cast<ExpressionType>(c.a)));
        }
    }
}

TEST(HSExpressionMerge, NullExpressionsCountAsCodeZero)
{
    EXPECT_EQ(STATE, getModifer(nullptr));
    EXPECT_EQ(NONE, getExpressionType(nullptr));
    // The literal is CONST, but the null counts as code 0, and 0 wins the merge, so the pair is
    // STATE.
    EXPECT_EQ(STATE, getModifer(intLit(1), nullptr));
    EXPECT_EQ(INT, getExpressionType(intLit(1), intLit(2)));
}

// The empty word for code 0 lets a declaration leave it out: a STATE variable prints as REAL x.
// Codes outside the enum are also silent, unlike operator codes, which raise an error.
TEST(HSExpressionEnums, WordsAndNothingForCodeZeroOrUnknown)
{
    EXPECT_EQ("", text(NONE));
    EXPECT_EQ("BOOL", text(BOOL));
    EXPECT_EQ("INT", text(INT));
    EXPECT_EQ("REAL", text(REAL));
    EXPECT_EQ("", text(static_cast<ExpressionType>(9)));
    EXPECT_EQ("", text(STATE));
    EXPECT_EQ("CONST", text(CONST));
    EXPECT_EQ("PARAM", text(PARAM));
    EXPECT_EQ("INPUT", text(INPUT));
    EXPECT_EQ("OUTPUT", text(OUTPUT));
    EXPECT_EQ("", text(static_cast<Modifier>(9)));
}

TEST(HSExpressionTypes, NodesTakeTypeAndModifierFromTheirOperands)
{
    const auto x = stateVar("x");
    const auto p = HSVariable::create("p", HSIntervalPtr());
    const auto twoX = bin(intLit(2), BinaryMathOperator::MUL, x);
    EXPECT_EQ(REAL, twoX->type());
    EXPECT_EQ(STATE, twoX->modifier());

    const auto pTwo = bin(p, BinaryMathOperator::MUL, intLit(2));
    EXPECT_EQ(REAL, pTwo->type());
    EXPECT_TRUE(pTwo->isParameter());

    const auto closed = HSInterval::create(intLit(1), true, intLit(2), true);
    EXPECT_TRUE(closed->isInteger());
    EXPECT_TRUE(closed->isConstant());

    // The infinite bound has type NONE, code 0, which absorbs the INT of the other bound. The
    // modifier stays CONST because both bounds are constant.
    const auto halfOpen = HSInterval::create(HSMinValue::create(), false, intLit(5), true);
    EXPECT_EQ(NONE, halfOpen->type());
    EXPECT_EQ(CONST, halfOpen->modifier());

    // Comparisons and logic operations are BOOL whatever their operands are; just the modifier is
    // merged from them.
    const auto intComparison = cmp(intLit(1), Comparator::LT, intLit(2));
    EXPECT_TRUE(intComparison->isBoolean());
    EXPECT_TRUE(intComparison->isConstant());

    const auto boolComparison = cmp(boolLit(true), Comparator::EQ, boolLit(false));
    EXPECT_EQ(BOOL, boolComparison->type());

    const auto logic = HSBinaryLogicOperation::create(realLit(1.5), BinaryLogicOperator::AND, x);
    EXPECT_EQ(BOOL, logic->type());
    EXPECT_EQ(STATE, logic->modifier());

    const auto u = HSVariable::create("u", false, nullptr, nullptr, REAL, INPUT);
    const auto notU = HSUnaryLogicOperation::create(math::UnaryLogicOperator::NOT, u);
    EXPECT_EQ(BOOL, notU->type());
    EXPECT_TRUE(notU->isInput());

    const auto negHalf = neg(realLit(0.5));
    EXPECT_TRUE(negHalf->isReal());
    EXPECT_TRUE(negHalf->isConstant());
}

TEST(HSExpressionPrint, PrintedForms)
{
    const auto x = stateVar("x");
    const auto y = stateVar("y");
    const auto a = stateVar("a");
    const auto b = stateVar("b");
    // Operands are put in parentheses even when they are single names or numbers, so the text
    // needs no precedence rules. Truth values print as 1 and 0, decimals as fractions, and a
    // missing interval bound as nothing, as in (,].
    const std::vector<std::pair<HSExpressionPtr, std::string>> cases = {
        {neg(x), "-(x)"},
        {bin(x, BinaryMathOperator::ADD, intLit(1)), "(x) + (1)"},
        {bin(x, BinaryMathOperator::SUB, intLit(1)), "(x) - (1)"},
        {bin(x, BinaryMathOperator::MUL, intLit(1)), "(x) * (1)"},
        {bin(x, BinaryMathOperator::DIV, intLit(1)), "(x) / (1)"},
        {bin(x, BinaryMathOperator::POW, intLit(2)), "(x) ^ (2)"},
        {cmp(x, Comparator::LE, intLit(2)), "(x) <= (2)"},
        {cmp(a, Comparator::NE, b), "(a) !=0 (b)"},
        {cmp(a, Comparator::EQ, b), "(a) == (b)"},
        {cmp(a, Comparator::GE, b), "(a) >= (b)"},
        {HSUnaryLogicOperation::create(math::UnaryLogicOperator::NOT, cmp(x, Comparator::LT, intLit(1))),
         "NOT((x) < (1))"},
        {HSBinaryLogicOperation::create(cmp(x, Comparator::GT, intLit(0)), BinaryLogicOperator::AND,
                                        cmp(y, Comparator::GT, intLit(0))),
         "((x) > (0)) AND ((y) > (0))"},
        {HSBinaryLogicOperation::create(boolLit(true), BinaryLogicOperator::IMPLIES, boolLit(false)),
         "(1) IMPLIES (0)"},
        {HSBinaryLogicOperation::create(boolLit(true), BinaryLogicOperator::AQUIV, boolLit(true)), "(1) AQUIV (1)"},
        {boolLit(true), "1"},
        {boolLit(false), "0"},
        {intLit(-42), "-42"},
        {realLit(0.5), "1/2"},
        {realLit(3.0), "3"},
        {HSMinValue::create(), "-INF"},
        {HSMaxValue::create(), "INF"},
        {HSInterval::create(intLit(0), true, intLit(1), false), "[0,1)"},
        {HSInterval::create(HSMinValue::create(), false, HSMaxValue::create(), false), "(-INF,INF)"},
        {HSInterval::create(nullptr, false, nullptr, true), "(,]"},
        {x, "x"},
        {std::make_shared<ForeignExpression>(), " unknown derived object "},
        {std::make_shared<ForeignValue>(), "unknown value type"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, text(*c.first));
        // declaration writes the same for every expression but a variable
        if (c.first != x && !std::dynamic_pointer_cast<ForeignExpression>(c.first) &&
            !std::dynamic_pointer_cast<ForeignValue>(c.first)) {
            // x is left out because its declaration adds the type, and the two foreign classes
            // because theirs write nothing.
            EXPECT_EQ(c.second, declared(*c.first));
        }
    }
}

// Building a node with a null operand succeeds. The printer writes as it goes and stops at the
// null, so the opening parenthesis before it is already in the stream.
TEST(HSExpressionPrint, NullOperandRaisesAfterTheTextBeforeIt)
{
    const auto x = stateVar("x");
    const char* message = "NullPointer";
    EXPECT_EQ("(x) + (", textBefore<utils::NullPointerException>(bin(x, BinaryMathOperator::ADD, nullptr), message));
    EXPECT_EQ("(", textBefore<utils::NullPointerException>(cmp(nullptr, Comparator::LT, x), message));
    EXPECT_EQ("-(", textBefore<utils::NullPointerException>(neg(nullptr), message));
    EXPECT_EQ("NOT(", textBefore<utils::NullPointerException>(
                          HSUnaryLogicOperation::create(math::UnaryLogicOperator::NOT, nullptr), message));
    EXPECT_EQ("((x) < (1)) OR (",
              textBefore<utils::NullPointerException>(
                  HSBinaryLogicOperation::create(cmp(x, Comparator::LT, intLit(1)), BinaryLogicOperator::OR, nullptr),
                  message));
}

// The left operand is written before the operator is looked up, which is why (x) and a space get
// out first.
TEST(HSExpressionPrint, OperatorCodeOutsideItsTableRaisesWhileWriting)
{
    const auto x = stateVar("x");
    EXPECT_EQ("(x) ", textBefore<utils::InternalError>(bin(x, static_cast<BinaryMathOperator>(9), x),
                                                       "Unhandled case in switch"));
    EXPECT_EQ("(x) ",
              textBefore<utils::InternalError>(cmp(x, static_cast<Comparator>(6), x), "Unhandled case in switch"));
}

TEST(HSExpressionHasVariable, ByNameThroughEveryNode)
{
    const auto x = stateVar("x");
    // A second object with the same name: the search compares names, so it matches x.
    const auto otherX = stateVar("x");
    const auto y = stateVar("y");
    EXPECT_TRUE(x->hasVariable(otherX));
    EXPECT_FALSE(x->hasVariable(y));
    EXPECT_FALSE(intLit(1)->hasVariable(x));
    EXPECT_FALSE(HSMaxValue::create()->hasVariable(x));

    const auto sum = bin(y, BinaryMathOperator::ADD, neg(x));
    EXPECT_TRUE(sum->hasVariable(otherX));
    EXPECT_TRUE(cmp(intLit(1), Comparator::LT, x)->hasVariable(x));
    EXPECT_FALSE(cmp(intLit(1), Comparator::LT, y)->hasVariable(x));
    EXPECT_TRUE(HSUnaryLogicOperation::create(math::UnaryLogicOperator::NOT, cmp(x, Comparator::LT, y))->hasVariable(x));

    // Null bounds are skipped instead of raising, and a null lower bound does not keep the search
    // from the upper one.
    EXPECT_FALSE(HSInterval::create(nullptr, true, nullptr, true)->hasVariable(x));
    EXPECT_TRUE(HSInterval::create(nullptr, true, x, true)->hasVariable(x));
}

TEST(HSExpressionHasVariable, NullArgumentsAndOperands)
{
    const auto x = stateVar("x");
    try {
        // The missing argument raises a NullPointerException, while a missing operand below raises
        // a ModelException: the first is a wrong call, the second a broken tree.
        x->hasVariable(nullptr);
        FAIL();
    } catch (const utils::NullPointerException& e) {
        EXPECT_STREQ("argument variable is null", e.what());
    }
    // Both operands are checked before either is asked: x alone would answer true.
    const std::vector<HSExpressionPtr> broken = {
        bin(x, BinaryMathOperator::ADD, nullptr),
        cmp(x, Comparator::LT, nullptr),
        HSBinaryLogicOperation::create(x, BinaryLogicOperator::AND, nullptr),
        neg(nullptr),
        HSUnaryLogicOperation::create(math::UnaryLogicOperator::NOT, nullptr),
    };
    for (const auto& e : broken) {
        try {
            e->hasVariable(x);
            // ADD_FAILURE records the problem and lets the loop go on to the remaining nodes,
            // where FAIL would leave the test.
            ADD_FAILURE() << "no error";
        } catch (const ModelException& error) {
            EXPECT_STREQ("null pointer expression in model", error.what());
        }
    }
}

TEST(HSExpressionValues, InfiniteBoundsAreOneObjectEach)
{
    EXPECT_EQ(HSMinValue::create(), HSMinValue::create());
    EXPECT_EQ(HSMaxValue::create(), HSMaxValue::create());
    EXPECT_NE(static_cast<HSExpressionPtr>(HSMinValue::create()), static_cast<HSExpressionPtr>(HSMaxValue::create()));
    EXPECT_EQ(NONE, HSMinValue::create()->type());
    EXPECT_TRUE(HSMaxValue::create()->isConstant());
}

// Type and modifier are fixed when the interval is created. After the setters the bounds are a
// REAL state variable and INF, yet the interval still reports INT and CONST from 1 and 2.
TEST(HSExpressionInterval, SettersKeepTypeAndModifier)
{
    auto interval = HSInterval::create(intLit(1), true, intLit(2), true);
    interval->setLowerBound(stateVar("x"), false);
    interval->setUpperBound(HSMaxValue::create(), false);
    EXPECT_EQ("(x,INF)", text(*interval));
    EXPECT_EQ(INT, interval->type());
    EXPECT_EQ(CONST, interval->modifier());
}

TEST(HSVariableCreate, ConstantTakesTypeAndModifierOfItsValue)
{
    const auto c = HSVariable::create("c", intLit(5));
    EXPECT_EQ(INT, c->type());
    EXPECT_EQ(CONST, c->modifier());
    EXPECT_EQ(nullptr, c->bounds());
    EXPECT_FALSE(c->convergent());

    const auto p = HSVariable::create("p", HSInterval::create(intLit(1), true, intLit(2), true));
    EXPECT_EQ(REAL, p->type());
    EXPECT_EQ(PARAM, p->modifier());
    EXPECT_EQ(nullptr, p->expression());

    try {
        // The pointer type picks the overload: a null expression is refused as a constant's value,
        // whereas a null HSIntervalPtr is accepted and makes a parameter without bounds.
        HSVariable::create("c", HSExpressionPtr());
        FAIL();
    } catch (const HSException& e) {
        EXPECT_STREQ("Const Variable evaluates to null pointer", e.what());
    }
    EXPECT_THROW(unref(nullptr), HSException);
}

TEST(HSVariableDeclaration, DeclarationTexts)
{
    const auto oneTwo = HSInterval::create(intLit(1), true, intLit(2), true);
    // Bounds are written for parameters but not for state, input and output variables, whose
    // oneTwo interval leaves no trace in the text. A constant whose value is an interval uses IN
    // instead of an assignment. z takes type NONE from INF, so it has no type word, and a missing
    // equilibrium leaves CONVERGENT alone.
    const std::vector<std::pair<HSVariablePtr, std::string>> cases = {
        {stateVar("x"), "REAL x"},
        {HSVariable::create("x", false, oneTwo, nullptr, REAL, STATE), "REAL x"},
        {HSVariable::create("u", false, oneTwo, nullptr, REAL, INPUT), "INPUT REAL u"},
        {HSVariable::create("y", true, oneTwo, intLit(0), REAL, OUTPUT), "OUTPUT REAL y CONVERGENT TO 0"},
        {HSVariable::create("p", oneTwo), "PARAM REAL p IN [1,2]"},
        {HSVariable::create("p", HSIntervalPtr()), "PARAM REAL p IN (NULL)"},
        {HSVariable::create("c", intLit(5)), "CONST INT c := 5"},
        {HSVariable::create("h", realLit(0.5)), "CONST REAL h := 1/2"},
        // The grammar keeps the declared type of an interval constant.
        {HSVariable::create("k", false, nullptr, oneTwo, REAL, CONST), "CONST REAL k IN [1,2]"},
        {HSVariable::create("n", false, nullptr, nullptr, REAL, CONST), "CONST REAL n := (NULL)"},
        {HSVariable::create("z", HSMaxValue::create()), "CONST z := INF"},
        {HSVariable::create("x", true, nullptr, intLit(1), REAL, STATE), "REAL x CONVERGENT TO 1"},
        {HSVariable::create("x", true, nullptr, nullptr, REAL, STATE), "REAL x CONVERGENT"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, declared(*c.first));
        EXPECT_EQ(c.first->name(), text(*c.first));
    }
}

TEST(HSExpressionDepth, NestingBeyondTheLimitIsRefused)
{
    const auto x = stateVar("x");
    HSExpressionPtr e = x;
    // Every pass adds one level, so after MAX_DEPTH passes the tree is exactly at the limit.
    for (std::size_t i = 0; i < HSExpression::MAX_DEPTH; ++i) {
        e = (i % 2 == 0) ? bin(e, BinaryMathOperator::ADD, x) : neg(e);
    }
    EXPECT_EQ(HSExpression::MAX_DEPTH, e->depth());
    EXPECT_FALSE(e->hasVariable(stateVar("y")));
    // The deepest accepted expression still prints: 8 characters per sum, 3 per negation.
    const std::string printedForm = text(*e);
    // A pair of passes adds 8 + 3 = 11 characters, and the innermost x adds 1. This counts on
    // MAX_DEPTH being even, which also makes the last pass a negation, hence the leading minus.
    EXPECT_EQ(HSExpression::MAX_DEPTH / 2 * 11 + 1, printedForm.size());
    EXPECT_EQ("-((-((-", printedForm.substr(0, 7));
    EXPECT_EQ(0u, x->depth());
    // Depth is one more than the deepest operand: x is 0, the sum 1, the comparison 2.
    EXPECT_EQ(2u, cmp(bin(x, BinaryMathOperator::ADD, x), Comparator::LT, intLit(1))->depth());

    try {
        // e sits at the limit, so one node above it is too many, and creation refuses it even
        // though the other operand is shallow.
        bin(x, BinaryMathOperator::MUL, e);
        FAIL();
    } catch (const HSException& error) {
        EXPECT_EQ("Expression nested too deeply: more than " + std::to_string(HSExpression::MAX_DEPTH) + " levels",
                  error.what());
    }
    EXPECT_THROW(HSUnaryLogicOperation::create(math::UnaryLogicOperator::NOT, e), HSException);
    EXPECT_THROW(HSInterval::create(e, true, nullptr, true), HSException);
}

// A variable lies one level above its value, equilibrium or bounds, so that a
// chain of constants defined through constants is bounded like any nesting:
// a longer chain is refused when it is built, and the longest one accepted is
// released without overflowing the call stack.
TEST(HSExpressionDepth, VariablesCountTheirDefinition)
{
    const auto unit = HSInterval::create(intLit(0), true, intLit(1), true);
    EXPECT_EQ(1u, HSVariable::create("c", intLit(2))->depth());
    EXPECT_EQ(2u, HSVariable::create("y", false, unit, nullptr, REAL, STATE)->depth());
    EXPECT_EQ(2u, HSVariable::create("p", unit)->depth());
    EXPECT_EQ(2u, HSVariable::create("z", true, nullptr, neg(intLit(1)), REAL, STATE)->depth());
    // With no value, bounds or equilibrium a variable is a leaf like a literal.
    EXPECT_EQ(0u, HSVariable::create("t", true, nullptr, nullptr, REAL, STATE)->depth());

    {
        // c0 is at depth 1 because of its literal, and each step adds one, so the constant made in
        // step i is at i + 1 and the last, with i = MAX_DEPTH - 1, is exactly at the limit.
        HSVariablePtr constant = HSVariable::create("c0", intLit(1));
        for (std::size_t i = 1; i < HSExpression::MAX_DEPTH; ++i) {
            // The new constant holds the old one as its value, so the whole chain stays alive
            // through this single pointer until the block ends.
            constant = HSVariable::create("c" + std::to_string(i), constant);
        }
        EXPECT_EQ(HSExpression::MAX_DEPTH, constant->depth());
        EXPECT_THROW(HSVariable::create("c", constant), HSException);
        EXPECT_THROW(HSVariable::create("x", true, nullptr, constant, REAL, STATE), HSException);
    }
}
