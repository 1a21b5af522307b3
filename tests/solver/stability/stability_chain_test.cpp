#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "config/enumerations.h"
#include "solver/solver_factory.h"
#include "solver/stability/stability_problem_solver.h"
#include "solver_test_helpers.h"
#include "stability_test_helpers.h"
#include "support/captured_streams.h"

namespace {

using namespace stability_test;
using solver_test::ConfigSetting;

struct System {
    std::string name;
    std::set<math::Symbol> vars;
    model::CGDynamic dynamic;
    bool stable;
};

// One mode on the whole space, set up as the piecewise scheme does: a
// template without constant term, every variable required to converge, and
// Gamma weighted -1.
optimization::StabilityProblem oneMode(const System& s, model::LFTemplate& t)
{
    optimization::StabilityProblem problem(s.vars);
    problem.gamma().weight(-1.0);
    t = problem.generateLyapunovTemplate(s.vars, true, 0.0);
    problem.addConstraints(t, {}, {s.dynamic}, s.vars);
    return problem;
}

// The verdict on each system through the whole chain, SOS level down to the
// SDP library and back, validated exactly.
TEST(StabilityChain, StableSystemsAreProvenAndOthersNotThroughBothLibraries)
{
    const std::vector<System> systems{
        {"x' = -x", {x}, flow({{x, -X}}), true},
        {"x' = -3x", {x}, flow({{x, num(-3) * X}}), true},
        {"x' = -x/100", {x}, flow({{x, num(math::Decimal(-1) / math::Decimal(100)) * X}}), true},
        {"x' = -x^3", {x}, flow({{x, -(X * X * X)}}), true},
        {"x' = -x + y, y' = -2y + z, z' = -3z", {x, y, z},
         flow({{x, Y - X}, {y, Z - num(2) * Y}, {z, num(-3) * Z}}), true},
        {"x' = x", {x}, flow({{x, X}}), false},
        {"x' = y, y' = -x (a centre)", {x, y}, flow({{x, Y}, {y, -X}}), false},
        {"x' = y - x, y' = x - y (a line of equilibria)", {x, y}, flow({{x, Y - X}, {y, X - Y}}), false},
    };
    for (const config::SDPSolver library : {config::SDPSolver::CSDP, config::SDPSolver::SDPA}) {
        const ConfigSetting<config::SDPSolver> setting("SolverEngine", "SDPSolver", library);
        for (const System& s : systems) {
            const std::string name = s.name + (library == config::SDPSolver::CSDP ? " (CSDP)" : " (SDPA)");
            model::LFTemplate t;
            const optimization::StabilityProblem problem = oneMode(s, t);
            test_support::CapturedStreams streams;
            const auto solution = solver::SolverFactory::newStabilityProblemSolver()->solve(problem);
            ASSERT_TRUE(solution) << name;
            EXPECT_EQ(s.stable, solution->isGood()) << name << "\n" << streams.err();
            if (s.stable && solution->isGood()) {
                EXPECT_EQ(solver::SolutionStatus::ACCEPTED, solution->status()) << name;
                EXPECT_FALSE(solution->lf_function(t).isZero()) << name;
                // The scale is fixed by Beta, not left to the gaps.
                EXPECT_EQ(solution->value(problem.beta()), math::Decimal(1)) << name;
            }
        }
    }
}

TEST(StabilityChain, TwoModesWithAJumpAreProven)
{
    const TwoModes modes;
    test_support::CapturedStreams streams;
    const auto solution = solver::SolverFactory::newStabilityProblemSolver()->solve(modes.problem);
    ASSERT_TRUE(solution->isGood()) << streams.err();
    EXPECT_FALSE(solution->lf_function(modes.a).isZero());
    EXPECT_FALSE(solution->lf_function(modes.b).isZero());
}

} // namespace
