#include "math/psd.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "exact_test_helpers.h"

namespace {

using math::checkPositiveDefinite;
using math::checkPositiveSemidefinite;
using math::Decimal;
using math::DefinitenessCheck;
using exact_test::make;
using exact_test::Matrix;
typedef DefinitenessCheck::Reason Reason;

struct Expected {
    Reason reason;
    std::uint32_t index;
};

void expectCheck(const DefinitenessCheck& check, const Expected& expected)
{
    EXPECT_EQ(check.reason, expected.reason);
    EXPECT_EQ(check.index, expected.index);
    EXPECT_EQ(check.holds(), expected.reason == Reason::HOLDS);
    EXPECT_EQ(static_cast<bool>(check), check.holds());
}

const Expected holds{Reason::HOLDS, 0};

TEST(Definiteness, TableOfCases)
{
    struct Case {
        std::string name;
        Matrix m;
        Expected semidefinite;
        Expected definite;
    };
    // [[1/2, 1/3], [1/3, 2/9]] is singular: its complement 2/9 - (1/3)^2 / (1/2)
    // is exactly 0, where rounding would leave a tiny number of either sign.
    Matrix rational = make({{0, 0}, {0, 0}});
    rational(0, 0) = Decimal(mpq_class(1, 2));
    rational(0, 1) = rational(1, 0) = Decimal(mpq_class(1, 3));
    rational(1, 1) = Decimal(mpq_class(2, 9));
    // The same with the last entry a hair smaller.
    Matrix barelyIndefinite(rational);
    barelyIndefinite(1, 1) = Decimal(mpq_class(2, 9)) - Decimal(mpq_class(1, mpz_class(1) << 200));
    const Case cases[] = {
        {"empty", Matrix(), holds, holds},
        {"1x1 positive", make({{2}}), holds, holds},
        {"1x1 zero", make({{0}}), holds, {Reason::ZERO_PIVOT, 0}},
        {"1x1 negative", make({{-1}}), {Reason::NEGATIVE_PIVOT, 0}, {Reason::NEGATIVE_PIVOT, 0}},
        {"zero matrix", make({{0, 0}, {0, 0}}), holds, {Reason::ZERO_PIVOT, 0}},
        {"definite", make({{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}), holds, holds},
        {"zero rows around a definite block", make({{0, 0, 0, 0}, {0, 2, 0, 1}, {0, 0, 0, 0}, {0, 1, 0, 1}}), holds,
         {Reason::ZERO_PIVOT, 0}},
        {"singular, rank one", make({{1, 2, 3}, {2, 4, 6}, {3, 6, 9}}), holds, {Reason::ZERO_PIVOT, 1}},
        {"singular, exact rationals", rational, holds, {Reason::ZERO_PIVOT, 1}},
        {"barely indefinite", barelyIndefinite, {Reason::NEGATIVE_PIVOT, 1}, {Reason::NEGATIVE_PIVOT, 1}},
        {"zero pivot, non-zero row", make({{0, 1}, {1, 0}}), {Reason::ZERO_PIVOT_WITH_NONZERO_ROW, 0},
         {Reason::ZERO_PIVOT_WITH_NONZERO_ROW, 0}},
        {"zero pivot with a non-zero row after elimination", make({{1, 1, 0}, {1, 1, 1}, {0, 1, 5}}),
         {Reason::ZERO_PIVOT_WITH_NONZERO_ROW, 1}, {Reason::ZERO_PIVOT_WITH_NONZERO_ROW, 1}},
        {"negative pivot after elimination", make({{1, 2}, {2, 3}}), {Reason::NEGATIVE_PIVOT, 1},
         {Reason::NEGATIVE_PIVOT, 1}},
        {"negative diagonal behind a zero row", make({{0, 0}, {0, -3}}), {Reason::NEGATIVE_PIVOT, 1},
         {Reason::ZERO_PIVOT, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectCheck(checkPositiveSemidefinite(c.m), c.semidefinite);
        expectCheck(checkPositiveDefinite(c.m), c.definite);
        EXPECT_EQ(math::isPositiveSemidefinite(c.m), c.semidefinite.reason == Reason::HOLDS);
        EXPECT_EQ(math::isPositiveDefinite(c.m), c.definite.reason == Reason::HOLDS);
    }
}

TEST(Definiteness, RefusesMatricesThatAreNotSymmetricOrNotSquare)
{
    const auto message = [](const Matrix& m) {
        return exact_test::messageOf<math::MatrixException>([&] { checkPositiveSemidefinite(m); });
    };
    EXPECT_EQ(message(make({{1, 2}, {3, 4}})),
              "Definiteness needs a symmetric matrix: entries (0,1) and (1,0) differ");
    // A non-zero entry whose mirror is zero, in either triangle.
    EXPECT_EQ(message(make({{1, 0, 0}, {0, 1, 0}, {0, 5, 1}})),
              "Definiteness needs a symmetric matrix: entries (1,2) and (2,1) differ");
    EXPECT_EQ(message(make({{1, 0, 5}, {0, 1, 0}, {0, 0, 1}})),
              "Definiteness needs a symmetric matrix: entries (0,2) and (2,0) differ");
    EXPECT_EQ(message(make({{1, 2, 3}, {2, 4, 6}})), "Definiteness needs a square matrix, not (2x3)");
    EXPECT_EQ(exact_test::messageOf<math::MatrixException>([] { checkPositiveDefinite(make({{0, 1}, {2, 0}})); }),
              "Definiteness needs a symmetric matrix: entries (0,1) and (1,0) differ");
}

// A = L D L' with L unit lower triangular and sparse: by the law of inertia
// A is semidefinite exactly when no entry of D is negative, definite when
// all are positive, and the decomposition meets the entries of D as its
// pivots, so the first offending one is the row it reports.
TEST(Definiteness, AgreesWithTheInertiaOfBuiltDecompositions)
{
    std::mt19937 random(7);
    const std::uint32_t n = 40;
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        Matrix l(n, n, Decimal(0));
        std::vector<int> d(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            l(i, i) = Decimal(1);
            for (std::uint32_t j = 0; j < i; ++j) {
                if (random() % 8 == 0) {
                    l(i, j) = Decimal(mpq_class(static_cast<long>(random() % 7) - 3, 1 + random() % 4));
                }
            }
            // Mostly positive; some zero; now and then negative.
            const unsigned pick = random() % 40;
            d[i] = pick == 0 ? -1 : pick < 6 ? 0 : static_cast<int>(pick % 5) + 1;
        }
        Matrix dl(n, n, Decimal(0));
        for (std::uint32_t i = 0; i < n; ++i) {
            for (std::uint32_t j = 0; j <= i; ++j) {
                dl(j, i) = Decimal(d[j]) * l(i, j);
            }
        }
        const Matrix a = l * dl;
        Expected semidefinite = holds, definite = holds;
        for (std::uint32_t k = n; k-- > 0;) {
            if (d[k] < 0) {
                semidefinite = {Reason::NEGATIVE_PIVOT, k};
            }
            if (d[k] <= 0) {
                definite = {d[k] < 0 ? Reason::NEGATIVE_PIVOT : Reason::ZERO_PIVOT, k};
            }
        }
        expectCheck(checkPositiveSemidefinite(a), semidefinite);
        expectCheck(checkPositiveDefinite(a), definite);
    }
}

} // namespace
