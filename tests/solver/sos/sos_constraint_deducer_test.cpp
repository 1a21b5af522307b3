/*
 * Feeds counterexamples to a deducer and checks how it tightens a constraint system in place. A
 * finding pairs a violated constraint with an error and, optionally, a point; the deducer
 * substitutes the point, leaving a condition on the parameters alone, and lowers its gap by ten
 * times the size of the error. A new condition is appended to the system, while a repeated
 * violation of a parameter-only one moves the gap of the constraint already there. Both kinds of
 * change raise the deducer's count, which is compared with the configured limit before a batch
 * starts. Settings are put in place before the deducer is constructed, because its constructor
 * already checks the error multiplier.
 */
#include "solver/sos/sos_constraint_deducer.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "solver/base/solver_exception.h"
#include "solver_test_helpers.h"
#include "sos_test_helpers.h"
#include "support/captured_streams.h"
#include "support/error_message.h"
#include "utils/exception.h"

namespace {

using namespace sos_test;
using solver::SOSConstraintDeducer;
using solver::SOSCounterExample;
using solver_test::ConfigSetting;
using solver_test::text;
using test_support::messageOf;

// The batch form of the input; a list selects the overload that looks at the limit and prints the
// summary line.
typedef std::vector<std::shared_ptr<SOSCounterExample>> Findings;

const Parameter a("a", Parameter::NONE);
const Parameter b("b", Parameter::NONE);
// Unlike a and b, this parameter carries a sign condition of its own, p >= 0, which the
// strengthening tests use as the violated constraint.
const Parameter p("p", Parameter::POSITIVE);

ParamPolynomial constant(const Decimal& c) { return plain(num(c)); }

// a*x + b >= 0 (gap 1/100) where x >= 0.
class Deduction : public ::testing::Test {
protected:
    // The premise is set before the constraint enters the system, so the system's entry carries it
    // too. Index 0 is therefore the original, and deduced constraints start at index 1.
    Deduction()
    {
        violated.premises({Premise(pow(sx(), 1), RelationType::GE)});
        system.addConstraint(violated);
    }

    Constraint violated{times(pow(sx(), 1), a) + times(num(1), b), constant(Decimal(1) / Decimal(100)),
                        RelationType::GE, ConstraintNecessity::HARD};
    System system;
};

// At x = 2 with error -1/2 the parameters must give 2a + b + 1/100 at least
// 10 * 1/2 beyond 0.
TEST_F(Deduction, AViolationBecomesAConstraintOnTheParametersAtItsPoint)
{
    ConfigSetting<bool> report("SOSConstraintDeduction", "Report", true);
    SOSConstraintDeducer deducer;
    // Capturing has to begin before the deduction, since the report is compared as a whole at the
    // end.
    test_support::CapturedStreams streams;
    const auto f = finding(system, violated, Decimal(-0.5), {{sx(), Decimal(2)}});
    EXPECT_TRUE(deducer.deduceExtraConstraints(system, *f));
    ASSERT_EQ(system.constraints().size(), 2u);
    const Constraint& deduced = system.constraints()[1];
    EXPECT_EQ(deduced.expression(), times(num(2), a) + times(num(1), b));
    // The gap is the old one plus ten times the error: 1/100 + 10 * (-1/2) = -4.99, so the
    // parameters must satisfy 2a + b - 4.99 >= 0.
    EXPECT_EQ(deduced.gap(), constant(Decimal(1) / Decimal(100) - Decimal(5)));
    EXPECT_EQ(deduced.type(), RelationType::GE);
    EXPECT_TRUE(deduced.premises().empty());
    // The violated constraint is HARD, yet the deduced one is not: without the inherit setting,
    // necessity is not passed on.
    EXPECT_TRUE(deduced.isNonessential());
    EXPECT_EQ(deducer.count(), 1);
    EXPECT_EQ(streams.err(), "[ II ] analysing violated constraint: " + text(violated) + "\n" +
                                 "[ II ] deduced a new constraint: " + text(deduced) + "\n");
}

TEST_F(Deduction, TheNecessityIsInheritedOnlyWhenAsked)
{
    ConfigSetting<bool> inherit("SOSConstraintDeduction", "InheritConstraintNecessity", true);
    SOSConstraintDeducer deducer;
    deducer.deduceExtraConstraints(system, *finding(system, violated, Decimal(-1), {{sx(), Decimal(1)}}));
    EXPECT_TRUE(system.constraints().back().isHard());
}

// A finding whose point the validator could not read leaves the variables
// in place: nothing about the parameters follows.
TEST_F(Deduction, AFindingWithoutAPointDeducesNothing)
{
    SOSConstraintDeducer deducer;
    EXPECT_FALSE(deducer.deduceExtraConstraints(system, *finding(system, violated, Decimal(0))));
    EXPECT_EQ(system.constraints().size(), 1u);
    EXPECT_EQ(deducer.count(), 0);
}

// The second call starts from the same violated constraint, so it arrives at a + b with gap 1/100
// - 10 again. Returning false tells the caller that another round would solve an unchanged system.
TEST_F(Deduction, ADeducedConstraintAlreadyPresentIsNoChange)
{
    SOSConstraintDeducer deducer;
    const auto f = finding(system, violated, Decimal(-1), {{sx(), Decimal(1)}});
    EXPECT_TRUE(deducer.deduceExtraConstraints(system, *f));
    EXPECT_FALSE(deducer.deduceExtraConstraints(system, *f));
    EXPECT_EQ(system.constraints().size(), 2u);
    EXPECT_EQ(deducer.count(), 1);
}

TEST_F(Deduction, ABatchSkipsEqualitiesRefusesNullAndReportsItsCount)
{
    SOSConstraintDeducer deducer;
    const Constraint equality = constraint(times(pow(sx(), 1), a), {}, RelationType::EQ);
    test_support::CapturedStreams streams;
    // The equality comes first, so this also shows that a skipped finding does not end the batch.
    // Only a + b from the second finding is added.
    EXPECT_TRUE(deducer.deduceExtraConstraints(
        system, Findings{finding(system, equality, Decimal(-1), {{sx(), Decimal(1)}}),
                         finding(system, violated, Decimal(-1), {{sx(), Decimal(1)}})}));
    EXPECT_EQ(system.constraints().size(), 2u);
    // The first number is the deducer's running count, the second what this batch contributed.
    EXPECT_EQ(streams.err(), "More constraints: 1 diff: 1\n");
    const auto batch = [&] { deducer.deduceExtraConstraints(system, Findings{nullptr}); };
    EXPECT_EQ(messageOf<utils::NullPointerException>(batch), "counterexample is nullpointer");
}

// The limit is looked at before a batch: limit 0 lets the first batch run,
// then no further one.
TEST_F(Deduction, TheLimitStopsFurtherBatches)
{
    ConfigSetting<int> limit("SOSConstraintDeduction", "MaxExtraConstraints", 0);
    SOSConstraintDeducer deducer;
    test_support::CapturedStreams streams;
    // Two different points give two different expressions, a + b and 2a + b, so neither finding is
    // a duplicate and the count passes the limit within one batch.
    EXPECT_TRUE(deducer.deduceExtraConstraints(
        system, Findings{finding(system, violated, Decimal(-1), {{sx(), Decimal(1)}}),
                         finding(system, violated, Decimal(-1), {{sx(), Decimal(2)}})}));
    EXPECT_EQ(deducer.count(), 2);
    EXPECT_FALSE(deducer.deduceExtraConstraints(
        system, Findings{finding(system, violated, Decimal(-1), {{sx(), Decimal(3)}})}));
    EXPECT_EQ(system.constraints().size(), 3u);
    EXPECT_EQ(streams.err(), "More constraints: 2 diff: 2\n");
}

// p >= 0 found at p = -1, again and again: first the constraint p - 10 >= 0
// is added, then its gap moves by 10 each time, and every move counts, so
// the limit ends it; a finding with error 0 moves nothing and is no change.
TEST(Strengthening, EveryMoveCountsAndAZeroMoveIsNoChange)
{
    ConfigSetting<bool> report("SOSConstraintDeduction", "Report", true);
    ConfigSetting<int> limit("SOSConstraintDeduction", "MaxExtraConstraints", 2);
    SOSConstraintDeducer deducer;
    System system;
    system.addConstraint(constraint(plain(pow(sx(), 2)) + times(num(1), p)));
    // This constraint is never added to the system itself. It has no variables, so a finding
    // without a point is enough here.
    const Constraint positive(times(num(1), p), RelationType::GE, ConstraintNecessity::NONE);
    test_support::CapturedStreams streams;
    std::vector<std::string> gaps;
    // Bounded, so that a deducer that never stops fails instead of hanging.
    const auto again = [&] { return deducer.deduceExtraConstraints(system, Findings{finding(system, positive, Decimal(-1))}); };
    for (int round = 0; round < 10 && again(); ++round) {
        // The size stays at 2 because the first round appends the constraint and later rounds
        // change its gap in place.
        ASSERT_EQ(system.constraints().size(), 2u);
        gaps.push_back(text(system.constraints()[1].gap()));
    }
    // With limit 2, a batch still runs at count 2 and brings it to 3; the next call sees 3 > 2 and
    // returns false. That gives three gaps rather than two.
    EXPECT_EQ(gaps, (std::vector<std::string>{"-10", "-20", "-30"}));
    EXPECT_EQ(deducer.count(), 3);
    EXPECT_NE(streams.err().find("[ II ] strengthened a constraint: +p (+ -20) >= 0\n"), std::string::npos)
        << streams.err();

    // A new deducer starts counting at 0 while the system keeps the gap -30, so a change caused by
    // the zero error would show in either.
    SOSConstraintDeducer fresh;
    EXPECT_FALSE(fresh.strenghtenConstraint(system, *finding(system, positive, Decimal(0))));
    EXPECT_EQ(text(system.constraints()[1].gap()), "-30");
    EXPECT_EQ(fresh.count(), 0);
}

// Only constraints of the same type, premises and expression are
// strengthened; the constraint with a premise is left alone.
TEST(Strengthening, MatchesByTypePremisesAndExpression)
{
    SOSConstraintDeducer deducer;
    System system;
    const Constraint strict(times(num(1), p), RelationType::GT, ConstraintNecessity::NONE);
    Constraint premised(times(num(1), p), RelationType::GE, ConstraintNecessity::NONE);
    premised.premises({Premise(pow(sx(), 1), RelationType::GE)});
    system.addConstraint(strict);
    system.addConstraint(premised);
    const Constraint positive(times(num(1), p), RelationType::GE, ConstraintNecessity::NONE);
    // Neither entry matches: one differs in type (GT), the other has a premise. With nothing to
    // strengthen, the call appends a third constraint and still reports a change.
    EXPECT_TRUE(deducer.strenghtenConstraint(system, *finding(system, positive, Decimal(-1))));
    ASSERT_EQ(system.constraints().size(), 3u);
    EXPECT_EQ(system.constraints()[0], strict);
    EXPECT_EQ(system.constraints()[1], premised);
    EXPECT_EQ(text(system.constraints()[2]), "+p (+ -10) >= 0");
}

// With no configured limit, strengthening the same constraint again and
// again still ends.
TEST(Strengthening, NoLimitStillEnds)
{
    ConfigSetting<int> limit("SOSConstraintDeduction", "MaxExtraConstraints", -1);
    SOSConstraintDeducer deducer;
    System system;
    system.addConstraint(constraint(plain(pow(sx(), 2)) + times(num(1), p)));
    const Constraint positive(times(num(1), p), RelationType::GE, ConstraintNecessity::NONE);
    test_support::CapturedStreams streams;
    int rounds = 0;
    // The factor 10 only bounds a failing run; a working deducer stops long before it.
    while (rounds < 10 * SOSConstraintDeducer::UNLIMITED_CAP &&
           deducer.deduceExtraConstraints(system, Findings{finding(system, positive, Decimal(-1))})) {
        ++rounds;
    }
    // One more than the cap, because the count is tested before the batch: at exactly the cap one
    // further round is let through.
    EXPECT_EQ(rounds, SOSConstraintDeducer::UNLIMITED_CAP + 1);
}

TEST(SOSConstraintDeducer, RefusesAnErrorMultiplierThatIsNoFiniteNumberOrNegative)
{
    for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0}) {
        ConfigSetting<double> multiplier("SOSConstraintDeduction", "ErrorMultiplier", value);
        // The deducer is constructed inside the lambda because the constructor itself must throw,
        // before any finding is processed.
        EXPECT_NE(messageOf<solver::SolverException>([] { SOSConstraintDeducer deducer; }), "no error");
    }
}

} // namespace
