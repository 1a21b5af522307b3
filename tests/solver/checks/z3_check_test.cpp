#include <gmpxx.h>
#include <gtest/gtest.h>

#include "solver/checks/z3_check.h"

namespace {

using math::Decimal;
using math::RelationType;
using solver::SATResult;
using solver::Z3Answer;
using math::Polynomial;
using Premise = math::PolynomialRelation;
using solver::Z3Query;

const math::Symbol x("x", false, math::SymbolType::STATE);
const math::Symbol y("y", false, math::SymbolType::STATE);
const math::Symbol z("z", false, math::SymbolType::STATE);

Polynomial power(const math::Symbol& s, unsigned e, const Decimal& c = Decimal(1)) { return Polynomial(s, e, c); }
Polynomial constant(const Decimal& c) { return Polynomial(c); }

Z3Answer ask(const Polynomial& e, RelationType type, std::vector<Premise> premises = {},
             const Decimal& margin = Decimal(0), std::set<math::Symbol> coordinates = {},
             solver::Z3Limits limits = solver::Z3Limits())
{
    return solver::checkWithZ3(Z3Query{e, type, premises, margin, coordinates, limits});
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
    const Z3Answer a = ask(power(x, 1) - constant(1), RelationType::GE, {Premise(power(x, 1), RelationType::GE)});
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
        const Polynomial e = power(x, 1) - constant(v) + constant(1);
        const Z3Answer a = ask(e, RelationType::EQ, {Premise(power(x, 1) - constant(v), RelationType::EQ)});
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
    const std::vector<Premise> atMargin = {Premise(power(x, 1) - constant(margin), RelationType::EQ)};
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
                           {Premise(power(x, 3) - constant(2), RelationType::EQ)});
    EXPECT_EQ(a.result, SATResult::SAT);
    EXPECT_NE(a.failure.find("model value of x is not a rational number"), std::string::npos) << a.failure;
    EXPECT_TRUE(a.point.empty());
    EXPECT_FALSE(a.hasError);
}

TEST(Z3Check, CoordinatesOutsideTheExpressionAreReadToo)
{
    const Z3Answer a = ask(power(x, 1) - constant(1), RelationType::GE, {Premise(power(x, 1), RelationType::GE)},
                           Decimal(0), {x, y});
    ASSERT_EQ(a.result, SATResult::SAT);
    EXPECT_EQ(a.failure, "");
    EXPECT_EQ(a.point.size(), 2u);
    EXPECT_EQ(a.point.count(y), 1u);
}

// A satisfiable nonlinear system that takes Z3 more than a million steps of
// its resource count (a second or more).
Z3Query theSlowQuery(solver::Z3Limits limits)
{
    const Polynomial e = power(x, 2) * power(y, 1) - power(z, 3) * power(x, 1) +
                           power(y, 3, Decimal(7)) * power(z, 1) - constant(3);
    const std::vector<Premise> premises = {
        Premise(e, RelationType::GE),
        Premise(power(x, 2) * power(y, 2) * power(z, 1) - constant(5), RelationType::GT),
        Premise(constant(30) - power(x, 2) - power(y, 2) - power(z, 2), RelationType::GT)};
    return Z3Query{e, RelationType::GT, premises, Decimal(0), {}, limits};
}

// The resource count does not depend on the machine's load: a small limit
// stops the query every time, and stopping is no proof.
TEST(Z3Check, ReachingTheResourceLimitIsAnUndecidedAnswer)
{
    const Z3Answer a = solver::checkWithZ3(theSlowQuery({1000, solver::Z3_QUERY_WATCHDOG_MS}));
    EXPECT_EQ(a.result, SATResult::MAYBE_SAT);
    EXPECT_EQ(a.failure, "no decision (max. resource limit exceeded)");
    EXPECT_TRUE(a.point.empty());
}

// A watchdog limit of 0 stops the check before it could have ended, every
// time: a check that got through once would run to its end, a point. Each
// stopped check is charged its whole limit: a session of its own has the
// budget for all of them.
TEST(Z3Check, TheWatchdogStopsTheCheckEveryTime)
{
    solver::Z3Session session(21ULL * solver::Z3_QUERY_RESOURCE_LIMIT);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const Z3Answer a = session.check(theSlowQuery({solver::Z3_QUERY_RESOURCE_LIMIT, 0}));
        EXPECT_EQ(a.result, SATResult::MAYBE_SAT);
        EXPECT_EQ(a.failure, "no decision (timeout)");
    }
    // The session stays usable after its checks were stopped.
    EXPECT_EQ(session.check(Z3Query{power(x, 2) + constant(1), RelationType::GE, {}, Decimal(0), {}, {}}).result,
              SATResult::UNSAT);
}

// The queries of a session share its budget, each within its own limit:
// the budget caps the limit of the query that reaches it, and once it is
// spent Z3 is not asked, so even a query that holds everywhere is
// undecided. A stopped query is charged its whole limit, however
// little it counted, so that checks that stop counting use it up too.
TEST(Z3Check, QueriesShareTheSessionsBudgetAndNoneIsProvenOnceItIsSpent)
{
    const Z3Query easy{power(x, 2) + constant(1), RelationType::GE, {}, Decimal(0), {}, {}};
    solver::Z3Session session(5000);
    const Z3Answer first = session.check(easy);
    EXPECT_EQ(first.result, SATResult::UNSAT);
    EXPECT_FALSE(first.spentBudget);
    const unsigned long long left = session.remaining();
    EXPECT_LT(left, 5000u);
    EXPECT_GT(left, 0u);

    const Z3Answer capped = session.check(theSlowQuery({solver::Z3_QUERY_RESOURCE_LIMIT, solver::Z3_QUERY_WATCHDOG_MS}));
    EXPECT_EQ(capped.result, SATResult::MAYBE_SAT);
    EXPECT_EQ(capped.failure, "no decision (max. resource limit exceeded)");
    EXPECT_TRUE(capped.spentBudget);
    EXPECT_FALSE(capped.notAsked);
    EXPECT_EQ(session.remaining(), 0u);

    for (int i = 0; i < 2; ++i) {
        const Z3Answer after = session.check(easy);
        EXPECT_EQ(after.result, SATResult::MAYBE_SAT);
        EXPECT_TRUE(after.notAsked);
        EXPECT_FALSE(after.spentBudget);
        EXPECT_EQ(after.failure, "no decision (the run's budget of Z3 steps is spent)");
    }

    solver::Z3Session watched(3 * 1000);
    EXPECT_EQ(watched.check(theSlowQuery({1000, 0})).failure, "no decision (timeout)");
    EXPECT_EQ(watched.remaining(), 2000u);
}

// One context serves many queries without one seeing another's assertions
// or changing its answer: the same answers and points as in contexts of
// their own, in whatever order.
TEST(Z3Check, ASessionAnswersAsFreshContextsDo)
{
    const std::vector<Z3Query> queries = {
        Z3Query{power(x, 1) - constant(1), RelationType::GE, {Premise(power(x, 1), RelationType::GE)},
                Decimal(0), {x, y}, {}},
        Z3Query{power(x, 2) + constant(1), RelationType::GE, {}, Decimal(0), {}, {}},
        Z3Query{power(x, 2) * power(y, 2) - power(x, 1) * power(y, 1, Decimal(3)) + power(z, 1), RelationType::GT,
                {Premise(power(z, 1) - power(x, 1), RelationType::GE),
                 Premise(constant(2) - power(y, 1), RelationType::GT)},
                Decimal(-1e-20), {}, {}},
        Z3Query{power(x, 1) - constant(2), RelationType::GE, {Premise(power(x, 3) - constant(2), RelationType::EQ)},
                Decimal(0), {}, {}},
        Z3Query{power(y, 4) - power(y, 2, Decimal(2)) + power(x, 2), RelationType::EQ,
                {Premise(power(y, 1) - constant(Decimal(0.1)), RelationType::GE)}, Decimal(0), {}, {}},
        Z3Query{power(x, 4) * power(y, 2) + power(x, 2) * power(y, 4) - power(x, 2) * power(y, 2, Decimal(3)) +
                    constant(Decimal(mpq_class(1, 2))),
                RelationType::GE, {}, Decimal(0), {}, {}},
    };
    std::vector<Z3Answer> alone;
    for (const Z3Query& q : queries) {
        alone.push_back(solver::Z3Session().check(q));
    }
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        for (std::size_t k = 0; k < queries.size(); ++k) {
            const std::size_t i = reversed ? queries.size() - 1 - k : k;
            SCOPED_TRACE(i);
            const Z3Answer a = solver::checkWithZ3(queries[i]);
            EXPECT_EQ(a.result, alone[i].result);
            EXPECT_EQ(a.point, alone[i].point);
            EXPECT_EQ(a.error, alone[i].error);
            EXPECT_EQ(a.failure, alone[i].failure);
        }
    }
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
