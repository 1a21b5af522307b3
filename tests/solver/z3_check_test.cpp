#include <gmpxx.h>
#include <gtest/gtest.h>

#include "solver/z3_check.h"

namespace {

using math::Decimal;
using math::RelationType;
using solver::SATResult;
using solver::Z3Answer;
using solver::Z3Polynomial;
using solver::Z3Premise;
using solver::Z3Query;

const math::Symbol x("x", false, math::SymbolType::STATE);
const math::Symbol y("y", false, math::SymbolType::STATE);
const math::Symbol z("z", false, math::SymbolType::STATE);

Z3Polynomial power(const math::Symbol& s, unsigned e, const Decimal& c = Decimal(1)) { return Z3Polynomial(s, e, c); }
Z3Polynomial constant(const Decimal& c) { return Z3Polynomial(c); }

Z3Answer ask(const Z3Polynomial& e, RelationType type, std::vector<Z3Premise> premises = {},
             const Decimal& margin = Decimal(0), std::set<math::Symbol> coordinates = {},
             unsigned timeLimitMs = solver::Z3_QUERY_TIME_LIMIT_MS)
{
    return solver::checkWithZ3(Z3Query{e, type, premises, margin, coordinates, timeLimitMs});
}

TEST(Z3Check, AnExpressionThatHoldsEverywhereIsProvenByUnsat)
{
    const Z3Answer a = ask(power(x, 2) + constant(1), RelationType::GE);
    EXPECT_EQ(a.result, SATResult::UNSAT);
    EXPECT_EQ(a.failure, "");
    EXPECT_TRUE(a.point.empty());
}

TEST(Z3Check, AViolationUnderAPremiseComesWithItsPointAndError)
{
    const Z3Answer a = ask(power(x, 1) - constant(1), RelationType::GE, {Z3Premise(power(x, 1), RelationType::GE)});
    ASSERT_EQ(a.result, SATResult::SAT);
    EXPECT_EQ(a.failure, "");
    ASSERT_EQ(a.point.size(), 1u);
    const Decimal px = a.point.at(x);
    EXPECT_GE(px, Decimal(0));
    EXPECT_LT(px, Decimal(1));
    ASSERT_TRUE(a.hasError);
    EXPECT_EQ(a.error, px - Decimal(1));
}

// The premise pins x to the value, Z3 must find exactly that value, and the
// expression must be exactly 1 there: any rounding on the way in or out
// shows.
TEST(Z3Check, ValuesCrossToZ3AndBackExactly)
{
    const mpz_class big = mpz_class(1) << 100;
    const std::vector<Decimal> values = {Decimal(0.1),   Decimal(1e-20),           Decimal(big),
                                         -Decimal(big),  Decimal(mpq_class(-7, 3)), Decimal(mpq_class(big + 1, big))};
    for (const Decimal& v : values) {
        SCOPED_TRACE(v);
        const Z3Polynomial e = power(x, 1) - constant(v) + constant(1);
        const Z3Answer a = ask(e, RelationType::EQ, {Z3Premise(power(x, 1) - constant(v), RelationType::EQ)});
        ASSERT_EQ(a.result, SATResult::SAT);
        EXPECT_EQ(a.failure, "");
        EXPECT_EQ(a.point.at(x), v);
        EXPECT_EQ(a.error, Decimal(1));
    }
}

// x pinned at the margin -1e-20 itself: ">=" holds there, ">" does not.
TEST(Z3Check, TheMarginIsComparedExactlyAndByTheRelation)
{
    const Decimal margin(-1e-20);
    const std::vector<Z3Premise> atMargin = {Z3Premise(power(x, 1) - constant(margin), RelationType::EQ)};
    EXPECT_EQ(ask(power(x, 1), RelationType::GE, atMargin, margin).result, SATResult::UNSAT);
    const Z3Answer strict = ask(power(x, 1), RelationType::GT, atMargin, margin);
    EXPECT_EQ(strict.result, SATResult::SAT);
    EXPECT_EQ(strict.failure, "");
    EXPECT_EQ(strict.error, margin);
    // Margin 0 asks for the exact relation.
    EXPECT_EQ(ask(power(x, 1), RelationType::GE, atMargin, Decimal(0)).result, SATResult::SAT);
}

TEST(Z3Check, AnEqualityViolatedAboveZeroIsAViolation)
{
    const Z3Answer a = ask(power(x, 2) + constant(1), RelationType::EQ);
    ASSERT_EQ(a.result, SATResult::SAT);
    EXPECT_EQ(a.failure, "");
    EXPECT_GT(a.error, Decimal(0));
}

TEST(Z3Check, AModelValueThatIsNoRationalIsAFailureNotAProof)
{
    const Z3Answer a = ask(power(x, 1) - constant(2), RelationType::GE,
                           {Z3Premise(power(x, 3) - constant(2), RelationType::EQ)});
    EXPECT_EQ(a.result, SATResult::SAT);
    EXPECT_NE(a.failure.find("model value of x is not a rational number"), std::string::npos) << a.failure;
    EXPECT_TRUE(a.point.empty());
    EXPECT_FALSE(a.hasError);
}

TEST(Z3Check, CoordinatesOutsideTheExpressionAreReadToo)
{
    const Z3Answer a = ask(power(x, 1) - constant(1), RelationType::GE, {Z3Premise(power(x, 1), RelationType::GE)},
                           Decimal(0), {x, y});
    ASSERT_EQ(a.result, SATResult::SAT);
    EXPECT_EQ(a.failure, "");
    EXPECT_EQ(a.point.size(), 2u);
    EXPECT_EQ(a.point.count(y), 1u);
}

// A nonlinear system that takes Z3 about a second: with a 1 ms limit it
// gives up, and giving up is no proof.
Z3Answer askTheSlowQuery(unsigned timeLimitMs)
{
    const Z3Polynomial e = power(x, 2) * power(y, 1) - power(z, 3) * power(x, 1) +
                           power(y, 3, Decimal(7)) * power(z, 1) - constant(3);
    const std::vector<Z3Premise> premises = {
        Z3Premise(e, RelationType::GE),
        Z3Premise(power(x, 2) * power(y, 2) * power(z, 1) - constant(5), RelationType::GT),
        Z3Premise(constant(30) - power(x, 2) - power(y, 2) - power(z, 2), RelationType::GT)};
    return ask(e, RelationType::GT, premises, Decimal(0), {}, timeLimitMs);
}

// Now and then Z3 is lucky and finds a point within the limit (the query is
// satisfiable), so a few tries are allowed before it must run out of time.
TEST(Z3Check, RunningOutOfTimeIsAnUndecidedAnswer)
{
    Z3Answer a = askTheSlowQuery(1);
    for (int tries = 1; tries < 10 && a.result == SATResult::SAT; ++tries) {
        a = askTheSlowQuery(1);
    }
    EXPECT_EQ(a.result, SATResult::MAYBE_SAT);
    EXPECT_NE(a.failure.find("timeout"), std::string::npos) << a.failure;
}

// Z3's own timer thread now and then deadlocks with the check it stops, and
// the query never returns; here a hang would stop the test binary. Whatever
// comes back within the limit, it is never a proof.
TEST(Z3Check, TimeLimitsAlwaysEndTheQuery)
{
    int undecided = 0;
    for (int i = 0; i < 200; ++i) {
        const SATResult result = askTheSlowQuery(1).result;
        ASSERT_NE(result, SATResult::UNSAT) << i;
        undecided += result == SATResult::MAYBE_SAT;
    }
    EXPECT_GT(undecided, 100);
}

TEST(Z3Check, ViolationOfARelationAgreesWithTheAssertedNegation)
{
    struct Case {
        RelationType type;
        double value;
        double margin;
        bool violated;
    };
    const Case cases[] = {
        {RelationType::GE, -1e-21, -1e-20, false}, {RelationType::GE, -1e-19, -1e-20, true},
        {RelationType::GE, -1e-20, -1e-20, false}, {RelationType::GT, -1e-20, -1e-20, true},
        {RelationType::GT, -1e-21, -1e-20, false}, {RelationType::GE, -1e-300, 0.0, true},
        {RelationType::EQ, 1e-300, -1e-20, true},  {RelationType::EQ, -1e-300, -1e-20, true},
        {RelationType::EQ, 0.0, -1e-20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(solver::violatesRelation(c.type, Decimal(c.value), Decimal(c.margin)), c.violated);
    }
}

} // namespace
