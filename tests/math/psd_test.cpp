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

// A random unit lower triangular matrix with few entries below the diagonal.
Matrix sparseUnitLower(std::mt19937& random, std::uint32_t n)
{
    Matrix l(n, n, Decimal(0));
    for (std::uint32_t i = 0; i < n; ++i) {
        l(i, i) = Decimal(1);
        for (std::uint32_t j = 0; j < i; ++j) {
            if (random() % 8 == 0) {
                l(i, j) = Decimal(mpq_class(static_cast<long>(random() % 7) - 3, 1 + random() % 4));
            }
        }
    }
    return l;
}

// L diag(d) L', exactly.
Matrix congruent(const Matrix& l, const std::vector<Decimal>& d)
{
    const std::uint32_t n = l.rows();
    Matrix dl(n, n, Decimal(0));
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j <= i; ++j) {
            dl(j, i) = d[j] * l.at(i, j);
        }
    }
    return l * dl;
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
        const Matrix l = sparseUnitLower(random, n);
        std::vector<int> d(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            // Mostly positive; some zero; now and then negative.
            const unsigned pick = random() % 40;
            d[i] = pick == 0 ? -1 : pick < 6 ? 0 : static_cast<int>(pick % 5) + 1;
        }
        const Matrix a = congruent(l, std::vector<Decimal>(d.begin(), d.end()));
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

namespace certificate {

using math::hasSemidefiniteCertificate;

Decimal power2(long exponent)
{
    mpq_class value(1);
    if (exponent >= 0) {
        mpq_mul_2exp(value.get_mpq_t(), value.get_mpq_t(), static_cast<mp_bitcnt_t>(exponent));
    } else {
        mpq_div_2exp(value.get_mpq_t(), value.get_mpq_t(), static_cast<mp_bitcnt_t>(-exponent));
    }
    return Decimal(value);
}

// D m D for D = diag(2^e).
Matrix scaled(const Matrix& m, const std::vector<long>& e)
{
    Matrix result(m);
    for (std::uint32_t i = 0; i < m.rows(); ++i) {
        for (std::uint32_t j = 0; j < m.columns(); ++j) {
            result(i, j) = m.at(i, j) * power2(e[i] + e[j]);
        }
    }
    return result;
}

Matrix hilbert(std::uint32_t n)
{
    Matrix h(n, n, Decimal(0));
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < n; ++j) {
            h(i, j) = Decimal(mpq_class(1, i + j + 1));
        }
    }
    return h;
}

// The certificate only ever shows matrices that are semidefinite; where it
// finds none, the exact elimination still decides.
TEST(SemidefiniteCertificate, ShowsMatricesSafelyInsideTheConeAndLeavesTheRestToTheElimination)
{
    const Matrix definite = make({{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}});
    const Matrix indefinite = make({{2, -1, 0}, {-1, 2, -3}, {0, -3, 2}});
    Matrix barelyIndefinite = make({{0, 0}, {0, 0}});
    barelyIndefinite(0, 0) = Decimal(mpq_class(1, 2));
    barelyIndefinite(0, 1) = barelyIndefinite(1, 0) = Decimal(mpq_class(1, 3));
    barelyIndefinite(1, 1) = Decimal(mpq_class(2, 9)) - power2(-200);
    // Hilbert's matrix of order 12 is definite, with its smallest eigenvalue
    // below what doubles resolve next to its largest: no factor in floating
    // point shows it, the elimination must.
    Matrix belowDoubles = hilbert(12);
    struct Case {
        std::string name;
        Matrix m;
        bool certified;
        bool semidefinite;
    };
    const Case cases[] = {
        {"empty", Matrix(), true, true},
        {"zero matrix", make({{0, 0}, {0, 0}}), true, true},
        {"definite", definite, true, true},
        {"zero rows around a definite block", make({{0, 0, 0, 0}, {0, 2, 0, 1}, {0, 0, 0, 0}, {0, 1, 0, 1}}), true,
         true},
        {"singular, rank one", make({{1, 2, 3}, {2, 4, 6}, {3, 6, 9}}), false, true},
        {"barely indefinite", barelyIndefinite, false, false},
        {"indefinite", indefinite, false, false},
        {"zero pivot, non-zero row", make({{0, 1}, {1, 0}}), false, false},
        {"zero diagonal entry with a non-zero column", make({{1, 1, 0}, {1, 0, 0}, {0, 0, 1}}), false, false},
        {"negative diagonal", make({{1, 0}, {0, -1}}), false, false},
        {"definite below the resolution of doubles", belowDoubles, false, true},
        {"definite, entries from 2^-1400 to 2^1400", scaled(definite, {700, -700, 40}), true, true},
        {"indefinite, entries from 2^-1400 to 2^1400", scaled(indefinite, {700, -700, 40}), false, false},
        {"definite, entries beyond any double", scaled(definite, {9000, 0, -9000}), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasSemidefiniteCertificate(c.m), c.certified);
        EXPECT_EQ(math::isPositiveSemidefinite(c.m), c.semidefinite);
    }
    EXPECT_TRUE(math::isPositiveDefinite(belowDoubles));
    EXPECT_EQ(exact_test::messageOf<math::MatrixException>([] { hasSemidefiniteCertificate(make({{1, 2}, {3, 4}})); }),
              "Definiteness needs a symmetric matrix: entries (0,1) and (1,0) differ");
}

// Near the boundary of the cone, both ways: pivots of a hair's breadth
// (2^-40 to 2^-80 against entries near 1) lie below what the floating-point
// factor resolves. A certificate for one of the indefinite matrices would be
// a wrong "stable"; matrices well inside the cone must have one, or every
// proof pays for the elimination.
TEST(SemidefiniteCertificate, NeverShowsAnIndefiniteMatrixAndShowsTheWellConditionedOnes)
{
    std::mt19937 random(11);
    const std::uint32_t n = 30;
    int certified = 0;
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        const Matrix l = sparseUnitLower(random, n);
        const bool inside = trial % 3 == 0;
        std::vector<Decimal> d(n);
        bool semidefinite = true;
        for (std::uint32_t i = 0; i < n; ++i) {
            const unsigned pick = random() % 10;
            if (inside || pick >= 3) {
                d[i] = Decimal(static_cast<int>(random() % 4) + 1);
            } else {
                const Decimal hair = power2(-40 - static_cast<long>(random() % 41));
                d[i] = pick == 0 ? Decimal(0) - hair : pick == 1 ? hair : Decimal(0);
                semidefinite = semidefinite && pick != 0;
            }
        }
        const Matrix a = congruent(l, d);
        const bool shown = hasSemidefiniteCertificate(a);
        certified += shown;
        if (shown) {
            EXPECT_TRUE(semidefinite);
        }
        if (inside) {
            EXPECT_TRUE(shown);
        }
        EXPECT_EQ(math::isPositiveSemidefinite(a), semidefinite);
    }
    EXPECT_GE(certified, 20);
}

} // namespace certificate

} // namespace
