#include "solver/validation/z3_sos_validator.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "solver/base/solver_exception.h"
#include "sos_test_helpers.h"
#include "solver_test_helpers.h"
#include "support/captured_streams.h"
#include "support/error_message.h"

namespace {

using namespace sos_test;
using solver::SATResult;
using solver::SOSCounterExample;
using solver::SOSSolution;
using solver::SolverResult;
using solver::Z3SOSValidator;
using solver_test::ConfigSetting;
using solver_test::text;

typedef std::vector<std::shared_ptr<SOSCounterExample>> Findings;

const Parameter a("a", Parameter::NONE);

struct Outcome {
    Findings findings;
    std::string err;
};

// Validates one constraint with a = value, catching standard error.
Outcome validate(const Constraint& c, const Decimal& value = Decimal(0),
                 solver::Z3Limits limits = solver::Z3Limits())
{
    const auto validator = std::make_shared<Z3SOSValidator>(limits);
    SOSSolution solution(SolverResult::SOLVED);
    solution.setValue(a, value);
    System system;
    system.addConstraint(c);
    Outcome run;
    test_support::CapturedStreams streams;
    validator->validate(system, c, solution, run.findings);
    run.err = streams.err();
    for (const auto& f : run.findings) {
        EXPECT_EQ(f->validator().get(), validator.get());
        EXPECT_EQ(f->validatorName(), "Z3 Validator");
        EXPECT_EQ(f->constraint(), c);
    }
    return run;
}

TEST(Z3SOSValidator, AConstraintThatHoldsEverywhereHasNoFinding)
{
    const Outcome run = validate(constraint(plain(pow(sx(), 2)) + times(num(1), a)), Decimal(1));
    EXPECT_TRUE(run.findings.empty());
    EXPECT_EQ(run.err, "");
}

TEST(Z3SOSValidator, AViolationUnderItsPremiseComesWithItsPointAndError)
{
    const Outcome run =
        validate(constraint(plain(pow(sx(), 1) - num(1)), {Premise(pow(sx(), 1), RelationType::GE)}));
    ASSERT_EQ(run.findings.size(), 1u);
    const SOSCounterExample& f = *run.findings[0];
    EXPECT_EQ(f.result(), SATResult::SAT);
    const Decimal x = f.value(sx());
    EXPECT_GE(x, Decimal(0));
    EXPECT_LT(x, Decimal(1));
    EXPECT_EQ(f.error(), x - Decimal(1));
    EXPECT_EQ(run.err, "");
}

// x^2 + a == 0 with a = 1 is positive everywhere: violated, though the value
// lies above the margin.
TEST(Z3SOSValidator, AnEqualityViolatedAboveZeroIsFound)
{
    const Outcome run = validate(constraint(plain(pow(sx(), 2)) + times(num(1), a), {}, RelationType::EQ), Decimal(1));
    ASSERT_EQ(run.findings.size(), 1u);
    EXPECT_GE(run.findings[0]->error(), Decimal(1));
}

// Z3 can place the violation only at the cube root of 2, which has no
// rational value: no proof, so a finding, with the failure on the error
// stream.
TEST(Z3SOSValidator, AnUnreadableModelValueIsAFindingAndAnErrorLine)
{
    const Outcome run = validate(
        constraint(plain(pow(sx(), 1) - num(2)), {Premise(pow(sx(), 3) - num(2), RelationType::EQ)}));
    ASSERT_EQ(run.findings.size(), 1u);
    EXPECT_TRUE(run.findings[0]->values().empty());
    EXPECT_EQ(run.err.rfind("[ EE ] Z3Validator: model value of x is not a rational number: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
}

// Neither limit depends on the machine's load: the resource limit is a
// count of Z3's steps far below what the query needs, and a watchdog limit
// of 0 stops the check at once.
TEST(Z3SOSValidator, ReachingALimitIsAFinding)
{
    const Polynomial e = pow(sx(), 2) * pow(sy(), 1) - pow(sz(), 3) * pow(sx(), 1) +
                         pow(sy(), 3, Decimal(7)) * pow(sz(), 1) - num(3);
    const std::vector<Premise> premises = {
        Premise(e, RelationType::GE),
        Premise(pow(sx(), 2) * pow(sy(), 2) * pow(sz(), 1) - num(5), RelationType::GT),
        Premise(num(30) - pow(sx(), 2) - pow(sy(), 2) - pow(sz(), 2), RelationType::GT)};
    const struct {
        solver::Z3Limits limits;
        std::string err;
    } cases[] = {
        {{1000, solver::Z3_QUERY_WATCHDOG_MS}, "[ EE ] Z3Validator: no decision (max. resource limit exceeded)\n"},
        {{solver::Z3_QUERY_RESOURCE_LIMIT, 0}, "[ EE ] Z3Validator: no decision (timeout)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const Outcome run = validate(constraint(plain(e), premises, RelationType::GT), Decimal(0), c.limits);
        ASSERT_EQ(run.findings.size(), 1u);
        EXPECT_EQ(run.findings[0]->result(), SATResult::MAYBE_SAT);
        EXPECT_EQ(run.err, c.err);
    }
}

// y occurs in the gap alone, which the check does not use; the point still
// gets a value for it.
TEST(Z3SOSValidator, ASymbolOnlyInTheGapDoesNotAbort)
{
    const Constraint c(plain(pow(sx(), 1) - num(1)), plain(pow(sy(), 1)), RelationType::GE, ConstraintNecessity::HARD);
    Constraint withPremise(c);
    withPremise.premises({Premise(pow(sx(), 1), RelationType::GE)});
    const Outcome run = validate(withPremise);
    ASSERT_EQ(run.findings.size(), 1u);
    EXPECT_EQ(run.findings[0]->values().size(), 2u);
    EXPECT_EQ(run.findings[0]->values().count(sy()), 1u);
}

// Expressions that become constants are judged without Z3, by the same rule.
TEST(Z3SOSValidator, ConstantsAreJudgedByTheRelationAndTheMargin)
{
    struct Case {
        RelationType type;
        ConstraintNecessity necessity;
        double value;
        bool found;
    };
    // Margins: HARD 0 (the default: exact), SOFT 1e-10 (a user's stricter one).
    const Case cases[] = {
        {RelationType::GE, ConstraintNecessity::HARD, -1e-300, true},
        {RelationType::GE, ConstraintNecessity::HARD, 0.0, false},
        {RelationType::GT, ConstraintNecessity::HARD, 0.0, true},
        {RelationType::GT, ConstraintNecessity::HARD, 1e-300, false},
        {RelationType::EQ, ConstraintNecessity::HARD, 1e-30, true},
        {RelationType::GE, ConstraintNecessity::SOFT, 1e-15, true},
        {RelationType::GE, ConstraintNecessity::SOFT, 1e-9, false},
    };
    ConfigSetting<double> soft("Z3Validator", "SoftMargin", 1e-10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Outcome run = validate(constraint(times(num(1), a), {}, c.type, c.necessity), Decimal(c.value));
        ASSERT_EQ(run.findings.size(), c.found ? 1u : 0u);
        if (c.found) {
            EXPECT_EQ(run.findings[0]->error(), Decimal(c.value));
            EXPECT_TRUE(run.findings[0]->values().empty());
        }
        EXPECT_EQ(run.err, "");
    }
}

// By default the check is exact: the least dip below 0 is a finding.
TEST(Z3SOSValidator, TheDefaultMarginAsksForTheExactRelation)
{
    EXPECT_EQ(validate(constraint(times(num(1), a)), Decimal(-1e-300)).findings.size(), 1u);
    EXPECT_EQ(validate(constraint(times(num(1), a)), Decimal(0)).findings.size(), 0u);
    // x^2 + a >= 0 with a just below 0 fails at x = 0.
    EXPECT_EQ(validate(constraint(plain(pow(sx(), 2)) + times(num(1), a)), Decimal(-1e-300)).findings.size(), 1u);
    EXPECT_EQ(validate(constraint(plain(pow(sx(), 2)) + times(num(1), a)), Decimal(0)).findings.size(), 0u);
}

// y - 1 >= 0 where 3 y = 1: violated at y = 1/3 only, which no sampled
// point meets exactly; Z3 finds it.
Constraint violatedOnAnEquality()
{
    return constraint(plain(pow(sy(), 1) - num(1)), {Premise(pow(sy(), 1, Decimal(3)) - num(1), RelationType::EQ)});
}

// x - 1 >= 0 where x >= 0: violated at x = 0, which no search misses.
Constraint violatedVisibly()
{
    return constraint(plain(pow(sx(), 1) - num(1)), {Premise(pow(sx(), 1), RelationType::GE)});
}

TEST(Z3SOSValidator, ASystemIsCheckedConstraintByConstraintPastFailures)
{
    const auto validator = std::make_shared<Z3SOSValidator>();
    System system;
    system.addConstraint(
        constraint(plain(pow(sx(), 1) - num(2)), {Premise(pow(sx(), 3) - num(2), RelationType::EQ)}));
    system.addConstraint(violatedOnAnEquality());
    system.addConstraint(constraint(plain(pow(sz(), 1) - num(1)), {}, RelationType::GE, ConstraintNecessity::NONE));
    Findings findings;
    test_support::CapturedStreams streams;
    validator->validate(system, SOSSolution(SolverResult::SOLVED), findings);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[1]->values().at(sy()), Decimal(1) / Decimal(3));
}

// A violation that the search sees costs no Z3 step, and once one
// constraint of a system is refuted so, the others are not asked about:
// the answer is rejected whatever Z3 would say of them.
TEST(Z3SOSValidator, ZThreeIsAskedOnlyWhenNoPointRefutesTheAnswer)
{
    const auto session = std::make_shared<solver::Z3Session>();
    const auto validator = std::make_shared<Z3SOSValidator>(solver::Z3Limits(), session);
    const SOSSolution solution(SolverResult::SOLVED);
    test_support::CapturedStreams streams;

    System refuted;
    refuted.addConstraint(violatedOnAnEquality());
    refuted.addConstraint(violatedVisibly());
    Findings findings;
    validator->validate(refuted, solution, findings);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0]->constraint(), violatedVisibly());
    EXPECT_EQ(findings[0]->result(), SATResult::SAT);
    EXPECT_EQ(findings[0]->error(), findings[0]->value(sx()) - Decimal(1));
    EXPECT_EQ(session->remaining(), session->budget());

    // A finding already made against the answer (by this validator or one
    // before it) rejects it as well.
    System open;
    open.addConstraint(violatedOnAnEquality());
    validator->validate(open, solution, findings);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(session->remaining(), session->budget());

    Findings fresh;
    validator->validate(open, solution, fresh);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0]->value(sy()), Decimal(1) / Decimal(3));
    EXPECT_LT(session->remaining(), session->budget());
    EXPECT_EQ(streams.err(), "");
}

// Once the budget of the validator's session is spent, the constraints
// left are not asked about: each is an undecided finding, even one that
// holds everywhere, and one warning says so for all of them.
TEST(Z3SOSValidator, ASpentBudgetLeavesEveryConstraintUndecidedWithOneWarning)
{
    const auto session = std::make_shared<solver::Z3Session>(1);
    const auto validator = std::make_shared<Z3SOSValidator>(solver::Z3Limits(), session);
    System system;
    for (const math::Symbol& s : {sx(), sy(), sz()}) {
        system.addConstraint(constraint(plain(pow(s, 2) + num(1))));
    }
    Findings findings;
    test_support::CapturedStreams streams;
    validator->validate(system, SOSSolution(SolverResult::SOLVED), findings);
    ASSERT_EQ(findings.size(), 3u);
    for (const auto& f : findings) {
        EXPECT_EQ(f->result(), SATResult::MAYBE_SAT);
        EXPECT_TRUE(f->values().empty());
    }
    EXPECT_EQ(streams.err(), "[ EE ] Z3Validator: no decision (max. resource limit exceeded)\n"
                             "[ WW ] Z3Validator: the run's budget of 1 Z3 steps is spent; every constraint left to "
                             "check counts as undecided\n");
}

// The report names who found the point: a violation only on an equality
// premise is beyond the search and is Z3's; one at the origin is the
// search's, which a log must tell from a check that really ran.
TEST(Z3SOSValidator, ReportsAFoundViolationAndWhoFoundIt)
{
    ConfigSetting<bool> report("Z3Validator", "ReportIssues", true);
    const struct {
        Constraint c;
        std::string report;
    } cases[] = {
        {constraint(plain(pow(sx(), 1) - num(1)) + times(num(1), a),
                    {Premise(pow(sx(), 1, Decimal(2)) - num(1), RelationType::EQ)}),
         "[ II ] Z3Validator: found violated constraint\n"
         "\tconstraint: CONSTRAINT\n"
         "\tcandiate solution: +x-1\n"
         "\tcounterexample point: x=1/2\n"
         "\terror: -1/2 ~= -0.5\n\n"},
        {constraint(plain(pow(sx(), 2) - num(1)) + times(num(1), a)),
         "[ II ] Violation search: found violated constraint\n"
         "\tconstraint: CONSTRAINT\n"
         "\tcandiate solution: +x^2-1\n"
         "\tcounterexample point: x=0\n"
         "\terror: -1 ~= -1\n\n"},
    };
    for (const auto& row : cases) {
        const Outcome run = validate(row.c, Decimal(0));
        ASSERT_EQ(run.findings.size(), 1u);
        std::string expected = row.report;
        expected.replace(expected.find("CONSTRAINT"), 10, text(row.c));
        EXPECT_EQ(run.err, expected);
    }
}

TEST(Z3SOSValidator, RefusesMarginsThatAreNoFiniteNumbers)
{
    for (const char* key : {"HardMargin", "SoftMargin"}) {
        for (double value : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
            ConfigSetting<double> margin("Z3Validator", key, value);
            EXPECT_NE(test_support::messageOf<solver::SolverException>([] { Z3SOSValidator validator; }), "no error");
        }
    }
}

} // namespace
