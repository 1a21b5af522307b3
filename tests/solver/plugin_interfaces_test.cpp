#include "solver/lmi/lmi_optimizer.h"
#include "solver/lmi/lmi_validator.h"
#include "solver/base/solver_exception.h"
#include "solver/sos/sos_optimizer.h"
#include "solver/sos/sos_validator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "solver_test_helpers.h"
#include "support/error_message.h"

namespace {

using math::Decimal;
using math::Parameter;
using math::Symbol;
using optimization::ConstraintNecessity;
using solver::SATResult;
using solver::SolverResult;
using solver::SOSCounterExample;
using solver::SOSSolution;
using solver_test::lmi;
using solver_test::problemOf;
using solver_test::scalar;
using solver_test::Term;
using solver_test::text;
using test_support::messageOf;

typedef SOSSolution::ParamPolynomial ParamPolynomial;
typedef optimization::BaseConstraint<> BaseConstraint;

const Symbol x("x", false, math::SymbolType::STATE);
const Symbol y("y", false, math::SymbolType::STATE);
const Parameter a("a", Parameter::NONE);
const Parameter b("b", Parameter::NONE);

// Records the constraints it is asked about and finds nothing.
class RecordingSOSValidator : public solver::SOSValidator {
public:
    const std::string& name() const override
    {
        static const std::string name = "Recorder";
        return name;
    }
    void validate(const optimization::ConstraintSystem<>&, const BaseConstraint& constraint, const SOSSolution&,
                  CounterExamples&) const override
    {
        seen.push_back(text(constraint));
    }
    using solver::SOSValidator::validate;

    mutable std::vector<std::string> seen;
};

class RecordingLMIValidator : public solver::LMIValidator {
public:
    const std::string& name() const override
    {
        static const std::string name = "Recorder";
        return name;
    }
    void validate(const optimization::LMIProblem&, const optimization::LMIConstraint& constraint,
                  const solver::LMISolution&, CounterExamples&) const override
    {
        seen.push_back(text(constraint));
    }
    using solver::LMIValidator::validate;

    mutable std::vector<std::string> seen;
};

class NoOptimizer : public solver::LMIOptimizer, public solver::SOSOptimizer {
public:
    void preprocess(optimization::LMIProblem&) override {}
    void postprocess(solver::LMISolution&) override {}
    void preprocess(optimization::ConstraintSystem<>&) override {}
    void postprocess(SOSSolution&) override {}
};

BaseConstraint constraint(const Parameter& parameter, ConstraintNecessity necessity)
{
    return BaseConstraint(ParamPolynomial(Decimal(1), parameter), math::RelationType::GE, necessity);
}

TEST(SOSInterfacesTest, DefaultsSkipNonessentialConstraintsAndResolveNothing)
{
    optimization::ConstraintSystem<> system;
    system.addConstraint(constraint(a, ConstraintNecessity::NONE));
    system.addConstraint(constraint(b, ConstraintNecessity::SOFT));
    const auto validator = std::make_shared<RecordingSOSValidator>();
    SOSSolution solution(SolverResult::SOLVED);
    RecordingSOSValidator::CounterExamples findings;
    validator->validate(system, solution, findings);
    EXPECT_EQ(std::vector<std::string>({"+b >= 0"}), validator->seen);

    std::map<Parameter, Decimal> replacements;
    const SOSCounterExample finding(validator, SATResult::SAT, system, constraint(a, ConstraintNecessity::NONE));
    EXPECT_FALSE(validator->resolve(finding, solution, replacements));
    EXPECT_TRUE(replacements.empty());

    NoOptimizer optimizer;
    optimizer.solver::SOSOptimizer::reset();
    EXPECT_FALSE(optimizer.solver::SOSOptimizer::refine(system, solution, true));
}

TEST(LMIInterfacesTest, DefaultsSkipNonessentialConstraintsAndResolveNothing)
{
    const auto problem = problemOf({lmi(1, {Term(a, scalar(1))}, ConstraintNecessity::NONE),
                                    lmi(1, {Term(b, scalar(1))}, ConstraintNecessity::HARD)});
    const auto validator = std::make_shared<RecordingLMIValidator>();
    solver::LMISolution solution(SolverResult::SOLVED, 0, 0);
    RecordingLMIValidator::CounterExamples findings;
    validator->validate(problem, solution, findings);
    EXPECT_EQ(std::vector<std::string>({"b*[1] >= 0"}), validator->seen);

    solver::LMICounterExample finding(validator, SATResult::SAT, problem, problem.constraints()[0]);
    EXPECT_EQ("Recorder", finding.validatorName());
    EXPECT_EQ(Decimal(0), finding.error());
    finding.error(Decimal(-3));
    EXPECT_EQ(Decimal(-3), finding.error());
    RecordingLMIValidator::Replacements replacements;
    EXPECT_FALSE(validator->resolve(finding, solution, replacements));
    EXPECT_TRUE(replacements.empty());

    NoOptimizer optimizer;
    optimizer.solver::LMIOptimizer::reset();
    optimization::LMIProblem copy(problem);
    EXPECT_FALSE(optimizer.solver::LMIOptimizer::refine(copy, solution, true));

    EXPECT_EQ("A finding needs its validator", messageOf<utils::NullPointerException>([&] {
                  solver::LMICounterExample(std::shared_ptr<const solver::LMIValidator>(), SATResult::SAT, problem,
                                            problem.constraints()[0]);
              }));
}

TEST(SOSCounterExampleTest, PointErrorAndText)
{
    const auto validator = std::make_shared<RecordingSOSValidator>();
    optimization::ConstraintSystem<> system;
    BaseConstraint violated = constraint(a, ConstraintNecessity::HARD);
    violated.addPremise(math::Relation<SOSSolution::Polynomial>(SOSSolution::Polynomial(x, 1, Decimal(1)),
                                                                 math::RelationType::GE));
    SOSCounterExample finding(validator, SATResult::SAT, system, violated);
    EXPECT_EQ("Recorder", finding.validatorName());
    EXPECT_EQ(validator, finding.validator());
    EXPECT_EQ(Decimal(0), finding.error());
    EXPECT_EQ("No value for symbol \"x\" in counter example.",
              messageOf<solver::SolverException>([&] { finding.value(x); }));

    const SOSCounterExample before(finding);
    finding.value(y, Decimal(-1) / Decimal(2));
    finding.value(x, Decimal(3));
    finding.error(Decimal(-2));
    EXPECT_EQ(Decimal(3), finding.value(x));
    EXPECT_TRUE(before.values().empty());
    EXPECT_EQ("Found a counterexample.\n\tConstraint: " + text(violated) + "\n\tValues: x=3 y=-1/2\n\tGap: -2 <= 0 \n",
              text(finding));
    EXPECT_EQ("Found a counterexample.\n\tConstraint: " + text(violated) + "\n\tValues: \n\tGap: 0 <= 0 \n",
              text(before));

    EXPECT_EQ("A finding needs its validator", messageOf<utils::NullPointerException>([&] {
                  SOSCounterExample(std::shared_ptr<const solver::SOSValidator>(), SATResult::SAT, system, violated);
              }));
}

TEST(SOSSolutionSystemTest, InsertIntoASystemReplacesThenSubstitutes)
{
    // a*x >= 0 and b >= 0; a*x := 2*b*x, then b := -1: -2x >= 0 and -1 >= 0.
    optimization::ConstraintSystem<> system;
    system.addConstraint(BaseConstraint(ParamPolynomial({SOSSolution::ParamMonomial(x, 1, Decimal(1), a)}),
                                        math::RelationType::GE, ConstraintNecessity::SOFT));
    system.addConstraint(constraint(b, ConstraintNecessity::SOFT));
    SOSSolution solution(SolverResult::SOLVED);
    solution.replace(SOSSolution::ParamMonomial(x, 1, Decimal(1), a),
                     ParamPolynomial({SOSSolution::ParamMonomial(x, 1, Decimal(2), b)}));
    solution.setValue(b, Decimal(-1));
    const auto inserted = solution.insertInto(system);
    ASSERT_EQ(2u, inserted.constraints().size());
    EXPECT_EQ("-2*x >= 0", text(inserted.constraints()[0]));
    EXPECT_EQ("-1 >= 0", text(inserted.constraints()[1]));
    EXPECT_EQ(2u, system.constraints().size());
    EXPECT_EQ("+a*x >= 0", text(system.constraints()[0]));
}

} // namespace
