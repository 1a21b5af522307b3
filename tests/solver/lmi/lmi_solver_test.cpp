// The LMI solve loop over a scripted backend, scripted optimizers and a
// sign validator, so that each rule of the loop shows on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "optimization/lmi_problem.h"
#include "solver/validation/lmi_eigenvalue_validator.h"
#include "solver/lmi/lmi_solver.h"
#include "solver/lmi/lmi_zero_detector.h"
#include "solver/base/solver_exception.h"
#include "solver/solver_factory.h"
#include "solver_test_helpers.h"

using math::Parameter;
using optimization::ConstraintNecessity;
using optimization::LMIConstraint;
using optimization::LMIProblem;
using solver::LMISolution;
using solver::SolverResult;
using solver_test::ConfigSetting;
using solver_test::matrix;

namespace {

typedef LMIConstraint::Term Term;
typedef std::shared_ptr<LMISolution> Solution;

const Parameter p("p", Parameter::NONE, 0.0);

// p >= 0 as a 1 x 1 LMI.
LMIProblem signProblem()
{
    LMIConstraint c(1, ConstraintNecessity::HARD);
    c.addTerm(Term(p, matrix({{1}})));
    LMIProblem problem;
    problem.addConstraint(c);
    return problem;
}

Solution answer(SolverResult result, double value, double objective = 0.0)
{
    auto s = std::make_shared<LMISolution>(result, objective, objective);
    s->setValue(p, matrix({{math::Decimal(value)}}));
    return s;
}

// Finds every constraint in which p is negative; proposes `proposal` for p.
class SignValidator : public solver::LMIValidator {
public:
    explicit SignValidator(double proposal) : proposal_(proposal) {}
    const std::string& name() const override
    {
        static const std::string text("Sign");
        return text;
    }
    void validate(const LMIProblem& problem, const LMIConstraint& constraint, const LMISolution& solution,
                  CounterExamples& out) const override
    {
        if (solution.value(p).toScalar() < math::Decimal(0)) {
            out.push_back(std::make_shared<solver::LMICounterExample>(shared_from_this(), solver::SATResult::SAT,
                                                                      problem, constraint));
        }
    }
    bool resolve(const solver::LMICounterExample&, const LMISolution&, Replacements& replacements) const override
    {
        ++resolved;
        replacements[p] = matrix({{math::Decimal(proposal_)}});
        return true;
    }
    mutable int resolved = 0;

private:
    double proposal_;
};

// Records its calls; refine reports the scripted answers in turn (false
// once they run out) and removes the last constraint whenever it reports a
// change, unless told to change nothing.
class ScriptedOptimizer : public solver::LMIOptimizer {
public:
    void preprocess(LMIProblem& problem) override
    {
        calls += "pre ";
        problem.addConstraint(LMIConstraint(3, ConstraintNecessity::SOFT));
    }
    bool refine(LMIProblem& problem, LMISolution&, bool aggressive) override
    {
        calls += aggressive ? "refine! " : "refine ";
        if (answers.empty()) {
            return false;
        }
        const bool changed = answers.front();
        answers.erase(answers.begin());
        if (changed && shrink) {
            LMIProblem smaller;
            for (std::size_t i = 0; i + 1 < problem.constraints().size(); ++i) {
                smaller.addConstraint(problem.constraints()[i]);
            }
            problem = smaller;
        }
        return changed;
    }
    void takeAllAtOnce() override { calls += "all "; }
    void postprocess(LMISolution& solution) override
    {
        calls += "post ";
        solution.setValue(Parameter("fixed", Parameter::NONE, 0.0), matrix({{7}}));
    }
    std::vector<bool> answers;
    bool shrink = true;
    std::string calls;
};

// Returns the scripted solutions in turn (the last one again when they run
// out) and counts its runs.
class ScriptedSolver : public solver::LMISolver {
public:
    ScriptedSolver(std::vector<Solution> script, std::vector<std::shared_ptr<solver::LMIOptimizer>> optimizers,
                   std::vector<std::shared_ptr<solver::LMIValidator>> validators)
        : LMISolver(std::move(optimizers), std::move(validators)), script_(std::move(script))
    {
    }
    const std::string& getName() const override
    {
        static const std::string name("scripted");
        return name;
    }
    Solution runSolver(const LMIProblem&) const override
    {
        const Solution next = script_[std::min<std::size_t>(runs, script_.size() - 1)];
        ++runs;
        return next ? std::make_shared<LMISolution>(*next) : nullptr;
    }
    mutable std::size_t runs = 0;

private:
    std::vector<Solution> script_;
};

double scalar(const LMISolution& s, const Parameter& q)
{
    return s.value(q).toScalar().toDouble();
}

} // namespace

TEST(LMISolver, WithoutValidatorsASolvedFirstAnswerIsTakenAsItIs)
{
    auto optimizer = std::make_shared<ScriptedOptimizer>();
    optimizer->answers = {true};
    ScriptedSolver solver({answer(SolverResult::SOLVED, 2.0)}, {optimizer}, {});
    const Solution s = solver.solve(signProblem());
    EXPECT_EQ(solver.runs, 1u);
    EXPECT_TRUE(s->isGood());
    EXPECT_EQ(s->status(), solver::SolutionStatus::UNCHECKED);
    EXPECT_EQ(optimizer->calls, "pre post ");
    EXPECT_EQ(scalar(*s, Parameter("fixed", 0)), 7.0); // postprocess reaches the answer
}

TEST(LMISolver, WithoutFirstGoodTheLatestGoodAnswerWinsNotTheBestObjective)
{
    ConfigSetting<bool> firstGood("LMISolver", "UseFirstGood", false);
    auto optimizer = std::make_shared<ScriptedOptimizer>();
    optimizer->answers = {true, false, false};
    ScriptedSolver solver({answer(SolverResult::SOLVED, 1.0, -10.0), answer(SolverResult::SOLVED, 3.0, 5.0)},
                          {optimizer}, {std::make_shared<SignValidator>(0.0)});
    const LMIProblem problem = signProblem();
    const Solution s = solver.solve(problem);
    EXPECT_EQ(solver.runs, 2u);
    EXPECT_EQ(scalar(*s, p), 3.0);
    EXPECT_EQ(s->status(), solver::SolutionStatus::ACCEPTED);
    // Gentle pass, then the aggressive one, before the second run's refine.
    EXPECT_EQ(optimizer->calls, "pre refine refine refine! post ");
    EXPECT_EQ(problem.constraints().size(), 1u); // the caller's problem is untouched
}

// q = 1.5e-6 passes q - 1.2e-6 >= 0; the aggressive refinement then fixes
// the near-zero q to 0, and the next answer is bad. The first answer stays
// the best, but postprocessing writes q = 0 into it: it must not stay
// accepted with a value that fails the problem.
TEST(LMISolver, AnEarlierGoodAnswerIsValidatedAgainWithTheValuesFixedAfterIt)
{
    ConfigSetting<bool> firstGood("LMISolver", "UseFirstGood", false);
    const Parameter q("q", Parameter::NONE, 0.0);
    LMIProblem problem;
    problem.addConstraint(solver_test::lmi(1, {Term(q, matrix({{1}})), Term(matrix({{math::Decimal(-1.2e-6)}}))}));
    auto first = std::make_shared<LMISolution>(SolverResult::SOLVED, 0.0, 0.0);
    first->setValue(q, matrix({{math::Decimal(1.5e-6)}}));
    ScriptedSolver solver({first, std::make_shared<LMISolution>(SolverResult::UNKNOWN, 0.0, 0.0)},
                          {std::make_shared<solver::LMIZeroDetector>()},
                          {std::make_shared<solver::LMIEigenvalueValidator>(solver::SolverFactory::newEigenvalueSolver())});
    testing::internal::CaptureStderr();
    const Solution s = solver.solve(problem);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(solver.runs, 2u);
    EXPECT_EQ(s->value(q), matrix({{0}}));
    EXPECT_EQ(s->status(), solver::SolutionStatus::REJECTED);
}

TEST(LMISolver, ABadFirstAnswerThatIsNeverImprovedIsStillReturned)
{
    ConfigSetting<int> noRounding("LMISolver", "MaxRoundsOfRounding", 0);
    auto validator = std::make_shared<SignValidator>(5.0);
    ScriptedSolver solver({answer(SolverResult::SOLVED, -1.0)}, {}, {validator});
    const Solution s = solver.solve(signProblem());
    EXPECT_EQ(solver.runs, 1u);
    EXPECT_EQ(validator->resolved, 0);
    EXPECT_EQ(s->status(), solver::SolutionStatus::REJECTED);
    EXPECT_EQ(scalar(*s, p), -1.0);
}

// Refinement switched off, or an answer that no refinement may improve on
// (the SDP solver's kernel form above the image form's limit): one run.
TEST(LMISolver, WithoutRefinementOneBackendRun)
{
    struct Case {
        bool refineProblem;
        bool refinableAnswer;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        ConfigSetting<bool> refine("LMISolver", "RefineProblem", c.refineProblem);
        auto optimizer = std::make_shared<ScriptedOptimizer>();
        optimizer->answers = {true, true};
        const Solution unsolved = answer(SolverResult::UNKNOWN, -1.0);
        if (!c.refinableAnswer) {
            unsolved->setNotRefinable();
        }
        ScriptedSolver solver({unsolved}, {optimizer}, {std::make_shared<SignValidator>(-2.0)});
        solver.solve(signProblem());
        EXPECT_EQ(solver.runs, 1u) << c.refineProblem;
        EXPECT_EQ(optimizer->calls, "pre post ") << c.refineProblem;
    }
}

// The optimum tells whether any answer can have the signs: where every
// weighted parameter must be strictly positive and is pushed up by its
// weight, a weighted sum of zero or more at the optimum leaves one of them
// at zero or below in every answer of the problem and of any restriction.
TEST(LMISolver, AnOptimumRulesOutTheSignsOnlyWhereItBoundsThemAll)
{
    const double NOT_OPTIMAL = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        SolverResult result;
        double margin;  // the library's accuracy, NaN where it reports no optimum
        double bound;   // the lower of its two objectives
        int gType;
        double gWeight;
        double g;
        double hWeight;  // h is strictly positive; 0: no weight
        double h;
        bool rulesOut;
    };
    const int STRICT = Parameter::STRICTLY_POSITIVE;
    const SolverResult SOLVED = SolverResult::SOLVED;
    const Case cases[] = {
        {"maximal rate below zero", SOLVED, 1e-8, 1e-6, STRICT, -1, -1e-8, 0, 0, true},
        {"maximal rate zero", SOLVED, 1e-8, 1e-6, STRICT, -1, 0, 0, 0, true},
        {"maximal rate above zero", SOLVED, 1e-8, 1e-6, STRICT, -1, 1e-8, 0, 0, false},
        {"bound of zero", SOLVED, 1e-8, 0, STRICT, -1, 0, 0, 0, true},
        {"bound below zero within the library's margin", SOLVED, 1e-8, -5e-9, STRICT, -1, -1e-8, 0, 0, true},
        {"bound below zero beyond the margin: a rate is possible", SOLVED, 1e-8, -2e-8, STRICT, -1, -1e-8, 0, 0,
         false},
        {"bound not a number", SOLVED, 1e-8, NOT_OPTIMAL, STRICT, -1, -1e-8, 0, 0, false},
        {"not reported optimal", SOLVED, NOT_OPTIMAL, 1e-6, STRICT, -1, -1, 0, 0, false},
        {"not solved", SolverResult::UNKNOWN, 1e-8, 1e-6, STRICT, -1, -1, 0, 0, false},
        {"zero allowed, which noise may round to", SOLVED, 1e-8, 1e-6, Parameter::POSITIVE, -1, -1, 0, 0, false},
        {"free sign", SOLVED, 1e-8, 1e-6, Parameter::NONE, -1, -1, 0, 0, false},
        {"pushed down, not up", SOLVED, 1e-8, 1e-6, STRICT, 1, -1, 0, 0, false},
        {"another weighted one makes up for it", SOLVED, 1e-8, 1e-6, STRICT, -1, -1, -1, 2, false},
        {"the other one does not", SOLVED, 1e-8, 1e-6, STRICT, -1, -1, -1, 0.5, true},
        {"the other one is not bounded", SOLVED, 1e-8, 1e-6, STRICT, -1, -1, 1, -5, false},
        {"no weight at all", SOLVED, 1e-8, 1e-6, STRICT, 0, -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Parameter g("g", c.gType, c.gWeight);
        const Parameter h("h", Parameter::STRICTLY_POSITIVE, c.hWeight);
        LMIConstraint constraint(1, ConstraintNecessity::HARD);
        constraint.addTerm(Term(g, matrix({{1}})));
        constraint.addTerm(Term(h, matrix({{1}})));
        LMIProblem problem;
        problem.addConstraint(constraint);
        // Which of the library's objectives is the bound depends on the
        // library: the lower one counts.
        for (const bool primalBounds : {true, false}) {
            LMISolution optimum(c.result, primalBounds ? c.bound : 1.0, primalBounds ? 1.0 : c.bound);
            if (!std::isnan(c.margin)) {
                optimum.setOptimal(c.margin);
            }
            optimum.setValue(g, matrix({{math::Decimal(c.g)}}));
            optimum.setValue(h, matrix({{math::Decimal(c.h)}}));
            EXPECT_EQ(solver::optimumRulesOutSigns(problem, optimum), c.rulesOut);
        }
    }
}

// An answer whose optimum rules out the signs is not refined: no
// restriction of the problem can do better than its optimum. Only an
// optimum of the problem as given says so of that problem to the callers
// (the central re-solve of the rounding, which solves it whole).
TEST(LMISolver, AnOptimumThatRulesOutTheSignsEndsTheLoop)
{
    const Parameter gamma("Gamma", Parameter::STRICTLY_POSITIVE, -1.0);
    const auto answerWithRate = [&gamma](double rate, bool optimal) {
        const Solution s = answer(SolverResult::SOLVED, -1.0, 1e-6);
        if (optimal) {
            s->setOptimal(1e-8);
        }
        s->setValue(gamma, matrix({{math::Decimal(rate)}}));
        return s;
    };
    typedef solver::LMISolver::SignRule SignRule;
    struct Case {
        const char* what;
        std::vector<Solution> script;
        SignRule rule;
        std::size_t runs;  // 0: more than one
        bool givenRuledOut;
    };
    const Case cases[] = {
        {"the first optimum has no rate", {answerWithRate(-1e-8, true)}, SignRule::ON, 1, true},
        {"the caller accepts more than the LMIs", {answerWithRate(-1e-8, true)}, SignRule::OFF, 0, false},
        {"the first optimum has a rate", {answerWithRate(1e-8, true)}, SignRule::ON, 0, false},
        {"a first answer short of the optimum", {answerWithRate(-1e-8, false)}, SignRule::ON, 0, false},
        {"the optimum of a refined problem has no rate",
         {answerWithRate(-1e-8, false), answerWithRate(-1e-8, true)}, SignRule::ON, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LMIProblem problem = signProblem();
        LMIConstraint decrease(1, ConstraintNecessity::HARD);
        decrease.addTerm(Term(gamma, matrix({{1}})));
        problem.addConstraint(decrease);
        auto optimizer = std::make_shared<ScriptedOptimizer>();
        optimizer->answers = {true, true, true};
        ScriptedSolver solver(c.script, {optimizer}, {std::make_shared<SignValidator>(-2.0)});
        const Solution result = solver.solve(problem, c.rule);
        if (c.runs == 0) {
            EXPECT_GT(solver.runs, 1u);
        } else {
            EXPECT_EQ(solver.runs, c.runs);
        }
        if (c.runs == 1) {
            EXPECT_EQ(optimizer->calls, "pre post ");
        }
        EXPECT_EQ(result->signsRuledOut(), c.givenRuledOut);
    }
}

TEST(LMISolver, AGoodRoundingCandidateReplacesTheValuesAndIsAnnounced)
{
    ScriptedSolver solver({answer(SolverResult::SOLVED, -1.0)}, {}, {std::make_shared<SignValidator>(0.5)});
    testing::internal::CaptureStderr();
    const Solution s = solver.solve(signProblem());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[ II ] Updating best_solution (Problem is solved.,rejected) to (Problem is solved.,accepted)\n");
    EXPECT_EQ(solver.runs, 1u);
    EXPECT_TRUE(s->isGood());
    EXPECT_EQ(scalar(*s, p), 0.5);
}

// A candidate that stays bad leaves the solution as it was, so every round
// proposes the same values again: unlimited rounding must still end.
TEST(LMISolver, UnlimitedRoundingEndsWhenAProposalRepeats)
{
    ConfigSetting<int> unlimited("LMISolver", "MaxRoundsOfRounding", -1);
    auto validator = std::make_shared<SignValidator>(-2.0);
    ScriptedSolver solver({answer(SolverResult::SOLVED, -1.0)}, {}, {validator});
    const Solution s = solver.solve(signProblem());
    EXPECT_EQ(validator->resolved, 2);
    EXPECT_FALSE(s->isGood());
    EXPECT_EQ(scalar(*s, p), -1.0);
}

// The eigenvalue validator refuses to resolve a constraint without a
// parameter; the loop does not ask it and the answer is simply not good.
TEST(LMISolver, FindingsWithoutParametersAreNotResolvable)
{
    LMIConstraint negative(1, ConstraintNecessity::HARD);
    negative.addTerm(Term(matrix({{-1}})));
    LMIProblem problem = signProblem();
    problem.addConstraint(negative);
    ScriptedSolver solver({answer(SolverResult::SOLVED, 1.0)}, {},
                          {std::make_shared<solver::LMIEigenvalueValidator>(solver::SolverFactory::newEigenvalueSolver())});
    Solution s;
    ASSERT_NO_THROW(s = solver.solve(problem));
    EXPECT_EQ(s->status(), solver::SolutionStatus::REJECTED);
}

TEST(LMISolver, ARefinementThatTakesNothingOutEndsTheLoop)
{
    ConfigSetting<bool> firstGood("LMISolver", "UseFirstGood", false);
    auto optimizer = std::make_shared<ScriptedOptimizer>();
    optimizer->answers = std::vector<bool>(100, true);
    optimizer->shrink = false;
    ScriptedSolver solver({answer(SolverResult::SOLVED, 1.0)}, {optimizer}, {});
    solver.solve(signProblem());
    EXPECT_EQ(solver.runs, 1u);
}

// Refinements that bring the answers no closer to a good one (here: never
// solved) are bounded: after two such solves the optimizers are asked to
// take everything at once, and one more such solve ends the loop, however
// much the problem could still be refined.
TEST(LMISolver, RefinementsThatBringNoProgressEndAfterOneBoldStep)
{
    auto optimizer = std::make_shared<ScriptedOptimizer>();
    optimizer->answers = std::vector<bool>(100, true);
    LMIProblem problem = signProblem();
    for (int i = 0; i < 10; ++i) {
        problem.addConstraint(LMIConstraint(1, ConstraintNecessity::SOFT));
    }
    ScriptedSolver solver({answer(SolverResult::UNKNOWN, -1.0)}, {optimizer}, {std::make_shared<SignValidator>(-2.0)});
    const Solution s = solver.solve(problem);
    EXPECT_EQ(solver.runs, 4u);
    EXPECT_EQ(optimizer->calls, "pre refine refine all refine post ");
    EXPECT_FALSE(s->isGood());
}

TEST(LMISolver, SummaryLinesAndANullAnswer)
{
    ConfigSetting<bool> summary("LMISolver", "Summary", true);
    ConfigSetting<int> noRounding("LMISolver", "MaxRoundsOfRounding", 0);
    ScriptedSolver solver({answer(SolverResult::SOLVED, -1.0)}, {}, {std::make_shared<SignValidator>(0.0)});
    testing::internal::CaptureStderr();
    solver.solve(signProblem());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[ II ] Found 1 issues in LMISolution.\n[ II ] LMISolver Result: Problem is solved. (rejected)\n");

    ScriptedSolver nothing({nullptr}, {}, {});
    try {
        nothing.solve(signProblem());
        ADD_FAILURE() << "a null answer was accepted";
    } catch (const solver::SolverException& e) {
        EXPECT_STREQ(e.what(), "Solver returned nullpointer");
    }
}
