/*
 * Checks how a stability solution puts its results back into a problem and how it keeps one
 * polynomial per template. Insertion works through replacements first and values second and yields
 * a new problem, while stored functions are looked up by the template's polynomial and are not
 * shared with earlier copies of the solution.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "solver/stability/stability_solution.h"
#include "solver_test_helpers.h"
#include "stability_test_helpers.h"

namespace {

using namespace stability_test;
using solver_test::text;
using math::ParamPolynomial;

TEST(StabilitySolution, InsertIntoSubstitutesReplacementsThenValues)
{
    optimization::StabilityProblem problem({x, y});
    // The coefficients are numbered V_1 for x*y, V_2 for x^2 and V_3 for y^2, as the expected
    // texts below show.
    const model::LFTemplate t = problem.generateLyapunovTemplate({x, y}, 2, 2, 0.0);
    problem.addType1Constraint(t, optimization::DUMMY_REGION, {x});
    const math::Parameter v2("V_2", 0);
    ParamPolynomial bound(math::Decimal(1), v2);
    // The polynomial is now V_2 - 1, a plain constraint that shares a parameter with the template.
    bound += math::ParamMonomial(math::Decimal(-1));
    problem.addConstraint(optimization::PolynomialConstraint(bound, math::RelationType::GE,
                                                             optimization::ConstraintNecessity::HARD));

    solver::StabilitySolution solution(solver::SolverResult::SOLVED);
    // V_2 := 3 V_1, then V_1 := 1/2 and V_3 := 1.
    solution.replace(math::ParamMonomial(math::Decimal(1), v2), ParamPolynomial(math::Decimal(3),
                                                                                        math::Parameter("V_1", 0)));
    solution.setValue(math::Parameter("V_1", 0), math::Decimal(0.5));
    solution.setValue(math::Parameter("V_3", 0), math::Decimal(1));

    // V_2 has no value of its own: it becomes 3*V_1 and then 3/2, so the second constraint turns
    // into 3/2 - 1 = 1/2. With values first, the V_1 brought in by the replacement would be left
    // over.
    const optimization::StabilityProblem inserted = solution.insertInto(problem);
    EXPECT_EQ(problem.variables(), inserted.variables());
    EXPECT_EQ("Constraint 1: (Type1): alpha(x) <= +1/2*x*y+y^2+3/2*x^2 <= beta(x)\n"
              "Constraint 2: (Simple): +1/2 >= 0\n",
              text(inserted));
    // The caller's problem keeps its parameters.
    EXPECT_EQ("Constraint 1: (Type1): alpha(x) <= +V_3*y^2+V_2*x^2+V_1*x*y <= beta(x)\n"
              "Constraint 2: (Simple): +V_2-1 >= 0\n",
              text(problem));

    // Values for parameters that the problem lacks do no harm, and the variables are kept even
    // without constraints.
    const optimization::StabilityProblem empty = solution.insertInto(optimization::StabilityProblem({z}));
    EXPECT_EQ(std::set<math::Symbol>{z}, empty.variables());
    EXPECT_TRUE(empty.constraints().empty());
}

TEST(StabilitySolution, FunctionsAreStoredPerTemplateCopyOnWrite)
{
    optimization::StabilityProblem problem({x});
    const model::LFTemplate t = problem.generateLyapunovTemplate({x}, 2, 2, 0.0);
    // A separate template object over the same polynomial, whereas "other" has the same shape but
    // parameters of its own.
    const model::LFTemplate same(t.polynomial());
    const model::LFTemplate other = problem.generateLyapunovTemplate({x}, 2, 2, 0.0);

    solver::SOSSolution sos(solver::SolverResult::SOLVED);
    sos.setValue(math::Parameter("V_1", 0), math::Decimal(2));
    solver::StabilitySolution solution(sos);
    EXPECT_TRUE(solution.isSolved());
    EXPECT_EQ(sos.values(), solution.values());
    // A template without a stored function raises; it does not yield a zero polynomial.
    EXPECT_THROW(solution.lf_function(t), std::out_of_range);

    // Copied while no function is stored, so the writes below must not show up in it.
    const solver::StabilitySolution before(solution);
    solution.lf_function(t, X);
    // Overwrites the entry of t, because equal polynomials count as the same template; that is why
    // the size stays 1.
    solution.lf_function(same, Y);
    EXPECT_EQ("+y", text(solution.lf_function(t)));
    EXPECT_EQ(1u, solution.lf_functions().size());
    EXPECT_TRUE(before.lf_functions().empty());
    EXPECT_THROW(solution.lf_function(other), std::out_of_range);
}

} // namespace
