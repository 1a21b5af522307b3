/*
 * Checks LMISolution as a value store keyed by parameter: what reads and printing give before and
 * after values are set, and how copying and merging treat those values together with the result
 * and objectives.
 */
#include "solver/lmi/lmi_solution.h"

#include <gtest/gtest.h>

#include "solver_test_helpers.h"

namespace {

using math::Decimal;
using math::Parameter;
using solver::LMISolution;
using solver::SolverResult;
using solver_test::matrix;
using solver_test::text;

TEST(LMISolutionTest, ValuesObjectivesAndText)
{
    const Parameter p("p", Parameter::POSITIVE);
    const Parameter q("q", Parameter::NONE);
    LMISolution s(SolverResult::SOLVED, 1.5, -2.0);
    EXPECT_EQ(1.5, s.primalObjective());
    EXPECT_EQ(-2.0, s.dualObjective());
    // A parameter without a value reads as an empty 0 x 0 matrix, not as an error.
    EXPECT_EQ(0u, s.value(p).rows());
    EXPECT_EQ(0u, s.value(p).columns());
    EXPECT_EQ("LMISolution( Problem is solved. (unchecked); {})", text(s));

    s.setValue(q, matrix({{Decimal(0.5)}}));
    s.setValue(p, matrix({{1, 2}, {2, 1}}));
    // Setting q again replaces 0.5 by 3, so two entries remain; p prints first although q was set
    // first.
    s.setValue(q, matrix({{3}}));
    EXPECT_EQ(2u, s.values().size());
    EXPECT_EQ("LMISolution( Problem is solved. (unchecked); {p:=[1, 2; 2, 1], q:=[3]})", text(s));
}

TEST(LMISolutionTest, CopiesKeepTheirValuesAndUpdateMerges)
{
    const Parameter p("p", Parameter::NONE);
    const Parameter q("q", Parameter::NONE);
    LMISolution s(SolverResult::SOLVED, 1, 2);
    s.setValue(p, matrix({{1}}));
    s.setValue(q, matrix({{2}}));
    // Taken before the update, so that later writes to s would show here if the two shared values.
    const LMISolution before(s);

    LMISolution other(SolverResult::INFEASIBLE, 3, 4);
    other.setValue(p, matrix({{7}}));
    other.setValid();
    s.update(other);
    EXPECT_EQ(matrix({{7}}), s.value(p));
    EXPECT_EQ(matrix({{2}}), s.value(q)); // not in other: kept
    EXPECT_EQ(3.0, s.primalObjective());
    EXPECT_EQ(4.0, s.dualObjective());
    EXPECT_EQ(SolverResult::INFEASIBLE, s.result());
    // s was never marked valid itself; the mark set on other goes with the INFEASIBLE result.
    EXPECT_TRUE(s.isGood());

    EXPECT_EQ(matrix({{1}}), before.value(p));
    EXPECT_EQ(1.0, before.primalObjective());
    EXPECT_EQ(SolverResult::SOLVED, before.result());
    s.setValue(q, matrix({{9}}));
    EXPECT_EQ(matrix({{2}}), before.value(q));
    // The merge runs one way: q stays absent from other.
    EXPECT_FALSE(other.values().count(q));
}

} // namespace
