/*
 * Checks the exact count of distinct real roots of a polynomial, given as a coefficient list. Most
 * polynomials are multiplied together from factors whose roots are known, so the expected count
 * follows from the factors. A fixed table covers chosen shapes, 200 pseudo-random products cover
 * mixtures of them, and the last test covers calls that yield no count. The count comes back as an
 * optional, which is empty when the work budget runs out or the leading coefficient is zero or
 * missing.
 */
#include "math/real_roots.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "math/decimal.h"

namespace {

using math::countRealRoots;
using math::Decimal;
// Entry i belongs to x^i, so {-1, 0, 1} is x^2 - 1. The last entry is the leading coefficient.
typedef std::vector<Decimal> Coefficients;

const std::uint64_t PLENTY = UINT64_MAX;

// The coefficients of the product of the polynomials, by power.
Coefficients times(const Coefficients& a, const Coefficients& b)
{
    // Degrees add, so the sizes add less one: {-1, 1} times {-2, 1} gives the three entries {2,
    // -3, 1}. Two empty inputs would make the unsigned size wrap round.
    Coefficients product(a.size() + b.size() - 1, Decimal(0));
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j) {
            product[i + j] += a[i] * b[j];
        }
    }
    return product;
}

Coefficients power(const Coefficients& p, unsigned n)
{
    // The constant 1 is neutral for times, so n = 0 gives {1}. A one-entry p yields a plain
    // number: power({10}, 20)[0] is 10^20, exactly.
    Coefficients result{Decimal(1)};
    for (unsigned k = 0; k < n; ++k) {
        result = times(result, p);
    }
    return result;
}

TEST(RealRoots, CountsDistinctRealRootsExactly)
{
    const Decimal third = Decimal(1) / Decimal(3);
    Coefficients tenRoots{Decimal(1)};
    for (int k = 1; k <= 10; ++k) {
        tenRoots = times(tenRoots, {Decimal(-k), Decimal(1)});
    }
    // Roots 1/3 and 1/3 + 10^-20 apart: only exact arithmetic tells them.
    const Decimal close = third + Decimal(1) / power({Decimal(10)}, 20)[0];
    const struct {
        std::string what;
        Coefficients p;
        std::size_t roots;
    } cases[] = {
        {"a non-zero constant", {Decimal(-3)}, 0},
        {"x^2 + 1", {Decimal(1), Decimal(0), Decimal(1)}, 0},
        {"x^2 - 1", {Decimal(-1), Decimal(0), Decimal(1)}, 2},
        {"(x - 1)^2, a double root counted once", {Decimal(1), Decimal(-2), Decimal(1)}, 1},
        {"-x^3 + x", {Decimal(0), Decimal(1), Decimal(0), Decimal(-1)}, 3},
        {"x^4 - x + 1", {Decimal(1), Decimal(-1), Decimal(0), Decimal(0), Decimal(1)}, 0},
        {"(x - 1) ... (x - 10)", tenRoots, 10},
        {"(x^2 + 1)^8", power({Decimal(1), Decimal(0), Decimal(1)}, 8), 0},
        {"(x - 1/3)(x - 1/3 - 10^-20)", times({Decimal(0) - third, Decimal(1)}, {Decimal(0) - close, Decimal(1)}), 2},
        {"(x - 1/3)^2", times({Decimal(0) - third, Decimal(1)}, {Decimal(0) - third, Decimal(1)}), 1},
        {"0.3 x^32 - 0.7 x^31 + 1.1 x^20 - 1.3 x^17 + 0.9 x^3 + 2.3, below 0 near 1.5", {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Coefficients p = c.p;
        // The empty list marks the degree 32 case. Its polynomial is 2.3 at 0, about -70000 at 1.5
        // and positive for large x, so it crosses zero at least twice.
        if (p.empty()) {
            p.assign(33, Decimal(0));
            p[32] = Decimal(3) / Decimal(10);
            p[31] = Decimal(-7) / Decimal(10);
            p[20] = Decimal(11) / Decimal(10);
            p[17] = Decimal(-13) / Decimal(10);
            p[3] = Decimal(9) / Decimal(10);
            p[0] = Decimal(23) / Decimal(10);
        }
        const auto roots = countRealRoots(p, PLENTY);
        ASSERT_TRUE(roots.has_value());
        EXPECT_EQ(*roots, c.roots);
    }
    // Lifted by a little, the double root at 1/3 is gone.
    Coefficients lifted = times({Decimal(0) - third, Decimal(1)}, {Decimal(0) - third, Decimal(1)});
    // The lowest value rises from 0 to 10^-40, which a double would lose beside the constant term
    // 1/9.
    lifted[0] += Decimal(1) / power({Decimal(10)}, 40)[0];
    EXPECT_EQ(countRealRoots(lifted, PLENTY), std::optional<std::size_t>(0));
}

// Products of factors with known roots: x - r for distinct and repeated
// rational r, and (x - a)^2 + b with b > 0, which has none; scaled by a
// rational of either sign.
TEST(RealRoots, CountsTheRootsOfProductsOfKnownFactors)
{
    // A fixed seed lets a failing trial be run again.
    std::mt19937 random(51);
    const auto rational = [&random](int range) {
        std::uniform_int_distribution<int> numerator(-range, range);
        std::uniform_int_distribution<int> denominator(1, 12);
        return Decimal(numerator(random)) / Decimal(denominator(random));
    };
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        Coefficients p{rational(9)};
        // A zero scale would turn the whole product into the zero polynomial, which has no leading
        // coefficient.
        if (p[0] == Decimal(0)) {
            p[0] = Decimal(1);
        }
        // Repeated roots fall together here because equal values print alike, so the size of the
        // set is the number of distinct roots.
        std::set<std::string> roots;
        const int linear = static_cast<int>(random() % 6);
        for (int k = 0; k < linear; ++k) {
            const Decimal r = rational(20);
            std::ostringstream text;
            text << r;
            roots.insert(text.str());
            p = times(p, {Decimal(0) - r, Decimal(1)});
        }
        const int quadratic = static_cast<int>(random() % 5);
        for (int k = 0; k < quadratic; ++k) {
            const Decimal a = rational(20);
            // b is at most 0.2, which puts the complex roots close to the real axis. At b = 0 the
            // factor would be (x - a)^2 and add a real root that the set does not hold.
            Decimal b = math::abs(rational(20)) / Decimal(100);
            if (b == Decimal(0)) {
                b = Decimal(1) / Decimal(1000);
            }
            p = times(p, {a * a + b, Decimal(-2) * a, Decimal(1)});
        }
        const auto counted = countRealRoots(p, PLENTY);
        ASSERT_TRUE(counted.has_value());
        EXPECT_EQ(*counted, roots.size());
    }
}

TEST(RealRoots, GivesNoCountPastItsBudgetOrWithoutALeadingCoefficient)
{
    // (x^2 + 1)^16 in numbers with many digits: a count that takes work.
    Coefficients p = power({Decimal(123456789) / Decimal(987654), Decimal(1) / Decimal(7), Decimal(1)}, 16);
    EXPECT_FALSE(countRealRoots(p, 1000).has_value());
    // With the full budget the same polynomial is counted, so the refusal above comes from the
    // budget and not from the input.
    EXPECT_EQ(countRealRoots(p, PLENTY), std::optional<std::size_t>(0));
    EXPECT_FALSE(countRealRoots({}, PLENTY).has_value());
    EXPECT_FALSE(countRealRoots({Decimal(1), Decimal(0)}, PLENTY).has_value());
}

} // namespace
