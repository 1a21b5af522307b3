/*
 * Checks how parameter values that break their sign rule are found on the LMI and SOS levels, and
 * which replacement values are then proposed for them. Two helpers carry most of the checks: one
 * runs a single value through validate and hands back the issue text, the other builds a finding
 * by hand and hands back what resolve proposes. Both construct a new validator per call, after
 * their caller's settings are in place, because the constructor reads the thresholds. A setting
 * therefore has to be a live local before the helper or validator that should see it. The later
 * tests join both halves by feeding a proposed value back into the rule.
 */
#include "solver/validation/simple_parameter_validator.h"
#include "solver/base/solver_exception.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "math/math_exception.h"
#include "solver_test_helpers.h"
#include "support/captured_streams.h"
#include "support/error_message.h"

namespace {

using math::Decimal;
using math::Parameter;
using optimization::ConstraintNecessity;
using solver::LMICounterExample;
using solver::LMISolution;
using solver::SimpleParameterValidator;
using solver::SolverResult;
using solver::SOSSolution;
using solver_test::ConfigSetting;
using solver_test::lmi;
using solver_test::problemOf;
using solver_test::scalar;
using solver_test::Term;
using solver_test::text;
using test_support::messageOf;
using Kind = Parameter::ResolutionType;

typedef SOSSolution::ParamPolynomial ParamPolynomial;

// Both texts begin and end with a space because they are exactly the piece of the report line
// between the parameter's name and its value.
const std::string NOT_POSITIVE = " should be positive, but has value ";
const std::string NOT_STRICTLY_POSITIVE = " should be strictly positive, but has value ";

// Checks one parameter with the value on the LMI level, with reports on;
// returns the issue text of the report line ("" without a finding).
std::string lmiIssue(const Parameter& parameter, const Decimal& value)
{
    // Set before the validator exists, so that the setting is in place whenever the validator
    // looks at it. The thresholds are left alone, so the caller's values apply.
    ConfigSetting<bool> report("ParameterValidator", "ReportIssues", true);
    const auto validator = std::make_shared<SimpleParameterValidator>();
    LMISolution solution(SolverResult::SOLVED, 0, 0);
    solution.setValue(parameter, scalar(value));
    SimpleParameterValidator::LMIValidator::CounterExamples findings;
    test_support::CapturedStreams streams;
    validator->validate(problemOf({}), parameter, solution, findings);
    if (findings.empty()) {
        // Silence is part of the result: a value that passes must not leave a report line either,
        // although reports are on.
        EXPECT_EQ("", streams.err());
        return "";
    }
    EXPECT_EQ(1u, findings.size());
    // The finding carries a constraint made from the parameter alone, since the problem passed in
    // is empty. resolve later reads the parameter back out of a constraint of this shape.
    EXPECT_EQ("p*[1] >= 0", text(findings[0]->constraint()));
    EXPECT_TRUE(findings[0]->constraint().isNonessential());
    EXPECT_EQ(value, findings[0]->error());
    // The finding must point to this very validator object, not merely to one of the same type.
    EXPECT_EQ(validator.get(), dynamic_cast<const SimpleParameterValidator*>(findings[0]->validator().get()));
    const std::string prefix = "[ WW ] Simple Parameter Validator rejecting: Parameter p";
    const std::string err = streams.err();
    EXPECT_EQ(0u, err.find(prefix)) << err;
    // The line has to end in the value and a newline. For a value printed as "0" that is the last
    // two characters.
    EXPECT_EQ(text(value) + "\n", err.substr(err.size() - text(value).size() - 1)) << err;
    // Cuts the prefix off the front and the value with its newline off the end; what is left is
    // the issue text. The parameter must be named p, or the prefix does not match and the cut is
    // wrong.
    return err.substr(prefix.size(), err.size() - prefix.size() - text(value).size() - 1);
}

TEST(ParameterValidatorTest, TheRuleOnTheLMILevel)
{
    struct Case {
        int type;
        Decimal value;
        std::string issue;
    };
    // The rows sit on the edges of the rule. A positive parameter may be 0 but not -1e-12. A
    // strictly positive one fails at 1e-09 itself and passes at 2e-09, so the default threshold is
    // excluded. At -0.5 it gets the plain "positive" text, so a clearly negative value is not
    // reported as a strictness problem. Types without a sign rule accept -7.
    const std::vector<Case> cases = {
        {Parameter::POSITIVE, Decimal(0), ""},
        {Parameter::POSITIVE, Decimal(-1e-12), NOT_POSITIVE},
        {Parameter::STRICTLY_POSITIVE, Decimal(1e-09), NOT_STRICTLY_POSITIVE},
        {Parameter::STRICTLY_POSITIVE, Decimal(0), NOT_STRICTLY_POSITIVE},
        {Parameter::STRICTLY_POSITIVE, Decimal(2e-09), ""},
        {Parameter::STRICTLY_POSITIVE, Decimal(-0.5), NOT_POSITIVE},
        {Parameter::NONE, Decimal(-7), ""},
        {Parameter::SYMMETRIC, Decimal(-7), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.issue, lmiIssue(Parameter("p", c.type), c.value)) << c.type << " " << c.value;
    }
}

TEST(ParameterValidatorTest, LMIProblemsNonScalarAndMissingValues)
{
    const auto validator = std::make_shared<SimpleParameterValidator>();
    const Parameter a("a", Parameter::POSITIVE);
    const Parameter b("b", Parameter::STRICTLY_POSITIVE);
    const Parameter matrixParameter("M", 2, Parameter::POSITIVE | Parameter::SYMMETRIC, 0.0, false, Kind::NONE);
    LMISolution solution(SolverResult::SOLVED, 0, 0);
    // Both values break their rule, so the number of findings tells how many of the two parameters
    // were visited.
    solution.setValue(a, scalar(-1));
    solution.setValue(b, scalar(-1));
    SimpleParameterValidator::LMIValidator::CounterExamples findings;
    // The parameters of the whole problem, nonessential constraints included.
    validator->validate(problemOf({lmi(1, {Term(a, scalar(1))}, ConstraintNecessity::NONE),
                                   lmi(1, {Term(b, scalar(2))})}),
                        solution, findings);
    EXPECT_EQ(2u, findings.size());

    // Capturing starts only here, so the comparison below sees the output of the matrix call
    // alone.
    test_support::CapturedStreams streams;
    validator->validate(problemOf({}), matrixParameter, solution, findings);
    EXPECT_EQ("[ WW ] Parameter validation for non-scalar parameters is not yet implemented\n", streams.err());
    // Still the two findings from before: the matrix parameter is skipped with a warning, counted
    // neither as valid nor as violated, and earlier findings are kept.
    EXPECT_EQ(2u, findings.size());

    // On the LMI level a scalar parameter without a value is an error. This differs from the SOS
    // level, where a missing value counts as 0.
    EXPECT_EQ("Can not convert to a scalar.", messageOf<math::MatrixException>([&] {
                  validator->validate(problemOf({}), Parameter("c", Parameter::POSITIVE), solution, findings);
              }));
}

TEST(ParameterValidatorTest, TheRuleOnTheSOSLevel)
{
    const auto validator = std::make_shared<SimpleParameterValidator>();
    const math::Symbol x("x", false, math::SymbolType::STATE);
    const Parameter a("a", Parameter::POSITIVE);
    const Parameter b("b", Parameter::STRICTLY_POSITIVE);
    const Parameter c("c", Parameter::NONE);
    // b occurs only in the second polynomial, so a finding for it shows that both polynomials are
    // searched for parameters. c has the same value as a but no sign rule, and must yield nothing.
    optimization::BaseConstraint<> constraint(ParamPolynomial(Decimal(1), a) + ParamPolynomial(Decimal(1), c),
                                              ParamPolynomial(Decimal(1), b), math::RelationType::GE,
                                              ConstraintNecessity::HARD);
    optimization::ConstraintSystem<> system;
    system.addConstraint(constraint);
    SOSSolution solution(SolverResult::SOLVED);
    solution.setValue(a, Decimal(-2));
    solution.setValue(c, Decimal(-2));

    // b has no value: 0, not strictly positive.
    SimpleParameterValidator::SOSValidator::CounterExamples findings;
    validator->validate(system, solution, findings);
    // Fatal on purpose, because the lines below index into the findings and would read past the
    // end if fewer came back.
    ASSERT_EQ(2u, findings.size());
    EXPECT_EQ("+a >= 0", text(findings[0]->constraint()));
    EXPECT_EQ(Decimal(-2), findings[0]->error());
    // No point belongs to such a finding: the parameter's own value is what fails, whatever the
    // state x is.
    EXPECT_TRUE(findings[0]->values().empty());
    EXPECT_TRUE(findings[0]->constraint().isNonessential());
    EXPECT_EQ("+b > 0", text(findings[1]->constraint()));
    EXPECT_EQ(Decimal(0), findings[1]->error());
    EXPECT_EQ(validator.get(), dynamic_cast<const SimpleParameterValidator*>(findings[1]->validator().get()));

    // validate adds to the list it is given, so the count below would otherwise include the two
    // findings from the whole system.
    findings.clear();
    validator->validate(system, constraint, solution, findings);
    EXPECT_EQ(2u, findings.size());
}

// Thresholds below zero may loosen the numeric check on the LMI level, but on
// the SOS level, where a proof rests on the exact values, a negative
// positive parameter or a zero strictly positive one never passes.
TEST(ParameterValidatorTest, NegativeThresholdsDoNotLoosenTheSOSLevel)
{
    // Both settings stay in scope to the end of the test, so they also govern the validator that
    // lmiIssue builds in the last line.
    ConfigSetting<double> positive("ParameterValidator", "PositiveThreshold", -1.0);
    ConfigSetting<double> strictlyPositive("ParameterValidator", "StrictlyPositiveThreshold", -1.0);
    const auto validator = std::make_shared<SimpleParameterValidator>();
    const Parameter a("a", Parameter::POSITIVE);
    const Parameter b("b", Parameter::STRICTLY_POSITIVE);
    optimization::ConstraintSystem<> system;
    system.addConstraint(optimization::BaseConstraint<>(ParamPolynomial(Decimal(1), a) + ParamPolynomial(Decimal(1), b),
                                                        math::RelationType::GE, ConstraintNecessity::HARD));
    SOSSolution solution(SolverResult::SOLVED);
    solution.setValue(a, Decimal(-0.5));
    solution.setValue(b, Decimal(0));
    SimpleParameterValidator::SOSValidator::CounterExamples findings;
    validator->validate(system, solution, findings);
    ASSERT_EQ(2u, findings.size());
    EXPECT_EQ("+a >= 0", text(findings[0]->constraint()));
    EXPECT_EQ("+b > 0", text(findings[1]->constraint()));

    // The same -0.5 that fails above passes here, because it lies above the threshold of -1.
    EXPECT_EQ("", lmiIssue(a, Decimal(-0.5)));
}

// The threshold that rejects floating-point noise on the LMI level does not
// reject an exact value above 0 on the SOS level (a rate of 1e-9 proven
// exactly), while 0 and below still fail there whatever the threshold.
TEST(ParameterValidatorTest, TheSOSLevelDecidesStrictPositivityAgainstZero)
{
    const Parameter p("p", Parameter::STRICTLY_POSITIVE);
    optimization::ConstraintSystem<> system;
    system.addConstraint(
        optimization::BaseConstraint<>(ParamPolynomial(Decimal(1), p), math::RelationType::GE, ConstraintNecessity::HARD));
    // Builds its validator anew on each call. A shared one would have read the threshold once and
    // would miss the raised setting further down.
    const auto sosFindings = [&](const Decimal& value) {
        SOSSolution solution(SolverResult::SOLVED);
        solution.setValue(p, value);
        SimpleParameterValidator::SOSValidator::CounterExamples findings;
        std::make_shared<SimpleParameterValidator>()->validate(system, solution, findings);
        return findings.size();
    };
    // About 9.5e-10, just below the default threshold of 1e-09 and still above 0, so the two
    // levels must disagree on it.
    const Decimal tiny = Decimal(1) / Decimal(1051690801);
    EXPECT_EQ(0u, sosFindings(tiny));
    EXPECT_EQ(0u, sosFindings(Decimal(1e-09)));
    EXPECT_EQ(1u, sosFindings(Decimal(0)));
    EXPECT_EQ(1u, sosFindings(-tiny));
    EXPECT_EQ(NOT_STRICTLY_POSITIVE, lmiIssue(p, tiny));

    ConfigSetting<double> raised("ParameterValidator", "StrictlyPositiveThreshold", 0.5);
    EXPECT_EQ(0u, sosFindings(tiny));
    // 0.25 would pass with the default threshold and fails only because the threshold is now 0.5,
    // which proves that the raised setting took effect while the SOS result stayed the same.
    EXPECT_EQ(NOT_STRICTLY_POSITIVE, lmiIssue(p, Decimal(0.25)));
}

// What resolve proposes for p of the kind and type at value v, as text.
std::string proposal(Kind kind, int type, const Decimal& value, std::string* report = nullptr)
{
    // Asking for the report is what switches it on; without a target string the proposal is made
    // silently.
    ConfigSetting<bool> reportIssues("ParameterValidator", "ReportIssues", report != nullptr);
    const auto validator = std::make_shared<SimpleParameterValidator>();
    const Parameter p("p", type, 0.0, false, kind);
    LMISolution solution(SolverResult::SOLVED, 0, 0);
    solution.setValue(p, scalar(value));
    // Has the form validate gives its findings, one term with the parameter and the factor 1, so
    // resolve can be tested without a validate call first.
    const auto constraint = lmi(1, {Term(p, scalar(1))}, ConstraintNecessity::NONE);
    const LMICounterExample finding(validator, solver::SATResult::SAT, problemOf({}), constraint);
    SimpleParameterValidator::LMIValidator::Replacements replacements;
    test_support::CapturedStreams streams;
    const bool proposed = validator->resolve(finding, solution, replacements);
    if (report != nullptr) {
        *report = streams.err();
    }
    // The return value and the map must agree: true comes with a replacement, false leaves the map
    // empty.
    EXPECT_EQ(proposed, !replacements.empty());
    return proposed ? text(replacements.at(p)) : "none";
}

TEST(ParameterValidatorTest, ResolveByKind)
{
    const int positive = Parameter::POSITIVE;
    const int strictly = Parameter::STRICTLY_POSITIVE;
    // Rounding a strictly positive value proposes twice the threshold 1e-09
    // (more than the small positive value 1e-09, which fails "<= 1e-09").
    const std::string rounded = "[" + text(Decimal(2e-09)) + "]";
    struct Case {
        Kind kind;
        int type;
        Decimal value;
        std::string proposal;
    };
    // Doubling and halving also flip the sign: -0.25 becomes -2 * -0.25 = 1/2 or -0.25 / -2 = 1/8.
    // Rounding applies only close to the limit, so -1e-08 is rounded while -0.5 gets no proposal.
    // A value that already meets its rule is left alone for every kind, as is a violated parameter
    // of kind NONE.
    const std::vector<Case> cases = {
        {Kind::NONE, positive, Decimal(-1), "none"},
        {Kind::SLACK, positive, Decimal(-3), "[0]"},
        {Kind::SLACK, positive, Decimal(0), "none"},
        {Kind::ROUNDING, strictly, Decimal(-1e-08), rounded},
        {Kind::ROUNDING, strictly, Decimal(0), rounded},
        {Kind::ROUNDING, strictly, Decimal(1e-09), rounded},
        {Kind::ROUNDING, strictly, Decimal(2e-09), "none"},
        {Kind::ROUNDING, strictly, Decimal(-0.5), "none"},
        {Kind::ROUNDING, positive, Decimal(-1e-08), "[0]"},
        {Kind::ROUNDING, positive, Decimal(0), "none"},
        {Kind::ROUNDING, Parameter::NONE, Decimal(-1e-08), "none"},
        {Kind::DOUBLING, positive, Decimal(-0.25), "[1/2]"},
        {Kind::DOUBLING, positive, Decimal(0.25), "none"},
        {Kind::HALVING, positive, Decimal(-0.25), "[1/8]"},
        {Kind::HALVING, positive, Decimal(0), "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.proposal, proposal(c.kind, c.type, c.value))
            << static_cast<int>(c.kind) << " " << c.type << " " << c.value;
    }

    // The proposal is the larger of this setting and twice the threshold. Here 1e-06 exceeds
    // 2e-09, so the setting wins.
    ConfigSetting<double> small("Solver", "SmallPositiveValue", 1e-06);
    EXPECT_EQ("[" + text(Decimal(1e-06)) + "]", proposal(Kind::ROUNDING, strictly, Decimal(0)));
}

TEST(ParameterValidatorTest, ARoundedValuePassesTheRule)
{
    // 1e308: twice the threshold lies beyond the doubles, not beyond the
    // exact numbers.
    for (double threshold : {1e-09, 1e-07, 0.0, 1e308}) {
        ConfigSetting<double> setting("ParameterValidator", "StrictlyPositiveThreshold", threshold);
        // The threshold itself is included because it is the largest value that still fails.
        for (const Decimal& value : {Decimal(-1e-08), Decimal(0), Decimal(threshold)}) {
            const std::string proposed = proposal(Kind::ROUNDING, Parameter::STRICTLY_POSITIVE, value);
            ASSERT_NE("none", proposed) << threshold << " " << value;
            // The doubling is done on exact numbers. As a double, 2 * 1e308 would be infinity.
            const Decimal rounded = std::max(Decimal(1e-09), Decimal(2) * Decimal(threshold));
            EXPECT_EQ("[" + text(rounded) + "]", proposed);
            // Closes the loop under the same threshold: a proposal that failed validation again
            // would gain nothing.
            EXPECT_EQ("", lmiIssue(Parameter("p", Parameter::STRICTLY_POSITIVE), rounded));
        }
    }
}

TEST(ParameterValidatorTest, ResolveReportsAndErrors)
{
    std::string report;
    proposal(Kind::SLACK, Parameter::POSITIVE, Decimal(-3), &report);
    EXPECT_EQ("[ II ] Removing slack variable p was [-3]\n", report);
    proposal(Kind::ROUNDING, Parameter::POSITIVE, Decimal(-1e-08), &report);
    EXPECT_EQ("[ II ] Rounding p from [" + text(Decimal(-1e-08)) + "] to [0]\n", report);
    proposal(Kind::DOUBLING, Parameter::POSITIVE, Decimal(-1), &report);
    EXPECT_EQ("[ II ] Trying to resolve violation on p from [-1] to [2]\n", report);
    proposal(Kind::HALVING, Parameter::POSITIVE, Decimal(-1), &report);
    EXPECT_EQ("[ II ] Trying to resolve violation on p from [-1] to [1/2]\n", report);
    // 5 stands for no kind that resolve handles, so it must raise an error rather than quietly
    // report that nothing was proposed.
    EXPECT_EQ("unhandled case", messageOf<utils::InternalError>([] {
                  proposal(static_cast<Kind>(5), Parameter::POSITIVE, Decimal(-1));
              }));

    const auto validator = std::make_shared<SimpleParameterValidator>();
    const Parameter a("a", Parameter::POSITIVE);
    const Parameter b("b", Parameter::POSITIVE);
    // Holds no values, so the two errors below have to come from the shape of the constraint and
    // not from a parameter's value.
    LMISolution solution(SolverResult::SOLVED, 0, 0);
    SimpleParameterValidator::LMIValidator::Replacements replacements;
    const auto resolve = [&](const optimization::LMIConstraint& constraint) {
        validator->resolve(LMICounterExample(validator, solver::SATResult::SAT, problemOf({}), constraint), solution,
                           replacements);
    };
    EXPECT_EQ("Constraint does not containt a parameter",
              messageOf<utils::WrongUsage>([&] { resolve(lmi(1, {Term(scalar(1))})); }));
    EXPECT_EQ("Constraint does not containt exactly one term", messageOf<utils::WrongUsage>([&] {
                  resolve(lmi(1, {Term(a, scalar(1)), Term(b, scalar(1))}));
              }));
}

TEST(ParameterValidatorTest, NonFiniteSettingsAreRefused)
{
    const std::vector<std::pair<const char*, const char*> > settings = {
        {"ParameterValidator", "PositiveThreshold"},
        {"ParameterValidator", "StrictlyPositiveThreshold"},
        {"Solver", "SmallPositiveValue"},
    };
    for (const auto& [section, key] : settings) {
        // Lives for one pass of the loop, so a single setting is infinite at a time and the
        // message must name exactly that one.
        ConfigSetting<double> setting(section, key, std::numeric_limits<double>::infinity());
        // Constructing the validator is enough to trigger the error; no validate or resolve call
        // is needed.
        EXPECT_EQ(std::string("[") + section + "] " + key + " must be a finite number, not inf",
                  messageOf<solver::SolverException>([] { SimpleParameterValidator(); }));
    }
}

} // namespace
