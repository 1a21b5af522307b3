#include "solver/sos/sos_solver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "solver/base/solver_exception.h"
#include "solver/solver_factory.h"
#include "solver_test_helpers.h"
#include "sos_test_helpers.h"
#include "support/captured_streams.h"
#include "support/error_message.h"

namespace {

using namespace sos_test;
using solver::SolutionStatus;
using solver::SolverResult;
using solver::SOSSolution;
using solver_test::ConfigSetting;
using test_support::messageOf;

const Parameter a("a", Parameter::NONE);
const Parameter alpha("Alpha", Parameter::STRICTLY_POSITIVE);

// An engine that answers from a script (the last answer repeats) and keeps
// the systems it was given.
class ScriptedSolver : public solver::SOSSolver {
public:
    explicit ScriptedSolver(std::vector<std::shared_ptr<SOSSolution>> script)
        : SOSSolver(solver::SolverFactory::sosValidators()), script_(std::move(script))
    {
    }

    std::shared_ptr<SOSSolution> runSolver(const System& system) const override
    {
        seen.push_back(system);
        const auto& next = script_[std::min(seen.size(), script_.size()) - 1];
        return next ? std::make_shared<SOSSolution>(*next) : nullptr;
    }

    mutable std::vector<System> seen;

private:
    std::vector<std::shared_ptr<SOSSolution>> script_;
};

std::shared_ptr<SOSSolution> answer(const Decimal& aValue, const Decimal& alphaValue,
                                    SolverResult result = SolverResult::SOLVED)
{
    auto s = std::make_shared<SOSSolution>(result);
    s->setValue(a, aValue);
    s->setValue(alpha, alphaValue);
    return s;
}

// x^2 + a - Alpha >= 0: holds for every x exactly when a >= Alpha.
System system()
{
    System s;
    s.addConstraint(constraint(plain(pow(sx(), 2)) + times(num(1), a) - times(num(1), alpha)));
    return s;
}

struct Outcome {
    std::shared_ptr<SOSSolution> result;
    std::size_t solves;
    std::string err;
};

Outcome solve(std::vector<std::shared_ptr<SOSSolution>> script)
{
    const System input = system();
    const auto engine = std::make_shared<ScriptedSolver>(script);
    test_support::CapturedStreams streams;
    Outcome outcome{engine->solve(input), engine->seen.size(), streams.err()};
    EXPECT_EQ(input.constraints().size(), 1u);
    EXPECT_EQ(input.constraints()[0], system().constraints()[0]);
    return outcome;
}

TEST(SOSSolver, WithTheDefaultsOneCleanAnswerIsAcceptedAtOnce)
{
    const Outcome o = solve({answer(2, 1)});
    EXPECT_EQ(o.solves, 1u);
    EXPECT_EQ(o.result->status(), SolutionStatus::ACCEPTED);
    EXPECT_EQ(o.result->value(a), Decimal(2));
    EXPECT_EQ(o.err, "[ II ] Found 0 issues in SOSSolution.\n");
}

TEST(SOSSolver, WithoutValidationTheAnswerKeepsItsStatus)
{
    ConfigSetting<bool> off("SOSSolver", "ValidateSolution", false);
    const Outcome o = solve({answer(-5, -1)});
    EXPECT_EQ(o.result->status(), SolutionStatus::UNCHECKED);
    EXPECT_EQ(o.err, "");
}

// A validated answer is an exact proof: the parameter signs and the exact
// check always run, and a constraint holds by an exact certificate or, where
// Z3 is enabled, by Z3; without either it is a finding.
TEST(SOSSolver, StatusRulesWithEachValidatorSwitchedOff)
{
    struct Case {
        bool parameterValidator;
        bool z3Validator;
        SolverResult result;
        bool rejectedBelow;
        bool certified;
        double a;
        double alpha;
        SolutionStatus status;
        const char* found;
    };
    const SolverResult SOLVED = SolverResult::SOLVED;
    const SolverResult INFEASIBLE = SolverResult::INFEASIBLE;
    const SolutionStatus ACCEPTED = SolutionStatus::ACCEPTED;
    const SolutionStatus REJECTED = SolutionStatus::REJECTED;
    const Case cases[] = {
        {true, true, SOLVED, false, false, 2, 1, ACCEPTED, "0"},
        {true, true, INFEASIBLE, true, false, 2, 1, ACCEPTED, "0"},
        {true, true, SOLVED, false, false, -5, 1, REJECTED, "1"},
        {true, true, SOLVED, false, false, 2, -1, REJECTED, "1"},
        {false, true, SOLVED, false, false, 2, -1, REJECTED, "1"},
        {true, false, SOLVED, false, false, 2, 1, REJECTED, "1"},
        {false, false, SOLVED, false, false, 2, 1, REJECTED, "1"},
        {true, false, SOLVED, false, true, 2, 1, ACCEPTED, "0"},
        {false, false, INFEASIBLE, true, true, 2, 1, ACCEPTED, "0"},
        {true, false, SOLVED, false, true, 2, -1, REJECTED, "1"},
        {false, false, SOLVED, false, false, -5, -1, REJECTED, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameters " << c.parameterValidator << ", z3 " << c.z3Validator
                                        << ", result " << c.result << ", certified " << c.certified << ", a " << c.a
                                        << ", alpha " << c.alpha);
        ConfigSetting<bool> parameters("SOSSolver", "EnableParameterValidator", c.parameterValidator);
        ConfigSetting<bool> z3("SOSSolver", "EnableZ3Validator", c.z3Validator);
        const auto given = answer(c.a, c.alpha, c.result);
        if (c.rejectedBelow) {
            given->setInvalid();
        }
        if (c.certified) {
            given->certify(system().constraints()[0]);
        }
        const Outcome o = solve({given});
        EXPECT_EQ(o.result->status(), c.status);
        EXPECT_EQ(o.err, std::string("[ II ] Found ") + c.found + " issues in SOSSolution.\n");
    }
}

// Once the signs reject an answer, no SMT check is spent on it: a
// constraint that only Z3 can refute (y - 1 >= 0 where 3 y - 1 == 0, false
// only at y = 1/3, which the search for points does not reach) is asked
// about only while nothing else rejects the answer.
TEST(SOSSolver, AnAnswerTheSignsRejectAsksZ3Nothing)
{
    ConfigSetting<bool> report("Z3Validator", "ReportIssues", true);
    System withOpenConstraint = system();
    withOpenConstraint.addConstraint(
        constraint(plain(pow(sy(), 1) - num(1)), {Premise(pow(sy(), 1, Decimal(3)) - num(1), RelationType::EQ)}));
    for (const int alphaValue : {1, -1}) {
        SCOPED_TRACE(alphaValue);
        const auto engine = std::make_shared<ScriptedSolver>(std::vector<std::shared_ptr<SOSSolution>>{
            answer(2, alphaValue)});
        test_support::CapturedStreams streams;
        EXPECT_EQ(engine->solve(withOpenConstraint)->status(), SolutionStatus::REJECTED);
        const bool asked = streams.err().find("[ II ] Z3Validator: found violated constraint") != std::string::npos;
        EXPECT_EQ(asked, alphaValue > 0);
    }
}

TEST(SOSSolver, ANullAnswerIsAnError)
{
    const auto engine = std::make_shared<ScriptedSolver>(std::vector<std::shared_ptr<SOSSolution>>{nullptr});
    EXPECT_EQ(messageOf<solver::SolverException>([&] { engine->solve(system()); }), "Solver returned nullpointer");
}

// The first answer (a = -5) fails at some x; the deduced constraint on a
// reaches the engine, whose second answer is clean.
TEST(SOSSolver, DeducedConstraintsAreSolvedAgain)
{
    ConfigSetting<bool> deduce("SOSSolver", "DeduceExtraConstraints", true);
    const auto engine =
        std::make_shared<ScriptedSolver>(std::vector<std::shared_ptr<SOSSolution>>{answer(-5, 1), answer(20, 1)});
    test_support::CapturedStreams streams;
    const auto result = engine->solve(system());
    ASSERT_EQ(engine->seen.size(), 2u);
    EXPECT_EQ(engine->seen[0].constraints().size(), 1u);
    ASSERT_EQ(engine->seen[1].constraints().size(), 2u);
    EXPECT_TRUE(engine->seen[1].constraints()[1].expression().noSymbol());
    EXPECT_EQ(result->status(), SolutionStatus::ACCEPTED);
    EXPECT_EQ(result->value(a), Decimal(20));
    EXPECT_EQ(streams.err(), "[ II ] Found 1 issues in SOSSolution.\n"
                             "More constraints: 1 diff: 1\n"
                             "[ II ] Found 0 issues in SOSSolution.\n");
}

// Answers that stay bad: the deducer's limit ends the loop, and the first
// answer is the result.
TEST(SOSSolver, TheDeductionLimitEndsTheLoop)
{
    ConfigSetting<bool> deduce("SOSSolver", "DeduceExtraConstraints", true);
    ConfigSetting<int> limit("SOSConstraintDeduction", "MaxExtraConstraints", 0);
    const Outcome o = solve({answer(-5, 1), answer(-6, 1)});
    EXPECT_EQ(o.solves, 2u);
    EXPECT_EQ(o.result->status(), SolutionStatus::REJECTED);
    EXPECT_EQ(o.result->value(a), Decimal(-5));
}

// With use-first-good off a good answer ends the loop only because nothing
// is left to deduce.
TEST(SOSSolver, AGoodAnswerLeavesNothingToDeduce)
{
    ConfigSetting<bool> deduce("SOSSolver", "DeduceExtraConstraints", true);
    ConfigSetting<bool> first("SOSSolver", "UseFirstGood", false);
    const Outcome o = solve({answer(2, 1)});
    EXPECT_EQ(o.solves, 1u);
    EXPECT_EQ(o.result->status(), SolutionStatus::ACCEPTED);
    EXPECT_EQ(o.err, "[ II ] Found 0 issues in SOSSolution.\nMore constraints: 0 diff: 0\n");
}

TEST(SOSSolver, TheSummaryNamesTheResult)
{
    ConfigSetting<bool> summary("SOSSolver", "Summary", true);
    ConfigSetting<bool> off("SOSSolver", "ValidateSolution", false);
    EXPECT_EQ(solve({answer(2, 1)}).err, "[ II ] SOSSolver Result: Problem is solved. (unchecked)\n");
}

} // namespace
