/*
 * Checks relations of the form "expression (+ gap) compared with 0", both for plain polynomials
 * and for polynomials with parameters. The tests build relations from the fixture's x, y, V_1 and
 * V_2 and mostly compare printed text, so the printed form is pinned down early and the later
 * tests lean on it. They also fix the value semantics: copies share one record until one of them
 * is changed, and equality and set order follow different rules for equations.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "test_helpers.h"
#include "math/decimal.h"
#include "math/math_exception.h"
#include "math/param_polynomial.h"
#include "math/parameter.h"
#include "math/polynomial.h"
#include "math/relation.h"
#include "math/symbol.h"
#include "utils/exception.h"

namespace {

using math::Decimal;
using math::Parameter;
using math::RelationType;
using math::Symbol;
using math::Polynomial;
using Term = math::ParamMonomial;
using math::ParamPolynomial;
using Relation = math::PolynomialRelation;
using math::ParamRelation;

using math_test::text;

// Members are initialised in the order they are declared, so the symbols must stay above the
// polynomials made from them, and the parameters above px and gap.
class RelationTest : public ::testing::Test {
protected:
    const Symbol xs{"x", false, math::SymbolType::STATE};
    const Symbol ys{"y", false, math::SymbolType::STATE};
    const Polynomial x{xs, 1, Decimal(1)};
    const Polynomial y{ys, 1, Decimal(1)};
    const Parameter v1{"V_1", Parameter::NONE};
    const Parameter v2{"V_2", Parameter::NONE};
    const ParamPolynomial px{x, v1};  // V_1*x
    const ParamPolynomial gap{Decimal(1), v2};  // V_2
};

TEST_F(RelationTest, RelationTypeWordsAndUnhandledCase)
{
    EXPECT_EQ("==", text(RelationType::EQ));
    EXPECT_EQ(">=", text(RelationType::GE));
    EXPECT_EQ(">", text(RelationType::GT));
    // Neither number is one of the three relation types, so the printer has to raise an error
    // instead of writing an empty or wrong word.
    for (int raw : {0, 4}) {
        try {
            text(static_cast<RelationType>(raw));
            FAIL() << "no error for " << raw;
        } catch (const utils::InternalError& e) {
            EXPECT_STREQ("unhandled case", e.what());
        }
    }
    // The order of types is EQ before GE before GT; sorted sets of relations depend on it.
    EXPECT_TRUE(math::Order<RelationType>()(RelationType::EQ, RelationType::GE));
    EXPECT_FALSE(math::Order<RelationType>()(RelationType::GT, RelationType::GE));
}

TEST_F(RelationTest, PrintedFormWithAndWithoutGap)
{
    const Polynomial square = x * x - Polynomial(Decimal(1));
    EXPECT_EQ("+x^2-1 >= 0", text(Relation(square, RelationType::GE)));
    EXPECT_EQ("+x > 0", text(Relation(x, RelationType::GT)));
    EXPECT_EQ("+y == 0", text(Relation(y, RelationType::EQ)));

    // The gap is printed in parentheses with its own sign, hence the doubled plus. A default gap
    // is left out altogether, and a relation without an expression prints +0.
    EXPECT_EQ("+V_1*x (+ +V_2) >= 0", text(ParamRelation(px, gap, RelationType::GE)));
    EXPECT_EQ("+V_1*x > 0", text(ParamRelation(px, ParamPolynomial(), RelationType::GT)));
    EXPECT_EQ("+0 > 0", text(ParamRelation(RelationType::GT)));
}

TEST_F(RelationTest, EquationCannotHaveGap)
{
    try {
        ParamRelation(px, gap, RelationType::EQ);
        FAIL() << "no error";
    } catch (const math::MathException& e) {
        EXPECT_STREQ("error: an equality cannot have a gap", e.what());
    }
    // A zero term with a parameter is a gap too: it is not the shared zero.
    EXPECT_THROW(ParamRelation(px, ParamPolynomial(Decimal(0), v2), RelationType::EQ), math::MathException);
    const ParamRelation accepted(px, ParamPolynomial(), RelationType::EQ);
    EXPECT_EQ("+V_1*x == 0", text(accepted));

    // The setter keeps the same rule as the constructor. A refused gap leaves the equation as it
    // was, with the shared zero still in place, and setting a default gap is accepted.
    ParamRelation equation(px, RelationType::EQ);
    EXPECT_THROW(equation.gap(gap), math::MathException);
    EXPECT_TRUE(equation.gap() == ParamRelation::dummyExpression());
    equation.gap(ParamPolynomial());
    EXPECT_EQ("+V_1*x == 0", text(equation));
}

TEST_F(RelationTest, CopiesShareUntilChanged)
{
    const ParamRelation original(px, RelationType::GE);
    ParamRelation copy = original;
    EXPECT_TRUE(copy == original);
    // Equal addresses show that the copy has not duplicated the expression. A changed copy must
    // therefore detach first, or the setters below would alter original as well.
    EXPECT_EQ(&original.expression(), &copy.expression());

    copy.gap(gap);
    EXPECT_EQ("+V_1*x >= 0", text(original));
    EXPECT_EQ("+V_1*x (+ +V_2) >= 0", text(copy));
    EXPECT_FALSE(copy == original);

    ParamRelation other = original;
    other.expression(ParamPolynomial(y, v1));
    EXPECT_EQ("+V_1*x >= 0", text(original));
    EXPECT_EQ("+V_1*y >= 0", text(other));

    // Moving shares the record as copying does; the source stays usable.
    ParamRelation source = original;
    // A move that emptied its source would break the uses of source and plainSource that follow.
    const ParamRelation moved = std::move(source);
    EXPECT_EQ(&original.expression(), &moved.expression());
    EXPECT_EQ("+V_1*x >= 0", text(source));
    Relation plainSource(x, RelationType::GT);
    Relation plainTarget(y, RelationType::GE);
    plainTarget = std::move(plainSource);
    EXPECT_EQ("+x > 0", text(plainSource));
    EXPECT_TRUE(plainTarget == plainSource);
}

TEST_F(RelationTest, EquationsEqualTheirNegationInequalitiesDoNot)
{
    // Multiplying an equation by -1 keeps its solutions, so x = 0 equals -x = 0. For an inequality
    // it turns the half-line round: x >= 0 and -x >= 0 share just the point 0.
    EXPECT_TRUE(Relation(x, RelationType::EQ) == Relation(-x, RelationType::EQ));
    EXPECT_FALSE(Relation(x, RelationType::GE) == Relation(-x, RelationType::GE));
    EXPECT_FALSE(Relation(x, RelationType::GT) == Relation(-x, RelationType::GT));
    EXPECT_TRUE(Relation(x - y, RelationType::EQ) == Relation(y - x, RelationType::EQ));
    EXPECT_TRUE(Relation(x, RelationType::GE) == Relation(x, RelationType::GE));
    EXPECT_FALSE(Relation(x, RelationType::GE) == Relation(x, RelationType::GT));

    EXPECT_TRUE(ParamRelation(px, RelationType::EQ) == ParamRelation(-px, RelationType::EQ));
    // The gap takes part in equality even when expression and type agree.
    EXPECT_FALSE(ParamRelation(px, gap, RelationType::GE) == ParamRelation(px, RelationType::GE));
    EXPECT_TRUE(ParamRelation(px, gap, RelationType::GE) == ParamRelation(px, gap, RelationType::GE));
}

TEST_F(RelationTest, OrderByTypeThenExpression)
{
    // The equation x = 0 and -x = 0 are equal relations but different
    // entries of an ordered set.
    const std::set<Relation, math::Order<Relation>> relations = {
        Relation(x * x * x, RelationType::GT), Relation(y, RelationType::GE),  Relation(x * x, RelationType::EQ),
        Relation(x, RelationType::GT),         Relation(x, RelationType::GE),  Relation(-x, RelationType::EQ),
        Relation(x, RelationType::EQ),         Relation(x, RelationType::GE),
    };
    std::vector<std::string> printed;
    for (const Relation& r : relations) {
        printed.push_back(text(r));
    }
    EXPECT_EQ((std::vector<std::string>{"-x == 0", "+x == 0", "+x^2 == 0", "+x >= 0", "+y >= 0", "+x > 0",
                                        "+x^3 > 0"}),
              printed);
    const math::Order<Relation> order;
    // An ordered set needs a strict order, in which no relation comes before its equal.
    EXPECT_FALSE(order(Relation(x, RelationType::GE), Relation(x, RelationType::GE)));
}

TEST_F(RelationTest, SubstitutionsReachExpressionAndGap)
{
    const ParamRelation original(px, gap, RelationType::GE);
    ParamRelation r = original;
    // V_1 occurs in the expression and V_2 in the gap, so 3*x and 2 together show that both parts
    // were reached. The change is made on a copy, and original must keep its parameters.
    r.substituteParam(std::map<Parameter, Decimal>{{v1, Decimal(3)}, {v2, Decimal(2)}});
    EXPECT_EQ("+3*x (+ +2) >= 0", text(r));
    EXPECT_EQ("+V_1*x (+ +V_2) >= 0", text(original));

    ParamRelation s = original;
    // The term V_2 is replaced by V_1*y. It occurs just in the gap, so the expression stays V_1*x.
    s.substitute(Term(Decimal(1), v2), ParamPolynomial(y, v1));
    EXPECT_EQ("+V_1*x (+ +V_1*y) >= 0", text(s));
    EXPECT_EQ("+V_1*x (+ +V_2) >= 0", text(original));

    std::set<Parameter> parameters;
    // The collectors fill the set passed in and return it. V_2 here, and y below, can be found in
    // the gap alone.
    EXPECT_EQ((std::set<Parameter>{v1, v2}), original.parameters(parameters));
    std::set<Symbol> symbols;
    EXPECT_EQ((std::set<Symbol>{xs, ys}), s.symbols(symbols));
}

} // namespace
