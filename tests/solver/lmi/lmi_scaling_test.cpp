// The scaling of LMI problems for the SDP libraries: data of order 1 pass
// untouched, badly scaled data reach the solve near 1, and the answer comes
// back in the problem's own parameters exactly.
#include "solver/lmi/lmi_scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "solver_test_helpers.h"

namespace {

using math::Decimal;
using math::Parameter;
using optimization::LMIConstraint;
using optimization::LMIProblem;
using solver::LMIScaling;
using solver::LMISolution;
using solver::SolverResult;
using solver_test::scalar;

typedef LMIConstraint::Term Term;

const Parameter v("v", Parameter::NONE, 0.0);
const Parameter g("g", Parameter::STRICTLY_POSITIVE, -0.5); // maximised

// 1/4 <= v <= 1 and g <= 2e-8 v: the shape of a slow flow's decrease, whose
// rate g can only be of the order of 1e-8.
LMIProblem slowDecrease()
{
    const Decimal tiny(2e-8);
    return solver_test::problemOf({
        solver_test::lmi(1, {Term(v, scalar(-1)), Term(scalar(1))}),
        solver_test::lmi(1, {Term(v, scalar(1)), Term(scalar(Decimal(-1) / Decimal(4)))}),
        solver_test::lmi(1, {Term(v, scalar(tiny)), Term(g, scalar(-1))}),
    });
}

// log2 of the largest and smallest coefficient of any parameter.
std::pair<double, double> coefficientRange(const LMIProblem& problem)
{
    double largest = -HUGE_VAL;
    double smallest = HUGE_VAL;
    for (const LMIConstraint& constraint : problem.constraints()) {
        for (const Term& term : constraint.expression()) {
            if (term.isTypeScalar()) {
                const double magnitude = std::log2(std::fabs(term.matrix().at(0, 0).toDouble()));
                largest = std::max(largest, magnitude);
                smallest = std::min(smallest, magnitude);
            }
        }
    }
    return {largest, smallest};
}

TEST(LMIScaling, DataOfOrderOneAreSolvedAsTheyCome)
{
    const Parameter x1("x1", Parameter::NONE, 1.0);
    const Parameter x2("x2", Parameter::NONE, 1.0);
    const LMIProblem problem = solver_test::smallProblem(x1, x2);
    const LMIScaling scaling(problem);
    EXPECT_TRUE(scaling.identity());
    EXPECT_EQ(scaling.objectiveExponent(), 0);
    EXPECT_EQ(solver_test::text(scaling.apply(problem)), solver_test::text(problem));

    auto answer = std::make_shared<LMISolution>(SolverResult::SOLVED, 1.0, 1.0);
    answer->setValue(x1, scalar(Decimal(3) / Decimal(7)));
    bool called = false;
    const auto solved = scaling.solve(
        [&](const LMIProblem& seen) {
            called = true;
            EXPECT_EQ(solver_test::text(seen), solver_test::text(problem));
            EXPECT_EQ(x1.weight(), 1.0);
            return answer;
        },
        problem);
    EXPECT_TRUE(called);
    EXPECT_EQ(solved, answer);
}

TEST(LMIScaling, BadlyScaledDataReachTheSolveNearOneAndComeBackExactly)
{
    const LMIProblem problem = slowDecrease();
    const LMIScaling scaling(problem);
    ASSERT_FALSE(scaling.identity());
    // v keeps its scale (the bounds fix it); g is solved for in units of
    // about 2e-8, and its condition multiplied up to match.
    EXPECT_EQ(scaling.exponent(v), 0);
    EXPECT_NEAR(std::ldexp(2e-8, -scaling.exponent(g)), 1.0, 0.5);
    EXPECT_EQ(scaling.factor(g) * LMIScaling::powerOfTwo(-scaling.exponent(g)), Decimal(1));
    const auto [largest, smallest] = coefficientRange(scaling.apply(problem));
    EXPECT_LE(largest, 1.0);
    EXPECT_GE(smallest, -1.0);
    // The first two constraints keep their numbers.
    const LMIProblem scaled = scaling.apply(problem);
    EXPECT_EQ(solver_test::text(scaled.constraints()[0]), solver_test::text(problem.constraints()[0]));
    EXPECT_EQ(solver_test::text(scaled.constraints()[1]), solver_test::text(problem.constraints()[1]));

    // The solve sees the scaled problem and an objective of order 1; the
    // answer's values are multiplied back exactly.
    const Decimal gValue = Decimal(5) / Decimal(7);
    const Decimal vValue = Decimal(3) / Decimal(4);
    const auto solved = scaling.solve(
        [&](const LMIProblem& seen) {
            EXPECT_EQ(solver_test::text(seen), solver_test::text(scaled));
            EXPECT_GE(std::fabs(g.weight()), 0.5);
            EXPECT_LE(std::fabs(g.weight()), 1.0);
            EXPECT_LT(g.weight(), 0.0);
            auto answer = std::make_shared<LMISolution>(SolverResult::UNKNOWN, 3.0, -6.0);
            answer->setValue(v, scalar(vValue));
            answer->setValue(g, scalar(gValue));
            answer->setValid();
            return answer;
        },
        problem);
    EXPECT_EQ(g.weight(), -0.5);
    ASSERT_TRUE(solved);
    EXPECT_EQ(solved->value(v).toScalar(), vValue);
    EXPECT_EQ(solved->value(g).toScalar(), gValue * scaling.factor(g));
    EXPECT_EQ(solved->result(), SolverResult::UNKNOWN);
    EXPECT_EQ(solved->status(), solver::SolutionStatus::ACCEPTED);
    EXPECT_EQ(solved->primalObjective(), std::ldexp(3.0, -scaling.objectiveExponent()));
    EXPECT_EQ(solved->dualObjective(), std::ldexp(-6.0, -scaling.objectiveExponent()));
    // Not reported optimal, and no sign ruled out: neither comes back.
    EXPECT_FALSE(solved->isOptimal());
    EXPECT_FALSE(solved->signsRuledOut());
}

// The sign rule reads the optimum's accuracy in the objectives' units: the
// margin goes back with the objectives, and the mark that the optimum rules
// out the signs goes back as it is.
TEST(LMIScaling, AnOptimumComesBackWithItsMarginInTheProblemsUnits)
{
    const LMIProblem problem = slowDecrease();
    const LMIScaling scaling(problem);
    ASSERT_NE(scaling.objectiveExponent(), 0);
    const auto solved = scaling.solve(
        [&](const LMIProblem&) {
            auto answer = std::make_shared<LMISolution>(SolverResult::SOLVED, 1.0, 1.0);
            answer->setValue(v, scalar(Decimal(1)));
            answer->setValue(g, scalar(Decimal(0)));
            answer->setOptimal(1e-7);
            answer->setSignsRuledOut();
            return answer;
        },
        problem);
    ASSERT_TRUE(solved);
    ASSERT_TRUE(solved->isOptimal());
    EXPECT_EQ(solved->optimumMargin(), std::ldexp(1e-7, -scaling.objectiveExponent()));
    EXPECT_TRUE(solved->signsRuledOut());
}

TEST(LMIScaling, AConstraintAddedLaterIsScaledWithTheSameColumns)
{
    const LMIScaling scaling(slowDecrease());
    // g <= 4e-8: its row is brought to g's scale.
    LMIProblem extended = slowDecrease();
    extended.addConstraint(solver_test::lmi(1, {Term(g, scalar(-1)), Term(scalar(Decimal(4e-8)))}));
    const LMIConstraint added = scaling.apply(extended).constraints().back();
    EXPECT_EQ(scaling.rowExponent(extended.constraints().back()), -scaling.exponent(g));
    for (const Term& term : added.expression()) {
        // The row's factor is the inverse of g's.
        EXPECT_EQ(term.matrix().at(0, 0), term.isTypeScalar() ? Decimal(-1) : Decimal(4e-8) / scaling.factor(g));
    }
}

TEST(LMIScaling, AnAnswerFarAboveItsScaleWidensThatScaleAlone)
{
    const LMIScaling scaling(slowDecrease());
    LMISolution answer(SolverResult::SOLVED, 0.0, 0.0);
    answer.setValue(v, scalar(Decimal(1e6)));
    // Far below its scale: noise, which keeps the scale it has.
    answer.setValue(g, scalar(Decimal(1e-20)));
    const LMIScaling wider = scaling.withValuesOf(answer);
    EXPECT_EQ(wider.exponent(v), 20);
    EXPECT_EQ(wider.exponent(g), scaling.exponent(g));
    EXPECT_EQ(scaling.withValuesOf(LMISolution(SolverResult::SOLVED, 0.0, 0.0)).exponent(v), 0);
}

} // namespace
