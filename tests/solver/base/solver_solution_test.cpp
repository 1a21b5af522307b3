/*
 * Checks the status values that solvers and validators report: their texts, the judgement drawn
 * from a result together with its validation status, and the exception that carries a call stack.
 * A solution starts unchecked, is then marked valid or invalid, and can be overwritten from
 * another one by update(). The tests work on thin derived types and compare what the accessors and
 * the streamed text say after each step.
 */
#include "solver/base/counter_example.h"
#include "solver/base/solver_exception.h"
#include "solver/base/solver_solution.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "solver_test_helpers.h"
#include "support/call_stack.h"
#include "support/error_message.h"

namespace {

using solver::SATResult;
using solver::SolutionStatus;
using solver::SolverResult;
using solver_test::text;

// Adds nothing to the base but its inherited constructors, so that a test can make a solution from
// a result alone.
struct Solution : solver::SolverSolution {
    using solver::SolverSolution::SolverSolution;
};

struct Finding : solver::CounterExample {
    using solver::CounterExample::CounterExample;
};

TEST(SolverResultTest, TextsAndValuesOutsideTheTables)
{
    EXPECT_EQ("No result yet.", text(SolverResult::NO_RESULT));
    EXPECT_EQ("Problem is solved.", text(SolverResult::SOLVED));
    EXPECT_EQ("Quality of solution is unknown.", text(SolverResult::UNKNOWN));
    EXPECT_EQ("Problem is infeasibile.", text(SolverResult::INFEASIBLE));
    EXPECT_EQ("Solving failed.", text(SolverResult::FAILED));
    EXPECT_EQ("unchecked", text(SolutionStatus::UNCHECKED));
    EXPECT_EQ("rejected", text(SolutionStatus::REJECTED));
    EXPECT_EQ("accepted", text(SolutionStatus::ACCEPTED));
    EXPECT_EQ("The formula is satisfiable.", text(SATResult::SAT));
    EXPECT_EQ("The formula might be satisfiable.", text(SATResult::MAYBE_SAT));
    EXPECT_EQ("The formula is not satisfiable.", text(SATResult::UNSAT));

    using test_support::messageOf;
    // The casts yield values that name no enumerator; the text lookup must throw for them, below
    // the range (-1) as well as above it.
    EXPECT_EQ("unhandled case", messageOf<utils::InternalError>([] { text(static_cast<SolverResult>(5)); }));
    EXPECT_EQ("unhandled case", messageOf<utils::InternalError>([] { text(static_cast<SolutionStatus>(3)); }));
    EXPECT_EQ("unhandled case", messageOf<utils::InternalError>([] { text(static_cast<SATResult>(-1)); }));
}

// Good and bad are not opposites. Bad means not accepted; good means accepted, or solved and not
// yet checked. A solved, unchecked solution is therefore both, and an accepted one is good even
// when its result is UNKNOWN or INFEASIBLE.
TEST(SolverSolutionTest, GoodnessByResultAndStatus)
{
    // (result, status, isGood, isBad)
    const std::vector<std::tuple<SolverResult, SolutionStatus, bool, bool> > cases = {
        {SolverResult::SOLVED, SolutionStatus::UNCHECKED, true, true},
        {SolverResult::UNKNOWN, SolutionStatus::UNCHECKED, false, true},
        {SolverResult::INFEASIBLE, SolutionStatus::UNCHECKED, false, true},
        {SolverResult::FAILED, SolutionStatus::UNCHECKED, false, true},
        {SolverResult::NO_RESULT, SolutionStatus::UNCHECKED, false, true},
        {SolverResult::SOLVED, SolutionStatus::REJECTED, false, true},
        {SolverResult::UNKNOWN, SolutionStatus::ACCEPTED, true, false},
        {SolverResult::INFEASIBLE, SolutionStatus::ACCEPTED, true, false},
    };
    for (const auto& [result, status, good, bad] : cases) {
        Solution s(result);
        EXPECT_EQ(SolutionStatus::UNCHECKED, s.status());
        // Rows with UNCHECKED call neither setter, so they test the status a new solution starts
        // with.
        if (status == SolutionStatus::ACCEPTED) {
            s.setValid();
        } else if (status == SolutionStatus::REJECTED) {
            s.setInvalid();
        }
        EXPECT_EQ(status, s.status());
        EXPECT_EQ(good, s.isGood()) << text(s);
        EXPECT_EQ(bad, s.isBad()) << text(s);
    }

    const Solution failed(SolverResult::FAILED);
    EXPECT_TRUE(failed.isFailed());
    EXPECT_FALSE(failed.isSolved() || failed.isUnknown() || failed.isInfeasible());
    EXPECT_TRUE(Solution(SolverResult::INFEASIBLE).isInfeasible());
    EXPECT_TRUE(Solution(SolverResult::UNKNOWN).isUnknown());
}

TEST(SolverSolutionTest, CopiesAndUpdatesKeepTheirOwnStatus)
{
    Solution a(SolverResult::SOLVED);
    const Solution copy(a);
    a.setInvalid();
    // The copy was taken before the rejection and must not follow it.
    EXPECT_EQ(SolutionStatus::UNCHECKED, copy.status());

    Solution b(SolverResult::INFEASIBLE);
    b.setValid();
    a.update(b);
    // update() takes over result and status together: the rejected SOLVED becomes an accepted
    // INFEASIBLE.
    EXPECT_EQ(SolverResult::INFEASIBLE, a.result());
    EXPECT_EQ(SolutionStatus::ACCEPTED, a.status());
    a.setInvalid();
    // Rejecting the updated solution must leave the source of the update accepted, so the two
    // share no status.
    EXPECT_EQ(SolutionStatus::ACCEPTED, b.status());
    EXPECT_EQ("Problem is infeasibile. (rejected)", text(a));
    EXPECT_EQ("Problem is solved. (unchecked)", text(Solution(SolverResult::SOLVED)));
}

TEST(CounterExampleTest, TextsAccessorsAndUpdate)
{
    Finding sat("V", SATResult::SAT);
    EXPECT_EQ("V", sat.validatorName());
    EXPECT_TRUE(sat.isSat());
    EXPECT_EQ("Found a counterexample.", text(sat));
    // An undecided search only "found" none, while UNSAT below states that there is none; the
    // wording keeps a failed search apart from a proof.
    EXPECT_EQ("Found no counterexample.", text(Finding("V", SATResult::MAYBE_SAT)));
    const Finding unsat("W", SATResult::UNSAT);
    EXPECT_EQ("There is no counterexample.", text(unsat));
    // The update replaces the validator's name along with the result, so V turns into W.
    sat.update(unsat);
    EXPECT_TRUE(sat.isUnsat());
    EXPECT_EQ("W", sat.validatorName());
    EXPECT_EQ("unhandled case in switch", test_support::messageOf<utils::InternalError>([] {
                  text(Finding("V", static_cast<SATResult>(7)));
              }));
}

} // namespace

// External linkage: the call-stack text names only exported symbols.
namespace solver_solution_test {
// Kept out of line so that the function has a stack frame of its own; inlined, the throw would
// belong to the test's body and the name looked for below would be missing.
__attribute__((noinline)) void raiseSolverError()
{
    throw solver::SolverException("broken");
}
} // namespace solver_solution_test

namespace {

TEST(SolverExceptionTest, MessageAndCallStackStartAtTheThrower)
{
    try {
        solver_solution_test::raiseSolverError();
        // Reached only if the call returns normally.
        FAIL() << "no exception";
    } catch (const utils::Exception& e) {
        EXPECT_STREQ("broken", e.what());
        // The name must be in the first frame, so no frame of the exception's own construction may
        // come before it. It is searched for, not compared, because a frame's text can hold more
        // than the bare name.
        EXPECT_NE(std::string::npos, test_support::firstFrame(e.where()).find("raiseSolverError"))
            << e.where();
    }
}

} // namespace
