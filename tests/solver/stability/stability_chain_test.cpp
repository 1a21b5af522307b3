#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config/enumerations.h"
#include "solver/checks/z3_check.h"
#include "solver/solver_factory.h"
#include "solver/sos/sos_lmi_solver.h"
#include "solver/sos/sos_solver.h"
#include "solver/stability/stability_sos_translator.h"
#include "solver/stability/stability_problem_solver.h"
#include "solver/validation/exact_sos_validator.h"
#include "solver/validation/simple_parameter_validator.h"
#include "solver/validation/z3_sos_validator.h"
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

// x^2 + y^2 decreases at the rate 2a along x' = a (y - x), y' = -a (x + y)
// and is the best function: the rate found is of that order, whatever the
// order of a.
TEST(StabilityChain, TheRateFoundIsOfTheFlowsOrder)
{
    for (const double a : {1e-8, 1e-4, 1e4, 1e8}) {
        for (const config::SDPSolver library : {config::SDPSolver::CSDP, config::SDPSolver::SDPA}) {
            const ConfigSetting<config::SDPSolver> setting("SolverEngine", "SDPSolver", library);
            const System s{"", {x, y}, flow({{x, num(a) * (Y - X)}, {y, num(-a) * (X + Y)}}), true};
            model::LFTemplate t;
            const optimization::StabilityProblem problem = oneMode(s, t);
            test_support::CapturedStreams streams;
            const auto solution = solver::SolverFactory::newStabilityProblemSolver()->solve(problem);
            std::ostringstream name;
            name << "a = " << a << (library == config::SDPSolver::CSDP ? " (CSDP)" : " (SDPA)");
            ASSERT_TRUE(solution->isGood()) << name.str() << "\n" << streams.err();
            const math::Decimal best(2 * a);
            const math::Decimal gamma = solution->value(problem.gamma());
            EXPECT_TRUE(best / math::Decimal(2) < gamma && gamma <= best) << name.str() << ": " << gamma;
        }
    }
}

// x' = -x, y' = -y with a jump that doubles x and halves y where
// y^2 >= 8 x^2: x^2 + y^2 does not increase across it only where the guard
// holds, with a multiplier between 3/8 and 3/4 of the guard. The guard
// written 1e16 times smaller needs a multiplier 1e16 times larger.
TEST(StabilityChain, AJumpWhoseGuardNeedsAHugeMultiplierIsProven)
{
    for (const double size : {1.0, 1e-16}) {
        for (const config::SDPSolver library : {config::SDPSolver::CSDP, config::SDPSolver::SDPA}) {
            const ConfigSetting<config::SDPSolver> setting("SolverEngine", "SDPSolver", library);
            const std::set<math::Symbol> vars{x, y};
            optimization::StabilityProblem problem(vars);
            problem.gamma().weight(-1.0);
            const model::LFTemplate t = problem.generateLyapunovTemplate(vars, true, 0.0);
            problem.addConstraints(t, {}, {flow({{x, -X}, {y, -Y}})}, vars);
            const Polynomial guard = num(size) * (Y * Y - num(8) * X * X);
            problem.addConstraints(t, {region({{guard, math::RelationType::GE}})},
                                   reset({{x, num(2) * X}, {y, num(math::Decimal(1) / math::Decimal(2)) * Y}}), t,
                                   vars);
            test_support::CapturedStreams streams;
            const auto solution = solver::SolverFactory::newStabilityProblemSolver()->solve(problem);
            std::ostringstream name;
            name << "guard times " << size << (library == config::SDPSolver::CSDP ? " (CSDP)" : " (SDPA)");
            EXPECT_TRUE(solution->isGood()) << name.str() << "\n" << streams.err();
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

// SDPA starts threads of its own within a solve, and the Z3 checks of its
// answer run in forked copies of the process, which are safe only once
// those threads have ended: a check refuses to fork otherwise (an internal
// error). The chain as configured, with its Z3 check on a session of the
// test's own, on two stable modes whose jumps on x = 2y and x = -2y double
// and halve the state: the functions must differ by exactly the factor 4 on
// those lines, the rounded answer misses that by a little there alone (an
// equality premise, beyond the search for points), and Z3 is asked, so a
// process was forked, and with no other thread.
TEST(StabilityChain, TheChecksAfterAnSDPASolveForkWithNoOtherThread)
{
    const ConfigSetting<config::SDPSolver> setting("SolverEngine", "SDPSolver", config::SDPSolver::SDPA);
    const auto session = std::make_shared<solver::Z3Session>();
    const solver::StabilityProblemSolver chain([session] {
        const auto smt = std::make_shared<solver::Z3SOSValidator>(solver::Z3Limits(), session);
        return std::make_shared<solver::SOSLMISolver>(
            solver::SolverFactory::newLMISolver(),
            solver::SOSSolver::Validators{std::make_shared<solver::SimpleParameterValidator>(),
                                          std::make_shared<solver::ExactSOSValidator>(smt)},
            solver::SolverFactory::newExactProof());
    });
    const std::set<math::Symbol> vars{x, y};
    optimization::StabilityProblem problem(vars);
    problem.gamma().weight(-0.2);
    const model::LFTemplate a = problem.generateLyapunovTemplate(vars, 2, 2, 0.0);
    const model::LFTemplate b = problem.generateLyapunovTemplate(vars, 2, 2, 0.0);
    problem.addConstraints(a, {}, {flow({{x, num(2) * Y - X}, {y, num(-2) * X - num(3) * Y}})}, vars);
    problem.addConstraints(b, {}, {flow({{x, num(2) * Y - num(3) * X}, {y, num(-2) * X - Y}})}, vars);
    const Polynomial lines = X * X - num(4) * Y * Y;
    const Polynomial half = num(math::Decimal(1) / math::Decimal(2));
    problem.addConstraints(a, {region({{lines, math::RelationType::EQ}})},
                           reset({{x, num(2) * X}, {y, num(2) * Y}}), b, vars);
    problem.addConstraints(b, {region({{lines, math::RelationType::EQ}})}, reset({{x, half * X}, {y, half * Y}}),
                           a, vars);
    test_support::CapturedStreams streams;
    chain.solve(problem);
    EXPECT_LT(session->remaining(), session->budget()) << "Z3 was asked nothing\n" << streams.err();
}

// An SOS level that answers with one candidate: Beta 1, every other
// parameter with a sign a small positive value, the rest 0. The exact checks
// above it then judge the candidate.
class CandidateSOSSolver : public solver::SOSSolver {
public:
    CandidateSOSSolver() : SOSSolver(solver::SolverFactory::sosValidators()) {}

    std::shared_ptr<solver::SOSSolution> runSolver(const optimization::ConstraintSystem<>& system) const override
    {
        auto answer = std::make_shared<solver::SOSSolution>(solver::SolverResult::SOLVED);
        std::set<math::Parameter> parameters;
        system.parameters(parameters);
        for (const math::Parameter& p : parameters) {
            const math::Decimal small = math::Decimal(1) / math::Decimal(1000);
            answer->setValue(p, p.name() == "Beta" ? math::Decimal(1) : p.isPositive() ? small : math::Decimal(0));
        }
        return answer;
    }
};

// The exact checks prove each constraint's expression and ignore its gap,
// which only gives the floating-point solver room (a gap that demanded a
// strict decrease across jumps would refute functions that are equal on a
// switching surface). So the strictness a Lyapunov function needs must sit
// in the expression, through alpha, gamma or delta: for each condition and
// each way of building its bound term, a fixed function that meets the
// condition only with equality somewhere is rejected, and one that meets it
// strictly is accepted.
TEST(StabilityChain, NoConditionTakesItsStrictnessFromItsGap)
{
    const auto fixed = [](const Polynomial& v) { 
        return model::LFTemplate(math::ParamPolynomial(v, math::ParamPolynomial::Term::getDefaultParameter()));
    };
    const std::function<optimization::StabilityProblem(bool)> positive = [&](bool strict) {
        optimization::StabilityProblem problem({x, y});
        problem.addType1Constraint(fixed(strict ? X * X + Y * Y : X * X), optimization::DUMMY_REGION, {x, y});
        return problem;
    };
    const std::function<optimization::StabilityProblem(bool)> decreasing = [&](bool strict) {
        optimization::StabilityProblem problem({x});
        problem.addType2Constraint(fixed(X * X), flow({{x, strict ? -X : num(0)}}), optimization::DUMMY_REGION, {x});
        return problem;
    };
    const std::function<optimization::StabilityProblem(bool)> jumping = [&](bool strict) {
        optimization::StabilityProblem problem({x});
        const model::LFTemplate t = fixed(X * X);
        problem.addType3Constraint(t, optimization::DUMMY_REGION,
                                   strict ? reset({{x, num(math::Decimal(1) / math::Decimal(2)) * X}}) : reset({}),
                                   t, {x});
        return problem;
    };
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, bool>> flags;
        std::function<optimization::StabilityProblem(bool)> problem;
    };
    const std::vector<Case> cases{
        {"alpha", {}, positive},
        {"fixed alpha", {{"FreeAlpha", false}}, positive},
        {"gamma", {}, decreasing},
        {"fixed gamma", {{"FreeGamma", false}}, decreasing},
        {"delta", {{"StrictlyDecreasingJumps", true}}, jumping},
        {"fixed delta", {{"StrictlyDecreasingJumps", true}, {"FreeDelta", false}}, jumping},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<ConfigSetting<bool>>> settings;
        for (const auto& [key, value] : c.flags) {
            settings.push_back(std::make_unique<ConfigSetting<bool>>("ConstraintGeneration", key, value));
        }
        for (const bool strict : {true, false}) {
            optimization::ConstraintSystem<> system;
            solver::StabilitySOSTranslator().stability2sos(c.problem(strict), system);
            test_support::CapturedStreams streams;
            const auto answer = std::make_shared<CandidateSOSSolver>()->solve(system);
            EXPECT_EQ(strict, answer->isGood()) << c.name << (strict ? " (strict)" : " (with equality)") << "\n"
                                                << lines(system) << streams.err();
        }
    }
}

} // namespace
