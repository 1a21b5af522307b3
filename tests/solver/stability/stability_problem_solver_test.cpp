/*
 * Drives the stability problem solver over a fake SOS level that solves nothing and hands out
 * scripted answers. Each run logs the system it was given as text and returns the next outcome of
 * the log, so a test can count chains and solves and read what the solver asked for. Settings are
 * overridden by local objects that have to outlive the solve they are meant for. The cases cover a
 * single solve, repeated passes under optimizers, and the solves that multiSolve makes per
 * direction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "solver/base/solver_exception.h"
#include "solver/solver_factory.h"
#include "solver/sos/sos_solver.h"
#include "solver/stability/stability_problem_solver.h"
#include "solver_test_helpers.h"
#include "stability_test_helpers.h"
#include "support/captured_streams.h"

namespace {

using namespace stability_test;
using solver_test::ConfigSetting;
using solver_test::text;

// What the fake chains of one stability problem solver saw.
struct Log {
    // Raised each time the builder runs. Set against the number of systems, it tells passes that
    // share one chain from solves that each build their own.
    unsigned chains = 0;
    // One text per runSolver call, in call order. The size before a call is also the index of the
    // answer that call gets.
    std::vector<std::string> systems;
    // The outcome of every answer; the answer of a solve past the list's end
    // raises.
    std::vector<solver::SolverResult> answers;
};

// An SOS level that answers without solving: the next outcome of the log,
// with the number of the answer as the value of the parameter "Answer".
class FakeSOSSolver : public solver::SOSSolver {
public:
    explicit FakeSOSSolver(Log& log) : SOSSolver(solver::SolverFactory::sosValidators()), log_(log) {}

    // The method is const, yet it changes the log: log_ is a reference, and constness does not
    // reach through it.
    std::shared_ptr<solver::SOSSolution> runSolver(const optimization::ConstraintSystem<>& system) const override
    {
        // The index is read before the push, so the first call takes answers[0] and reports 1. The
        // push comes before the range check, so a system whose solve raises is still in the log.
        const std::size_t n = log_.systems.size();
        log_.systems.push_back(lines(system));
        if (n >= log_.answers.size()) {
            throw solver::SolverException("no answer left");
        }
        // The outcome is copied into a fresh solution, so setting "Answer" leaves the scripted
        // list as it was.
        auto answer = std::make_shared<solver::SOSSolution>(log_.answers[n]);
        answer->setValue(math::Parameter("Answer", 0), math::Decimal(static_cast<int>(n + 1)));
        return answer;
    }

private:
    Log& log_;
};

// The builder captures the log by reference, so the log must outlive every solver built from it.
// All chains write to the same log, and the numbering of answers runs on from one chain to the
// next.
solver::StabilityProblemSolver::ChainBuilder fakeChain(Log& log)
{
    return [&log] {
        ++log.chains;
        return std::make_shared<FakeSOSSolver>(log);
    };
}

// The fake answers go unvalidated, keeping the outcome they come with.
class StabilityProblemSolverTest : public ::testing::Test {
protected:
    // As a fixture member it is constructed before the test body and destroyed after it, so it
    // spans every solve of the test.
    ConfigSetting<bool> unvalidated_{"SOSSolver", "ValidateSolution", false};
    Log log_;
};

// An optimizer that reports a change for a given number of refinements.
class ChangingOptimizer : public solver::StabilityOptimizer {
public:
    explicit ChangingOptimizer(unsigned changes) : changes_(changes) {}

    void preprocess(optimization::StabilityProblem&) override {}
    bool refine(optimization::StabilityProblem&, solver::StabilitySolution&) override
    {
        ++refinements;
        // The counter is raised first, so exactly the first changes_ calls return true. With 2,
        // calls one and two report a change and call three does not, which makes three passes.
        return refinements <= changes_;
    }
    void postprocess(solver::StabilitySolution&) override { ++postprocessed; }

    unsigned refinements = 0;
    unsigned postprocessed = 0;

private:
    unsigned changes_;
};

std::string answerOf(const solver::StabilitySolution& solution)
{
    return text(solution.value(math::Parameter("Answer", 0)));
}

TEST_F(StabilityProblemSolverTest, SolveWorksOnACopyAndReturnsAPolynomialPerTemplate)
{
    // One answer is enough for exactly one solve; a second one would raise.
    log_.answers = {solver::SolverResult::SOLVED};
    const ConfigSetting<bool> summary("StabilityProblemSolver", "Summary", true);
    const solver::StabilityProblemSolver solver(fakeChain(log_));
    const TwoModes modes;
    const std::string before = text(modes.problem);
    test_support::CapturedStreams streams;
    const auto solution = solver.solve(modes.problem);
    ASSERT_TRUE(solution);
    EXPECT_TRUE(solution->isGood());
    EXPECT_EQ(before, text(modes.problem));
    EXPECT_EQ(1u, log_.chains);
    ASSERT_EQ(1u, log_.systems.size());
    // A position of 0 means that the system starts with the lower bound of the first mode, with
    // Alpha left free.
    EXPECT_EQ(0u, log_.systems[0].find("+V_3*y^2+V_2*x^2+V_1*x*y-Alpha*y^2-Alpha*x^2"));
    // Beta = 1 fixes the scale.
    EXPECT_EQ(std::string::npos, log_.systems[0].find("Beta"));
    // The fake gives no V parameter a value, so the polynomials come out as zero, but there is
    // still an entry for each template.
    EXPECT_EQ(2u, solution->lf_functions().size());
    EXPECT_TRUE(solution->lf_function(modes.b).isZero());
    // The equality resolver writes the solution; then the summary.
    EXPECT_EQ(text(static_cast<const solver::SOSSolution&>(*solution)) + "\n"
                  + "[ II ] StabilityProblemSolver Result: Problem is solved. (unchecked)\n",
              streams.err());
    EXPECT_EQ("", streams.out());
}

TEST_F(StabilityProblemSolverTest, WithoutOptimizationNothingIsWritten)
{
    // An infeasible outcome comes back as a solution that is not good; it does not raise.
    log_.answers = {solver::SolverResult::INFEASIBLE};
    const ConfigSetting<bool> optimize("StabilityProblemSolver", "OptimizeProblem", false);
    const solver::StabilityProblemSolver solver(fakeChain(log_));
    test_support::CapturedStreams streams;
    // The temporary lives until the end of the full expression, so the problem stays valid
    // throughout the solve.
    const auto solution = solver.solve(TwoModes().problem);
    EXPECT_FALSE(solution->isGood());
    EXPECT_EQ("", streams.err());
}

TEST_F(StabilityProblemSolverTest, PassesRepeatWhileARefinementChangesTheProblemAtMostAHundredTimes)
{
    struct Case {
        std::string name;
        bool useFirstGood;
        unsigned changes;
        unsigned passes;
    };
    for (const Case& c : {Case{"a good first answer ends the solve", true, 1000, 1},
                          Case{"two changes", false, 2, 3},
                          Case{"endless changes", false, 1000, 100}}) {
        Log log;
        // Twice the limit of 100 passes, so a loop that runs on shows up as a wrong count and not
        // at once as a missing answer.
        log.answers.assign(200, solver::SolverResult::SOLVED);
        const ConfigSetting<bool> useFirstGood("StabilityProblemSolver", "UseFirstGood", c.useFirstGood);
        const auto first = std::make_shared<ChangingOptimizer>(c.changes);
        // This one never reports a change. A single changing optimizer must therefore be enough
        // for another pass, and a change by the first must not keep the second from being asked.
        const auto second = std::make_shared<ChangingOptimizer>(0);
        const solver::StabilityProblemSolver solver(fakeChain(log), {first, second});
        const auto solution = solver.solve(TwoModes().problem);
        EXPECT_EQ(1u, log.chains) << c.name;
        EXPECT_EQ(c.passes, log.systems.size()) << c.name;
        // Every optimizer is asked on every pass that is not ended by a good
        // answer, and the last pass's answer is returned.
        EXPECT_EQ(second->refinements, first->refinements) << c.name;
        EXPECT_EQ(std::to_string(c.passes), answerOf(*solution)) << c.name;
        // Postprocessing belongs to the whole solve and not to a pass: it happens once after 1, 3
        // or 100 passes alike.
        EXPECT_EQ(1u, first->postprocessed) << c.name;
        EXPECT_EQ(1u, second->postprocessed) << c.name;
    }
}

TEST_F(StabilityProblemSolverTest, MultiSolveCountsDirectionsUntilEnoughGoodSolutions)
{
    // One solve without a direction comes first, then two per direction, so three directions give
    // 1 + 2 * 3 = 7. The limit is looked at only after both solves of a direction: with 4, the 3
    // good solutions after the first direction are too few, and the second brings the count to 5.
    struct Case {
        std::string name;
        unsigned directions;
        double weight;
        int maxSolutions;
        solver::SolverResult answer;
        unsigned solves;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const solver::SolverResult solved = solver::SolverResult::SOLVED;
    const std::vector<Case> cases{
        {"no directions", 0, 1.0, -1, solved, 1},
        {"no direction weight", 3, nan, -1, solved, 1},
        {"an infinite direction weight", 3, inf, -1, solved, 1},
        {"no limit", 3, 1.0, -1, solved, 7},
        {"the default limit", 3, 1.0, 10, solved, 7},
        {"limit 0 still handles the first direction", 3, 1.0, 0, solved, 3},
        {"limit 3 is reached after the first direction", 3, 1.0, 3, solved, 3},
        {"limit 4 after the second", 3, 1.0, 4, solved, 5},
        {"bad solutions do not count", 3, 1.0, 1, solver::SolverResult::INFEASIBLE, 7},
    };
    for (const Case& c : cases) {
        Log log;
        log.answers.assign(10, c.answer);
        const ConfigSetting<double> weight("MultiSolver", "DirectionWeight", c.weight);
        const ConfigSetting<int> limit("MultiSolver", "MaxSolutions", c.maxSolutions);
        const ConfigSetting<bool> optimize("StabilityProblemSolver", "OptimizeProblem", false);
        const solver::StabilityProblemSolver solver(fakeChain(log));
        const TwoModes modes;
        std::set<math::Parameter> parameters;
        modes.problem.parameters(parameters);
        std::set<math::Parameter> directions;
        for (const math::Parameter& p : parameters) {
            // Takes the first template coefficients in set order; the prefix test keeps other
            // parameters from becoming directions.
            if (directions.size() < c.directions && p.name().rfind("V_", 0) == 0) {
                directions.insert(p);
            }
        }
        solver::StabilityProblemSolver::Solutions out;
        solver.multiSolve(modes.problem, directions, out);
        EXPECT_EQ(c.solves, log.systems.size()) << c.name;
        // Unlike the passes of one solve, every solve of multiSolve builds its own chain.
        EXPECT_EQ(c.solves, log.chains) << c.name;
        EXPECT_EQ(c.solves, out.size()) << c.name;
    }
}

TEST_F(StabilityProblemSolverTest, MultiSolveBoundsAndWeighsEachDirectionAndRestoresItsWeight)
{
    log_.answers.assign(3, solver::SolverResult::SOLVED);
    const ConfigSetting<double> weight("MultiSolver", "DirectionWeight", -2.0);
    // The negative bounds take effect by their magnitude: the systems below show 5 for Beta and 2
    // for V_1.
    const ConfigSetting<double> betaBound("MultiSolver", "BetaBound", -5.0);
    const ConfigSetting<double> directionBound("MultiSolver", "DirectionBound", -2.0);
    const ConfigSetting<double> betaWeight("MultiSolver", "OverwriteBetaWeight", 1.0);
    const ConfigSetting<bool> optimize("StabilityProblemSolver", "OptimizeProblem", false);
    const solver::StabilityProblemSolver solver(fakeChain(log_));
    const TwoModes modes;
    std::set<math::Parameter> parameters;
    modes.problem.parameters(parameters);
    // Looked up in the problem's own set and not made afresh, since its weight is read again after
    // the solves.
    const math::Parameter v1 = *parameters.find(math::Parameter("V_1", 0));
    solver::StabilityProblemSolver::Solutions out;
    solver.multiSolve(modes.problem, {v1}, out);

    ASSERT_EQ(3u, out.size());
    // The solve without a direction comes first, then V_1 with weight -2, then V_1 with weight +2.
    EXPECT_EQ(std::string::npos, text(out[0].second).find("V_1"));
    EXPECT_NE(std::string::npos, text(out[1].second).find("-2*V_1"));
    EXPECT_NE(std::string::npos, text(out[2].second).find("+2*V_1"));
    // The first solve gets no bounds, and its Beta is gone because it is fixed to 1.
    EXPECT_EQ(std::string::npos, log_.systems[0].find("+5 >= 0"));
    EXPECT_EQ(std::string::npos, log_.systems[0].find("Beta"));
    for (const std::string& system : {log_.systems[1], log_.systems[2]}) {
        // The bound sets the scale: Beta stays free.
        EXPECT_NE(std::string::npos, system.find("-Beta+5 >= 0\n")) << system;
        // Together the two lines keep V_1 between -2 and 2, so a solve that pushes it either way
        // cannot run off without end.
        EXPECT_NE(std::string::npos, system.find("-V_1+2 >= 0\n")) << system;
        EXPECT_NE(std::string::npos, system.find("+V_1+2 >= 0\n")) << system;
    }
    EXPECT_EQ(0.0, v1.weight());
    EXPECT_EQ(1.0, modes.problem.beta().weight());
    // One bound and one flow constraint for each of the two modes plus the jump make five; the
    // added bounds must not reach the caller's problem.
    EXPECT_EQ(5u, modes.problem.constraints().size());
}

TEST_F(StabilityProblemSolverTest, ADirectionGetsItsWeightBackWhenItsSolveFails)
{
    // The answer serves the solve without a direction, so the first solve for V_2 is the one that
    // raises.
    log_.answers = {solver::SolverResult::SOLVED};
    const ConfigSetting<double> weight("MultiSolver", "DirectionWeight", 3.0);
    const solver::StabilityProblemSolver solver(fakeChain(log_));
    const TwoModes modes;
    std::set<math::Parameter> parameters;
    modes.problem.parameters(parameters);
    const math::Parameter v2 = *parameters.find(math::Parameter("V_2", 0));
    // Differs from both 0 and the direction weight 3, so restoring the old weight cannot be
    // confused with clearing it or leaving it.
    v2.weight(0.25);
    solver::StabilityProblemSolver::Solutions out;
    test_support::CapturedStreams streams;
    EXPECT_THROW(solver.multiSolve(modes.problem, {v2}, out), solver::SolverException);
    EXPECT_EQ(0.25, v2.weight());
    // The solution found before the failure stays in the caller's list.
    EXPECT_EQ(1u, out.size());
}

} // namespace
