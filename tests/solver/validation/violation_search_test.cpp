#include "solver/validation/violation_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solver/checks/z3_check.h"
#include "sos_test_helpers.h"

namespace {

using namespace sos_test;
using solver::Violation;

const math::Symbol& sw()
{
    static const math::Symbol s("w", false, math::SymbolType::STATE);
    return s;
}

struct Case {
    std::string name;
    Polynomial expression;
    std::vector<Premise> premises;
    RelationType type;
    bool found;
};

// What a found point must be: inside every premise and outside the
// relation, in exact arithmetic, with the expression's value there.
void expectCounterexample(const Case& c, const Violation& v)
{
    for (const Premise& premise : c.premises) {
        const Decimal g = (premise.expression() + premise.gap()).evaluate(v.point);
        EXPECT_TRUE(premise.type() == RelationType::EQ   ? g == Decimal(0)
                    : premise.type() == RelationType::GT ? g > Decimal(0)
                                                         : g >= Decimal(0));
    }
    EXPECT_EQ(c.expression.evaluate(v.point), v.value);
    EXPECT_TRUE(solver::violatesRelation(c.type, v.value, Decimal(0)));
}

TEST(ViolationSearch, FindsVisibleViolationsAndProvesThemExactly)
{
    const Polynomial x = pow(sx(), 1);
    const Polynomial y = pow(sy(), 1);
    const Polynomial r2 = pow(sx(), 2) + pow(sy(), 2);
    // (x - a y)^2 with a = 0.6180339887: a direction no axis, pair of axes
    // or likely sample meets within the width in which 10^8 (x - a y)^2 -
    // (x^2 + y^2) is negative; the descent finds it.
    const Polynomial line = x - pow(sy(), 1, Decimal(0.6180339887));
    const Case cases[] = {
        {"below zero under its premise", x - num(1), {Premise(x, RelationType::GE)}, RelationType::GE, true},
        // Negative only where |x| > 2^-5: the quartic outweighs the square.
        {"quartic beats square away from the origin", pow(sx(), 2) - pow(sx(), 4, Decimal(1024)) + pow(sy(), 2), {},
         RelationType::GE, true},
        // Negative only beyond |x| = 2^10 or so.
        {"far from the origin", num(1) + r2 - pow(sx(), 4, Decimal(1.0 / (1 << 20))), {}, RelationType::GE, true},
        {"in a thin wedge", line * line * Polynomial(Decimal(1e8)) - r2, {}, RelationType::GE, true},
        // x^2 + y^2 > 0 fails at the origin alone.
        {"strict at the origin", r2, {}, RelationType::GT, true},
        {"equality anywhere", pow(sx(), 2) + num(1), {}, RelationType::EQ, true},
        // y = 1/3 is no point the search can hit in binary fractions.
        {"only on an equality premise", y - num(1), {Premise(pow(sy(), 1, Decimal(3)) - num(1), RelationType::EQ)},
         RelationType::GE, false},
        {"holds everywhere", r2 + num(1), {}, RelationType::GE, false},
        // Negative on the quadrant x, y > 0, which the premise excludes.
        {"violated outside its premise only", x * y, {Premise(x * y, RelationType::GE)}, RelationType::GE, false},
        // A coefficient beyond the range of doubles: no search, no guess.
        {"not finite in floating point",
         x - Polynomial(math::Decimal(mpq_class(mpz_class(1) << 2000))), {}, RelationType::GE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Violation v;
        const bool found = solver::findViolation(c.expression, c.type, c.premises, Decimal(0), {}, v);
        EXPECT_EQ(found, c.found);
        if (found) {
            expectCounterexample(c, v);
        }
    }
}

// A margin moves the boundary, and every symbol of the constraint gets a
// coordinate, even one the expression does not use.
TEST(ViolationSearch, HonoursTheMarginAndCoversEveryCoordinate)
{
    const Polynomial e = pow(sx(), 2) + pow(sy(), 2);
    Violation v;
    EXPECT_FALSE(solver::findViolation(e, RelationType::GE, {}, Decimal(0), {}, v));
    ASSERT_TRUE(solver::findViolation(e, RelationType::GE, {}, Decimal(1e-10), {sz(), sw()}, v));
    EXPECT_LT(v.value, Decimal(1e-10));
    EXPECT_EQ(v.point.size(), 4u);
    EXPECT_EQ(v.point.at(sz()), Decimal(0));
    EXPECT_EQ(v.point.at(sw()), Decimal(0));
}

// The same constraint gives the same point: the sampling is a fixed
// sequence, and runs print the same.
TEST(ViolationSearch, IsDeterministic)
{
    const Polynomial e = pow(sx(), 4) + pow(sy(), 4) - pow(sx(), 1) * pow(sy(), 1) * pow(sz(), 2, Decimal(3));
    Violation first;
    Violation second;
    ASSERT_TRUE(solver::findViolation(e, RelationType::GE, {}, Decimal(0), {}, first));
    ASSERT_TRUE(solver::findViolation(e, RelationType::GE, {}, Decimal(0), {}, second));
    EXPECT_EQ(first.point, second.point);
    EXPECT_EQ(first.value, second.value);
}

} // namespace
