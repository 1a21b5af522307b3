/*
 * Checks a validator that puts parameter values into matrix constraints and reports those whose
 * smallest eigenvalue lies too far below 0. The tests on the fixture run once for each eigenvalue
 * backend: check sets one parameter, validates one constraint and returns the findings, leaving
 * the text from standard error in a member. The remaining tests cover the replacement values
 * proposed for a finding, and the refusal of settings that are not finite.
 */
#include "solver/validation/lmi_eigenvalue_validator.h"
#include "solver/base/solver_exception.h"
#include "solver/solver_factory.h"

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
using optimization::LMIConstraint;
using solver::LMICounterExample;
using solver::LMIEigenvalueValidator;
using solver::LMISolution;
using solver::SolverResult;
using solver_test::ConfigSetting;
using solver_test::lmi;
using solver_test::matrix;
using solver_test::problemOf;
using solver_test::scalar;
using solver_test::Term;
using test_support::messageOf;

typedef LMIEigenvalueValidator::CounterExamples Findings;

const Parameter p("p", Parameter::NONE);

// p * diag(1, -1) + diag(0, 1): its eigenvalues at p = v are v and 1 - v.
LMIConstraint diagonal(ConstraintNecessity necessity = ConstraintNecessity::SOFT)
{
    // For v below 0 the smallest eigenvalue is v itself, so a test chooses directly what is held
    // against the margin; for v above 1 it is 1 - v.
    return lmi(2, {Term(p, matrix({{1, 0}, {0, -1}})), Term(matrix({{0, 0}, {0, 1}}))}, necessity);
}

// The backend setting is a member, so it is in place before a test body asks the factory for a
// solver and lasts until the test ends.
class EigenvalueValidatorTest : public ::testing::TestWithParam<config::EigenvalueBackend> {
protected:
    EigenvalueValidatorTest() : backend_("SolverEngine", "EigenvalueBackend", GetParam()) {}

    // The findings for one constraint at p = v, and what went to standard
    // error.
    Findings check(const LMIConstraint& constraint, const Decimal& v, SolverResult result = SolverResult::SOLVED,
                   bool report = false)
    {
        // Made before the validator, whose constructor already looks at settings, and alive until
        // the validation is over.
        ConfigSetting<bool> reportIssues("EigenvalueValidator", "ReportIssues", report);
        const auto validator = std::make_shared<LMIEigenvalueValidator>(solver::SolverFactory::newEigenvalueSolver());
        LMISolution solution(result, 0, 0);
        solution.setValue(p, scalar(v));
        Findings findings;
        test_support::CapturedStreams streams;
        validator->validate(problemOf({constraint}), constraint, solution, findings);
        err = streams.err();
        return findings;
    }

    ConfigSetting<config::EigenvalueBackend> backend_;
    // Overwritten by each check, so it has to be read before the next one.
    std::string err;
};

// The value -5e-07 lies between the margins seen in ReportLines, -1e-06 for a soft and -1e-07 for
// a hard constraint. The necessity alone therefore turns acceptance into a finding.
TEST_P(EigenvalueValidatorTest, MarginsByNecessityAndResult)
{
    const Decimal slightlyNegative(-5e-07);
    EXPECT_TRUE(check(diagonal(), slightlyNegative).empty());
    EXPECT_EQ(1u, check(diagonal(ConstraintNecessity::HARD), slightlyNegative).size());
    // The soft constraint loses its tolerance for this value when the solver reported INFEASIBLE
    // or FAILED, while UNKNOWN is accepted just as SOLVED is.
    EXPECT_EQ(1u, check(diagonal(), slightlyNegative, SolverResult::INFEASIBLE).size());
    EXPECT_EQ(1u, check(diagonal(), slightlyNegative, SolverResult::FAILED).size());
    EXPECT_TRUE(check(diagonal(), slightlyNegative, SolverResult::UNKNOWN).empty());
    EXPECT_EQ(1u, check(diagonal(), Decimal(-2e-06)).size());
    EXPECT_TRUE(check(diagonal(), Decimal(0.5)).empty());

    // The whole problem: a nonessential constraint is never checked.
    const auto validator = std::make_shared<LMIEigenvalueValidator>(solver::SolverFactory::newEigenvalueSolver());
    LMISolution solution(SolverResult::SOLVED, 0, 0);
    // At p = -1 both constraints have the eigenvalues -1 and 2, so a single finding shows that the
    // nonessential one was skipped and not that it held.
    solution.setValue(p, scalar(-1));
    Findings findings;
    validator->validate(problemOf({diagonal(ConstraintNecessity::NONE), diagonal()}), solution, findings);
    ASSERT_EQ(1u, findings.size());
    EXPECT_FALSE(findings[0]->constraint().isNonessential());
    EXPECT_EQ("Eigenvalue Validator", findings[0]->validatorName());
    EXPECT_EQ(validator, findings[0]->validator());
    // A finding of the eigenvalue test carries the error 0; a value other than 0 comes from the
    // sign check of one by one constraints.
    EXPECT_EQ(Decimal(0), findings[0]->error());
    // The finding keeps the whole problem, the skipped constraint included.
    EXPECT_EQ(2u, findings[0]->problem().constraints().size());
}

TEST_P(EigenvalueValidatorTest, ReportLines)
{
    // An accepted value leaves no finding, so with reporting on this line is the only trace that
    // the margin was used.
    check(diagonal(), Decimal(-5e-07), SolverResult::SOLVED, true);
    EXPECT_EQ("[ WW ] Eigenvalue Validator: Accepting negative eigenvalue: -1e-06 < " + solver_test::text(Decimal(-5e-07))
                  + " < 0.0\n",
              err);
    check(diagonal(ConstraintNecessity::HARD), Decimal(-5e-07), SolverResult::SOLVED, true);
    EXPECT_EQ("[ WW ] Eigenvalue Validator: Rejecting negative eigenvalue: " + solver_test::text(Decimal(-5e-07))
                  + " < -1e-07\n",
              err);
    // The same value is accepted again, now silently, because reporting is off.
    check(diagonal(), Decimal(-5e-07));
    EXPECT_EQ("", err);
}

TEST_P(EigenvalueValidatorTest, OneByOneConstraints)
{
    const LMIConstraint single = lmi(1, {Term(p, scalar(1))});
    // Any negative value is a finding, with the value as its error; below the
    // margin the eigenvalue test adds a second one.
    Findings findings = check(single, Decimal(-1e-09));
    // The value -1e-09 is within both margins, so only the sign check, which has no margin, speaks
    // up. Below, -1e-05 is beyond both, and the eigenvalue test follows with its own finding, in
    // that order.
    ASSERT_EQ(1u, findings.size());
    EXPECT_EQ(Decimal(-1e-09), findings[0]->error());
    findings = check(single, Decimal(-1e-05));
    ASSERT_EQ(2u, findings.size());
    EXPECT_EQ(Decimal(-1e-05), findings[0]->error());
    EXPECT_EQ(Decimal(0), findings[1]->error());
    EXPECT_TRUE(check(single, Decimal(0)).empty());
}

// For the first matrix, x^T M x = 1 - 4 + 1 = -2. Its symmetric part {{1, 2}, {2, 1}} gives the
// same quadratic form and has the eigenvalues 3 and -1, so the eigenvalues of an asymmetric matrix
// itself are not enough to accept it.
TEST_P(EigenvalueValidatorTest, WhatTheMatrixIsMadeOf)
{
    // Eigenvalues 1 and 1, but x = (1, -1) gives x^T M x = -2.
    EXPECT_EQ(1u, check(lmi(2, {Term(matrix({{1, 4}, {0, 1}}))}), Decimal(0)).size());
    // The gap takes no part: the expression alone is checked.
    LMIConstraint gapped = diagonal();
    gapped.addGapTerm(Term(matrix({{1, 0}, {0, 1}})));
    // At p = -1 the expression is diag(-1, 2). With the identity of the gap added it would be
    // diag(0, 3) and pass, so the finding shows that the gap was left out.
    EXPECT_EQ(1u, check(gapped, Decimal(-1)).size());
    // Off the diagonal too, entries are scaled by the value: I + p * D with
    // D(0, 2) = D(2, 0) = 1, D(1, 1) = -1 has the eigenvalues 1 + p, 1 - p, 1 - p.
    const LMIConstraint spread = lmi(3, {Term(matrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})),
                                         Term(p, matrix({{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}))});
    EXPECT_TRUE(check(spread, Decimal(0.5)).empty());
    // At p = 2 the eigenvalues are 3, -1 and -1: two negative ones still make one finding. At p =
    // -2 they are -1, 3 and 3, so the other block is the one that fails.
    EXPECT_EQ(1u, check(spread, Decimal(2)).size());
    EXPECT_EQ(1u, check(spread, Decimal(-2)).size());
    // Cancelling to zero is accepted.
    EXPECT_TRUE(check(lmi(1, {Term(p, scalar(1)), Term(scalar(-2))}), Decimal(2)).empty());
    // Entries beyond the range of doubles.
    mpz_class huge;
    // The largest double is about 1.8e308, so 10^400 overflows and its inverse underflows to 0.
    // The tiny positive value must still be accepted and the huge negative one still be found.
    mpz_ui_pow_ui(huge.get_mpz_t(), 10, 400);
    EXPECT_TRUE(check(diagonal(), Decimal(mpq_class(1, huge))).empty());
    EXPECT_EQ(1u, check(diagonal(), Decimal(-mpq_class(huge))).size());

    // A parameter without a value is an error, not a guess.
    const auto validator = std::make_shared<LMIEigenvalueValidator>(solver::SolverFactory::newEigenvalueSolver());
    Findings findings;
    EXPECT_EQ("Can not convert to a scalar.", messageOf<math::MatrixException>([&] {
                  validator->validate(problemOf({diagonal()}), diagonal(), LMISolution(SolverResult::SOLVED, 0, 0),
                                      findings);
              }));
    // Also when only the gap holds it.
    LMIConstraint gapParameter = lmi(2, {Term(matrix({{1, 0}, {0, 1}}))});
    // The expression is the constant identity and needs no value. Though the gap has no say in the
    // verdict, its parameter must have one all the same.
    gapParameter.addGapTerm(Term(p, matrix({{1, 0}, {0, 1}})));
    EXPECT_EQ("Can not convert to a scalar.", messageOf<math::MatrixException>([&] {
                  validator->validate(problemOf({gapParameter}), gapParameter,
                                      LMISolution(SolverResult::SOLVED, 0, 0), findings);
              }));
}

// The backend's text becomes part of the test name, for which GoogleTest takes only letters,
// digits and underscores, and each name once.
INSTANTIATE_TEST_SUITE_P(Backends, EigenvalueValidatorTest,
                         ::testing::Values(config::EigenvalueBackend::JAMA_TNT, config::EigenvalueBackend::EIGEN),
                         [](const auto& info) { return solver_test::text(info.param); });

// Resolving looks at the kind of the parameter in the violated constraint and proposes a new value
// for it, or none. The findings are built by hand, so a value need not violate anything: 3 is
// doubled as well.
TEST(EigenvalueValidatorResolveTest, ResolutionKinds)
{
    using Kind = Parameter::ResolutionType;
    const Parameter slack("s", Parameter::NONE, 0.0, false, Kind::SLACK);
    const Parameter rounding("r", Parameter::POSITIVE, 0.0, false, Kind::ROUNDING);
    const Parameter doubling("d", Parameter::NONE, 0.0, false, Kind::DOUBLING);
    const Parameter halving("h", Parameter::NONE, 0.0, false, Kind::HALVING);
    const auto validator = std::make_shared<LMIEigenvalueValidator>(solver::SolverFactory::newEigenvalueSolver());

    struct Case {
        const char* name;
        LMIConstraint constraint;
        Decimal value;
        std::string proposal; // "" for none
    };
    const Decimal quarter = Decimal(-1) / Decimal(4);
    // A doubling parameter goes to twice its absolute value, -1/4 to 1/2 and 3 to 6. A halving one
    // is halved while it is tiny, as 1e-12 is and 1 is not. A negative slack goes to 0, and a
    // slack of 0 gets no proposal.
    const std::vector<Case> cases = {
        {"doubling", lmi(1, {Term(doubling, scalar(1))}), quarter, "d:=[1/2]"},
        {"doubling a positive value", lmi(1, {Term(doubling, scalar(1))}), Decimal(3), "d:=[6]"},
        {"halving below the threshold", lmi(1, {Term(halving, scalar(1))}), Decimal(1e-12),
         "h:=[" + solver_test::text(Decimal(1e-12) / Decimal(2)) + "]"},
        {"halving above the threshold", lmi(1, {Term(halving, scalar(1))}), Decimal(1), ""},
        {"slack", lmi(1, {Term(slack, scalar(1))}), Decimal(-3) / Decimal(10), "s:=[0]"},
        {"slack at the threshold", lmi(1, {Term(slack, scalar(1))}), Decimal(0), ""},
        {"rounding goes on to the next term", lmi(1, {Term(rounding, scalar(1)), Term(slack, scalar(1))}),
         Decimal(-1), "s:=[0]"},
    };
    for (const Case& c : cases) {
        LMISolution solution(SolverResult::SOLVED, 0, 0);
        for (const Parameter& parameter : {slack, rounding, doubling, halving}) {
            // All four parameters get the value of the case, so in the rounding row r and s are
            // both -1 and yet only s is proposed.
            solution.setValue(parameter, scalar(c.value));
        }
        const LMICounterExample finding(validator, solver::SATResult::SAT, problemOf({c.constraint}), c.constraint);
        LMIEigenvalueValidator::Replacements replacements;
        const bool proposed = validator->resolve(finding, solution, replacements);
        std::string text;
        for (const auto& [parameter, value] : replacements) {
            // Joined without a separator, as each row expects one replacement at most; a second
            // one would make the text differ.
            text += parameter.name() + ":=" + solver_test::text(value);
        }
        // The return value must agree with the replacements: true just where one was proposed.
        EXPECT_EQ(!c.proposal.empty(), proposed) << c.name;
        EXPECT_EQ(c.proposal, text) << c.name;
    }

    // With no parameter there is nothing to change, which is reported as wrong usage and not as a
    // missing proposal.
    const LMIConstraint constant = lmi(1, {Term(scalar(-1))});
    LMIEigenvalueValidator::Replacements replacements;
    EXPECT_EQ("Constraint does not containt a parameter", messageOf<utils::WrongUsage>([&] {
                  validator->resolve(LMICounterExample(validator, solver::SATResult::SAT, problemOf({}), constant),
                                     LMISolution(SolverResult::SOLVED, 0, 0), replacements);
              }));
}

TEST(EigenvalueValidatorSettingsTest, NonFiniteSettingsAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const char* key : {"SoftMargin", "HardMargin", "PositiveThreshold", "StrictlyPositiveThreshold"}) {
        // NaN compares false with every number and no finite value is below minus infinity, so
        // neither can divide values into accepted and rejected.
        for (double bad : {nan, -inf}) {
            ConfigSetting<double> setting("EigenvalueValidator", key, bad);
            // Construction alone must throw, before anything is validated, and the message has to
            // name the key and the value.
            EXPECT_EQ(std::string("[EigenvalueValidator] ") + key + " must be a finite number, not "
                          + solver_test::text(bad),
                      messageOf<solver::SolverException>([] { LMIEigenvalueValidator(solver::SolverFactory::newEigenvalueSolver()); }));
        }
    }
}

} // namespace
