// The SOS solver over LMIs: the solving step's rules over a recording LMI
// solver, then whole solves down to CSDP and SDPA with the exact Z3 check.
#include "solver/sos/sos_lmi_solver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "solver/lmi/lmi_solver.h"
#include "solver/polynomial_text.h"
#include "solver/base/solver_exception.h"
#include "solver/solver_factory.h"
#include "solver_test_helpers.h"
#include "stdout_capture.h"
#include "support/captured_streams.h"
#include "support/error_message.h"

namespace sos_lmi_solver_test {

using math::Parameter;
using math::RelationType;
using optimization::ConstraintNecessity;
using polynomial_text::poly;
using solver::SolverResult;
using solver_test::ConfigSetting;
using test_support::messageOf;

typedef optimization::BaseConstraint<> Constraint;
typedef optimization::ConstraintSystem<> System;

const Parameter c("c", Parameter::NONE, -1.0); // maximised

System systemOf(const std::vector<std::string>& constraints, const std::vector<std::string>& premises = {})
{
    System system;
    for (const std::string& text : constraints) {
        Constraint constraint(poly(text, {c}), RelationType::GE, ConstraintNecessity::HARD);
        for (const std::string& premise : premises) {
            constraint.addPremise(
                Constraint::Premise(poly(premise).evaluate({}), RelationType::GE));
        }
        system.addConstraint(constraint);
    }
    return system;
}

// Answers every problem with the scripted solution and keeps the problems.
class RecordingLMISolver : public solver::LMISolver {
public:
    explicit RecordingLMISolver(std::shared_ptr<solver::LMISolution> answer)
        : LMISolver({}, {}), answer_(std::move(answer))
    {
    }
    const std::string& getName() const override
    {
        static const std::string name("Recording");
        return name;
    }
    std::shared_ptr<solver::LMISolution> runSolver(const optimization::LMIProblem& problem) const override
    {
        problems.push_back(problem);
        return answer_;
    }
    mutable std::vector<optimization::LMIProblem> problems;

private:
    std::shared_ptr<solver::LMISolution> answer_;
};

std::shared_ptr<solver::LMISolution> answerWithC(double value)
{
    auto answer = std::make_shared<solver::LMISolution>(SolverResult::SOLVED, 0.0, 0.0);
    answer->setValue(c, solver_test::scalar(math::Decimal(value)));
    return answer;
}

// Over the given LMI solver, with the validators and the exact proof the
// configuration gives the chain.
solver::SOSLMISolver sosOver(const std::shared_ptr<solver::LMISolver>& lmi)
{
    return solver::SOSLMISolver(lmi, solver::SolverFactory::sosValidators(), solver::SolverFactory::newExactProof());
}

TEST(SOSLMISolverTest, EachStepTranslatesAfreshAndMapsTheAnswerBack)
{
    const auto lmi = std::make_shared<RecordingLMISolver>(answerWithC(0.5));
    const solver::SOSLMISolver sos = sosOver(lmi);
    const System system = systemOf({"x^4 + c*x^2 + 1"});
    const auto first = sos.runSolver(system);
    sos.runSolver(system);
    ASSERT_EQ(lmi->problems.size(), 2u);
    for (const auto& problem : lmi->problems) {
        std::set<Parameter> parameters;
        problem.parameters(parameters);
        EXPECT_EQ(solver_test::text(*parameters.begin()), "SOS_1");
    }
    EXPECT_EQ(solver_test::text(*first), "SOSSolution( Problem is solved. (unchecked); {}; {c:=1/2})");
}

// An optimum whose rate of decrease is not positive rules out every answer
// of LMIs that keep every premise: no central point is solved for. Where the
// LMIs left a premise out, they demand more than the exact check, which may
// still prove values they reject: the central point is solved for.
TEST(SOSLMISolverTest, AnOptimumRulesOutTheSignsOnlyOfLMIsThatKeepEveryPremise)
{
    const Parameter rate("rate", Parameter::STRICTLY_POSITIVE, -1.0);
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "every premise kept" : "a premise left out");
        auto optimum = std::make_shared<solver::LMISolution>(SolverResult::SOLVED, 1e-6, 1e-6);
        optimum->setOptimal(1e-8);
        optimum->setValue(rate, solver_test::scalar(math::Decimal(-1) / math::Decimal(1000)));
        const auto lmi = std::make_shared<RecordingLMISolver>(optimum);
        const solver::SOSLMISolver sos = sosOver(lmi);
        System system;
        Constraint constraint(poly("x^2 - rate*x^2", {rate}), RelationType::GE, ConstraintNecessity::HARD);
        constraint.addPremise(Constraint::Premise(poly(keeps ? "1 - x^2" : "1 - x^4").evaluate({}), RelationType::GE));
        system.addConstraint(constraint);
        sos.runSolver(system);
        if (keeps) {
            EXPECT_EQ(lmi->problems.size(), 1u);
        } else {
            EXPECT_GT(lmi->problems.size(), 1u);
        }
    }
}

TEST(SOSLMISolverTest, AnEmptyProblemNeverReachesTheLMISolver)
{
    const auto lmi = std::make_shared<RecordingLMISolver>(answerWithC(0.5));
    const solver::SOSLMISolver sos = sosOver(lmi);
    // No constraints; and x^2 + 1 over 1, x: no parameter and no dependency.
    for (const System& system : {System(), systemOf({"x^2 + 1"})}) {
        const auto answer = sos.runSolver(system);
        EXPECT_EQ(solver_test::text(*answer), "SOSSolution( Quality of solution is unknown. (unchecked); {}; {})");
        EXPECT_FALSE(answer->isGood());
    }
    EXPECT_TRUE(lmi->problems.empty());
}

// Conditions whose premises hold nowhere demand nothing: where they are all
// there is, no LMI is solved, the parameters take values that meet their
// signs, and each condition is proven at them, with no SMT call.
TEST(SOSLMISolverTest, APartWhoseConditionsAllHoldNowhereIsProvenWithoutALibrary)
{
    const auto lmi = std::make_shared<RecordingLMISolver>(answerWithC(0.5));
    const solver::SOSLMISolver sos = sosOver(lmi);
    const Parameter rate("rate", Parameter::STRICTLY_POSITIVE, -1.0);
    System system;
    Constraint decrease(poly("c*x - rate*x^2", {c, rate}), RelationType::GE, ConstraintNecessity::HARD);
    decrease.addPremise(Constraint::Premise(poly("-x^2 - 1").evaluate({}), RelationType::GE));
    system.addConstraint(decrease);
    Constraint nowhere(poly("-rate*x^2 - 1", {rate}), RelationType::GE, ConstraintNecessity::HARD);
    nowhere.addPremise(Constraint::Premise(poly("x").evaluate({}), RelationType::EQ));
    nowhere.addPremise(Constraint::Premise(poly("x - 1").evaluate({}), RelationType::EQ));
    system.addConstraint(nowhere);

    const auto step = sos.runSolver(system);
    EXPECT_TRUE(lmi->problems.empty());
    EXPECT_EQ(solver_test::text(*step), "SOSSolution( Quality of solution is unknown. (unchecked); {}; {c:=1, rate:=1})");
    for (const Constraint& constraint : system.constraints()) {
        EXPECT_TRUE(step->isCertified(constraint));
    }
    const auto solved = sos.solve(system);
    EXPECT_TRUE(solved->isGood());
    EXPECT_TRUE(lmi->problems.empty());
}

TEST(SOSLMISolverTest, ANullAnswerLMISolverOrExactProofIsAnError)
{
    const solver::SOSLMISolver sos = sosOver(std::make_shared<RecordingLMISolver>(nullptr));
    // The LMI loop itself refuses a backend's null answer.
    EXPECT_EQ(messageOf<solver::SolverException>([&]() { sos.runSolver(systemOf({"x^4 + c*x^2 + 1"})); }),
              "Solver returned nullpointer");
    EXPECT_EQ(messageOf<utils::NullPointerException>([]() { sosOver(nullptr); }), "SOSLMISolver needs an LMI solver");
    EXPECT_EQ(messageOf<utils::NullPointerException>([]() {
                  solver::SOSLMISolver(std::make_shared<RecordingLMISolver>(nullptr), {}, nullptr);
              }),
              "SOSLMISolver needs an exact proof");
}

// A whole solve through the configured chain; standard output must stay
// empty, standard error is returned in `err`.
std::shared_ptr<solver::SOSSolution> solveThroughChain(const System& system, std::string& err)
{
    solver_test::StdoutCapture out;
    test_support::CapturedStreams streams;
    const auto answer = solver::SolverFactory::newSOSSolver()->solve(system);
    err = streams.err();
    EXPECT_EQ(out.text(), "");
    return answer;
}

const std::string clean = "[ II ] Found 0 issues in SOSSolution.\n";

class SOSChainTest : public ::testing::TestWithParam<config::SDPSolver> {
protected:
    ConfigSetting<config::SDPSolver> backend{"SolverEngine", "SDPSolver", GetParam()};
};

TEST_P(SOSChainTest, ASumOfSquaresIsAccepted)
{
    std::string err;
    // (x*y - 1)^2 + x^4 + y^4.
    const auto answer = solveThroughChain(systemOf({"x^4 + x^2*y^2 + y^4 - 2*x*y + 1"}), err);
    EXPECT_EQ(err, clean);
    EXPECT_EQ(answer->status(), solver::SolutionStatus::ACCEPTED);
    EXPECT_TRUE(answer->isGood());
}

TEST_P(SOSChainTest, ASignSymmetricConstraintIsProvenThroughItsBlocks)
{
    // (1 + x^2 + y^2)^4 - c*(x^8 + y^8) + a*x^3*y^4: x -> -x keeps it when
    // a is negated, so a comes back exactly 0; the largest c is 1.
    const Parameter a("a", Parameter::NONE);
    System system;
    system.addConstraint(Constraint(poly("1 + 4*y^2 + 6*y^4 + 4*y^6 + y^8 + 4*x^2 + 12*x^2*y^2 + 12*x^2*y^4 + "
                                         "4*x^2*y^6 + 6*x^4 + 12*x^4*y^2 + 6*x^4*y^4 + 4*x^6 + 4*x^6*y^2 + x^8 - "
                                         "c*x^8 - c*y^8 + a*x^3*y^4",
                                         {a, c}),
                                    RelationType::GE, ConstraintNecessity::HARD));
    std::string err;
    const auto answer = solveThroughChain(system, err);
    EXPECT_EQ(err, clean);
    EXPECT_TRUE(answer->isGood());
    EXPECT_EQ(answer->value(a), math::Decimal(0));
    EXPECT_LE(answer->value(c), math::Decimal(1));
    EXPECT_GT(answer->value(c), math::Decimal(0));
}

INSTANTIATE_TEST_SUITE_P(Backends, SOSChainTest, ::testing::Values(config::SDPSolver::CSDP, config::SDPSolver::SDPA));

TEST(SOSChainTest, TheLargestCWithX4MinusCX2Plus1ASumOfSquaresIsTwo)
{
    std::string err;
    const auto answer = solveThroughChain(systemOf({"x^4 - c*x^2 + 1"}), err);
    EXPECT_EQ(err, clean);
    EXPECT_TRUE(answer->isGood());
    EXPECT_NEAR(answer->value(c).toDouble(), 2.0, 1e-6);
    EXPECT_LE(answer->value(c), math::Decimal(2));
}

TEST(SOSChainTest, PremisesAreFoldedInByTheSProcedure)
{
    std::string err;
    // x^2 - 1 >= 0 only where x - 2 >= 0.
    const auto answer = solveThroughChain(systemOf({"x^2 - 1"}, {"x - 2"}), err);
    EXPECT_EQ(err, clean);
    EXPECT_TRUE(answer->isGood());
}

TEST(SOSChainTest, APolynomialThatIsNotASumOfSquaresIsNotAccepted)
{
    std::string err;
    // Negative at x = 1/2: the exact check finds it.
    const auto negative = solveThroughChain(systemOf({"x^4 - x^2"}), err);
    EXPECT_NE(err.find("[ II ] Found 1 issues in SOSSolution.\n"), std::string::npos) << err;
    EXPECT_FALSE(negative->isGood());
    // Motzkin's polynomial is non-negative but no sum of squares: the
    // relaxation fails, and without the exact check nothing accepts it.
    ConfigSetting<bool> z3("SOSSolver", "EnableZ3Validator", false);
    const auto motzkin = solveThroughChain(systemOf({"x^4*y^2 + x^2*y^4 - 3*x^2*y^2 + 1"}), err);
    EXPECT_FALSE(motzkin->isGood()) << *motzkin;
}

} // namespace sos_lmi_solver_test
