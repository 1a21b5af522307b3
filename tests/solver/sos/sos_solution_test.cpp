/*
 * Checks the solution object of the SOS level. Parameter values and monomial replacements are
 * stored in it, and insertInto turns a parametric polynomial into a plain one by applying the
 * replacements first and the values afterwards. The insertion test works on one quadratic and on
 * copies of a base solution, so each variant starts from the same values. The last test covers two
 * ways in which a solution takes over state: from the level below and from another solution.
 */
#include "solver/lmi/lmi_solution.h"
#include "solver/sos/sos_solution.h"

#include <gtest/gtest.h>

#include "solver_test_helpers.h"

namespace {

using math::Decimal;
using math::Parameter;
using math::Symbol;
using solver::SOSSolution;
using solver::SolverResult;
using solver_test::text;

typedef SOSSolution::ParamPolynomial ParamPolynomial;
typedef SOSSolution::ParamMonomial ParamMonomial;
typedef SOSSolution::Polynomial Polynomial;

class SOSSolutionTest : public ::testing::Test {
protected:
    const Symbol x{"x", false, math::SymbolType::STATE};
    const Parameter a{"a", Parameter::POSITIVE};
    const Parameter b{"b", Parameter::NONE};
    const Parameter c{"c", Parameter::NONE};

    // a*x^2 + b*x + c + 3
    ParamPolynomial quadratic() const
    {
        return ParamPolynomial({ParamMonomial(x, 2, Decimal(1), a), ParamMonomial(x, 1, Decimal(1), b),
                                ParamMonomial(Decimal(1), c), ParamMonomial(Decimal(3))});
    }
};

TEST_F(SOSSolutionTest, ValuesDefaultToZero)
{
    SOSSolution s(SolverResult::SOLVED);
    EXPECT_EQ(Decimal(0), s.value(a));
    // 0.5 is exact in binary, so the value prints as the fraction 1/2 without rounding.
    s.setValue(a, Decimal(0.5));
    EXPECT_EQ(Decimal(0.5), s.value(a));
    EXPECT_EQ("SOSSolution( Problem is solved. (unchecked); {}; {a:=1/2})", text(s));
}

TEST_F(SOSSolutionTest, InsertIntoAppliesReplacementsThenValues)
{
    SOSSolution s(SolverResult::SOLVED);
    s.setValue(a, Decimal(2));
    s.setValue(c, Decimal(-1));
    // b has no value: b*x is dropped; the constant 3 stays.
    EXPECT_EQ(Polynomial(x, 2, Decimal(2)) + Polynomial(Decimal(2)), s.insertInto(quadratic()));

    // In list order: a*x := 5*b turns a*x^2 into 5*b*x, then b*x := 4*c
    // turns both b terms into 24*c; 24*c + c + 3 at c = -1 is -22.
    SOSSolution inOrder(s);
    inOrder.replace(ParamMonomial(x, 1, Decimal(1), a), ParamPolynomial(Decimal(5), b));
    inOrder.replace(ParamMonomial(x, 1, Decimal(1), b), ParamPolynomial(Decimal(4), c));
    EXPECT_EQ(Polynomial(Decimal(-22)), inOrder.insertInto(quadratic()));
    // Applying the replacements does not use them up: both are still listed after insertInto.
    EXPECT_EQ(2u, inOrder.replaceMonomials().size());
    // The other way round the 5*b*x made last stays, and b has no value.
    SOSSolution reversed(s);
    reversed.replace(ParamMonomial(x, 1, Decimal(1), b), ParamPolynomial(Decimal(4), c));
    reversed.replace(ParamMonomial(x, 1, Decimal(1), a), ParamPolynomial(Decimal(5), b));
    EXPECT_EQ(Polynomial(Decimal(-2)), reversed.insertInto(quadratic()));
    EXPECT_TRUE(s.replaceMonomials().empty());
}

TEST_F(SOSSolutionTest, BuiltFromAnotherLevelAndUpdated)
{
    solver::LMISolution lmi(SolverResult::INFEASIBLE, 0, 0);
    lmi.setInvalid();
    SOSSolution s(lmi);
    EXPECT_EQ(SolverResult::INFEASIBLE, s.result());
    EXPECT_EQ(solver::SolutionStatus::REJECTED, s.status());
    EXPECT_TRUE(s.values().empty());

    s.setValue(a, Decimal(1));
    s.setValue(b, Decimal(2));
    // Copied before the update to show that update changes s alone: the copy keeps b = 2 and has
    // no replacements.
    const SOSSolution before(s);
    SOSSolution other(SolverResult::SOLVED);
    other.setValue(b, Decimal(7));
    other.replace(ParamMonomial(x, 1, Decimal(1), b), ParamPolynomial(Decimal(1), c));
    // The update merges: b, set on both sides, goes from 2 to 7, a keeps 1 because other has no
    // value for it, and the replacement and the result of other come over, so INFEASIBLE becomes
    // SOLVED.
    s.update(other);
    EXPECT_EQ(Decimal(1), s.value(a));
    EXPECT_EQ(Decimal(7), s.value(b));
    EXPECT_EQ(1u, s.replaceMonomials().size());
    EXPECT_EQ(SolverResult::SOLVED, s.result());
    EXPECT_EQ(Decimal(2), before.value(b));
    EXPECT_TRUE(before.replaceMonomials().empty());
}

} // namespace
