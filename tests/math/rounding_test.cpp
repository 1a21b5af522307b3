#include "math/rounding.h"

#include <gtest/gtest.h>

#include <string>

#include "math/math_exception.h"
#include "math/test_helpers.h"

namespace {

using math::Decimal;

Decimal q(long numerator, long denominator)
{
    return Decimal(numerator) / Decimal(denominator);
}

TEST(Rounding, TheSimplestRationalOfAnInterval)
{
    const struct {
        Decimal low;
        Decimal high;
        const char* simplest;
    } cases[] = {
        {q(1, 3), q(1, 2), "1/2"},     // the end with the smaller denominator
        {q(3, 10), q(4, 10), "1/3"},   // inside, not an end
        {q(-4, 10), q(-3, 10), "-1/3"},
        {q(-1, 5), q(1, 7), "0"},      // 0 whenever it is inside
        {q(5, 2), q(7, 2), "3"},       // an integer wins
        {q(7, 3), q(7, 3), "7/3"},     // a single point
        {q(314, 100), q(315, 100), "22/7"},
        {q(3141592, 1000000), q(3141593, 1000000), "355/113"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(math_test::text(math::simplestBetween(c.low, c.high)), c.simplest)
            << math_test::text(c.low) << " .. " << math_test::text(c.high);
    }
    EXPECT_THROW(math::simplestBetween(q(1, 2), q(1, 3)), math::MathException);
}

TEST(Rounding, WithinAToleranceNoiseBecomesZeroAndLongTailsShort)
{
    const auto roundWithin = [](const Decimal& value, const Decimal& tolerance) {
        return math::simplestBetween(value - tolerance, value + tolerance);
    };
    // The double nearest to 0.1 has a denominator of 2^55.
    EXPECT_EQ(math_test::text(roundWithin(Decimal(0.1), Decimal(1e-12))), "1/10");
    EXPECT_EQ(math_test::text(roundWithin(Decimal(3e-13), Decimal(1e-12))), "0");
    EXPECT_EQ(math_test::text(roundWithin(Decimal(-0.9999999997), Decimal(1e-9))), "-1");
    // A zero tolerance keeps the value exactly.
    EXPECT_EQ(roundWithin(Decimal(0.1), Decimal(0)), Decimal(0.1));
    EXPECT_THROW(roundWithin(Decimal(1), Decimal(-1)), math::MathException);
}

} // namespace
