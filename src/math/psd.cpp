#include "math/psd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <sstream>
#include <vector>

#include <gmpxx.h>

namespace math {

namespace {

// The upper triangle (diagonal included) of a symmetric matrix, one ordered
// row of non-zero entries per row: the Gram matrices this serves hold few
// non-zeros, and elimination fills in only where a pivot row reaches.
typedef std::map<std::uint32_t, mpq_class> Row;

std::vector<Row> upperTriangle(const TMatrix<Decimal>& m)
{
    if (m.rows() != m.columns()) {
        std::ostringstream message;
        message << "Definiteness needs a square matrix, not (" << m.rows() << "x" << m.columns() << ")";
        throw MatrixException(message.str());
    }
    std::vector<Row> upper(m.rows());
    // The strictly lower triangle, transposed, to be compared with the upper.
    std::vector<Row> mirrored(m.rows());
    m.forEachNonZero([&](std::uint32_t r, std::uint32_t c, const Decimal& value) {
        (r <= c ? upper[r][c] : mirrored[c][r]) = value.toGMPRational();
    });
    for (std::uint32_t r = 0; r < m.rows(); ++r) {
        auto u = upper[r].begin();
        if (u != upper[r].end() && u->first == r) {
            ++u;
        }
        auto l = mirrored[r].begin();
        for (; u != upper[r].end() && l != mirrored[r].end(); ++u, ++l) {
            if (u->first != l->first || u->second != l->second) {
                break;
            }
        }
        if (u != upper[r].end() || l != mirrored[r].end()) {
            const std::uint32_t c = u == upper[r].end() ? l->first
                                    : l == mirrored[r].end() ? u->first
                                                             : std::min(u->first, l->first);
            std::ostringstream message;
            message << "Definiteness needs a symmetric matrix: entries (" << r << "," << c << ") and (" << c << ","
                    << r << ") differ";
            throw MatrixException(message.str());
        }
    }
    return upper;
}

// An entry of the fraction-free elimination below: its value as it was
// after `stamp` pivots.
struct Entry {
    mpz_class value;
    std::uint32_t stamp;
};

typedef std::map<std::uint32_t, Entry> IntegerRow;

// Symmetric elimination in the given order. A positive pivot leaves a Schur
// complement that has the property exactly when the matrix has it. A zero
// pivot is harmless for semidefiniteness only when its whole remaining row
// is zero (then the row drops out); otherwise a direction mixing that row
// with another makes the form negative.
//
// The elimination is fraction-free (Bareiss): scaled to integers by a
// positive factor, the entries after t pivots are minors of the matrix, the
// Schur complement times the t-th pivot, and each step divides exactly by
// the pivot before it. Rationals would cost a gcd at every operation. An
// entry that a pivot row does not reach only grows by the ratio of two
// pivots; it is brought up to date when it is next read, so that the work
// stays with the entries that the pivot rows reach.
DefinitenessCheck decompose(const std::vector<Row>& rational, bool definite)
{
    std::vector<IntegerRow> upper(rational.size());
    {
        mpz_class scale(1);
        for (const Row& row : rational) {
            for (const auto& entry : row) {
                mpz_lcm(scale.get_mpz_t(), scale.get_mpz_t(), entry.second.get_den_mpz_t());
            }
        }
        for (std::uint32_t r = 0; r < rational.size(); ++r) {
            for (const auto& entry : rational[r]) {
                mpz_class value = scale / entry.second.get_den();
                value *= entry.second.get_num();
                upper[r].emplace_hint(upper[r].end(), entry.first, Entry{value, 0});
            }
        }
    }
    // pivots[t]: the t-th pivot; pivots[0] = 1.
    std::vector<mpz_class> pivots(1, mpz_class(1));
    const auto bringUpToDate = [&pivots](Entry& entry) {
        const std::uint32_t now = static_cast<std::uint32_t>(pivots.size() - 1);
        if (entry.stamp != now) {
            entry.value *= pivots[now];
            mpz_divexact(entry.value.get_mpz_t(), entry.value.get_mpz_t(), pivots[entry.stamp].get_mpz_t());
            entry.stamp = now;
        }
    };
    DefinitenessCheck result;
    mpz_class product;
    for (std::uint32_t k = 0; k < upper.size(); ++k) {
        IntegerRow& row = upper[k];
        for (auto& entry : row) {
            bringUpToDate(entry.second);
        }
        auto rest = row.begin();
        const bool zeroPivot = rest == row.end() || rest->first != k;
        // Every earlier pivot is positive, so the sign of this one is that of
        // the rational pivot.
        if (!zeroPivot && sgn(rest->second.value) < 0) {
            result.reason = DefinitenessCheck::Reason::NEGATIVE_PIVOT;
            result.index = k;
            return result;
        }
        if (zeroPivot) {
            if (definite || !row.empty()) {
                result.reason = row.empty() ? DefinitenessCheck::Reason::ZERO_PIVOT
                                            : DefinitenessCheck::Reason::ZERO_PIVOT_WITH_NONZERO_ROW;
                result.index = k;
                return result;
            }
            continue;
        }
        const mpz_class pivot = rest->second.value;
        const mpz_class& previous = pivots.back();
        const std::uint32_t next = static_cast<std::uint32_t>(pivots.size());
        ++rest;
        // Entry (i, j) of the complement becomes (pivot a_ij - a_ki a_kj) /
        // previous at every i <= j that this row reaches.
        for (auto i = rest; i != row.end(); ++i) {
            IntegerRow& target = upper[i->first];
            for (auto j = i; j != row.end(); ++j) {
                product = i->second.value * j->second.value;
                auto entry = target.lower_bound(j->first);
                if (entry != target.end() && entry->first == j->first) {
                    Entry& e = entry->second;
                    bringUpToDate(e);
                    e.value *= pivot;
                    e.value -= product;
                    if (sgn(e.value) == 0) {
                        target.erase(entry);
                        continue;
                    }
                    mpz_divexact(e.value.get_mpz_t(), e.value.get_mpz_t(), previous.get_mpz_t());
                    e.stamp = next;
                } else {
                    product = -product;
                    mpz_divexact(product.get_mpz_t(), product.get_mpz_t(), previous.get_mpz_t());
                    target.emplace_hint(entry, j->first, Entry{product, next});
                }
            }
        }
        pivots.push_back(pivot);
        IntegerRow().swap(row);
    }
    return result;
}

// The elimination above works on numbers that grow with every pivot: the
// minors of a matrix whose entries have long denominators are longer still.
// A certificate keeps the work with numbers as short as the entries: a
// floating-point Cholesky factor L of the matrix less a small multiple of
// the identity, read as an exact matrix of dyadic rationals, leaves an exact
// residual E = T - L L'. Where every diagonal entry of E is at least the sum
// of the magnitudes of the rest of its row, E is positive semidefinite (each
// eigenvalue lies in a Gershgorin disc to the right of 0), and so is T =
// L L' + E. Floating point only proposes L: the acceptance rests on exact
// identities and exact comparisons with 0. The matrix is first scaled by
// powers of two, T = D Q D with D diagonal, so that its diagonal lies near 1
// whatever the magnitudes of Q; T and Q are semidefinite together.
//
// A matrix that is singular (other than by zero rows) or too close to it
// for doubles has no such certificate; nor has one that is not
// semidefinite. Those are left to the elimination.

// Past this order the dense factor no longer pays; the elimination follows
// the sparsity of the matrix.
const std::uint32_t CERTIFICATE_LIMIT = 1000;
// L is read on the grid 2^-FACTOR_BITS. Its entries are at most 4 in
// magnitude (checked), so they are integers below 2^55 there, their
// products below 2^110, and sums of up to 2^16 products stay within 128 bits.
const int FACTOR_BITS = 52;
// E is bounded on the finer grid 2^-RESIDUAL_BITS, which costs each row far
// less than the shift leaves it.
const int RESIDUAL_BITS = 2 * FACTOR_BITS + 16;
// Scale exponents beyond this leave doubles behind.
const long SCALE_LIMIT = 4096;

__extension__ typedef __int128 Wide;
static_assert(sizeof(unsigned long) == 8, "a limb of the conversion below is 64 bits");

void assign(mpz_class& target, Wide value)
{
    __extension__ typedef unsigned __int128 UnsignedWide;
    const bool negative = value < 0;
    const UnsignedWide magnitude = negative ? -static_cast<UnsignedWide>(value) : static_cast<UnsignedWide>(value);
    mpz_set_ui(target.get_mpz_t(), static_cast<unsigned long>(magnitude >> 64));
    mpz_mul_2exp(target.get_mpz_t(), target.get_mpz_t(), 64);
    mpz_add_ui(target.get_mpz_t(), target.get_mpz_t(), static_cast<unsigned long>(magnitude));
    if (negative) {
        mpz_neg(target.get_mpz_t(), target.get_mpz_t());
    }
}

// q as m 2^exponent with |m| in (1/2, 2) up to rounding, however long its
// numerator and denominator: neither is converted to a double whole.
double splitExponent(const mpq_class& q, long& exponent)
{
    long numerator = 0;
    long denominator = 0;
    const double n = mpz_get_d_2exp(&numerator, q.get_num_mpz_t());
    const double d = mpz_get_d_2exp(&denominator, q.get_den_mpz_t());
    exponent = numerator - denominator;
    return n / d;
}

// q / 2^shift as the nearest double or thereabouts, without overflow on
// the way; infinity when it has none.
double scaledDouble(const mpq_class& q, long shift)
{
    long exponent = 0;
    const double mantissa = splitExponent(q, exponent);
    exponent -= shift;
    if (exponent > 4 * SCALE_LIMIT) {
        return std::numeric_limits<double>::infinity();
    }
    return std::ldexp(mantissa, static_cast<int>(std::max(exponent, -4 * SCALE_LIMIT)));
}

class Certificate {
public:
    explicit Certificate(const std::vector<Row>& upper) : upper_(upper) {}

    bool holds(bool definite)
    {
        if (!scale(definite)) {
            return false;
        }
        // The shift covers what doubles lose in the factor: a backward error
        // of at most about (k + 1) u |L| |L'| per entry, so 2 (k + 1) k u per
        // row for rows of L of norm at most sqrt(2), with room to spare. (A
        // second, smaller shift for matrices closer to singular proved
        // nothing more on any matrix the tests and benchmarks meet.)
        const double k = static_cast<double>(size_);
        const double u = std::numeric_limits<double>::epsilon() / 2;
        return factor(4 * (k + 1) * (k + 1) * u) && residualDominated(definite);
    }

private:
    // Keeps the rows with a positive diagonal entry and finds their scale;
    // false when a row rules the certificate out.
    bool scale(bool definite)
    {
        const std::uint32_t n = static_cast<std::uint32_t>(upper_.size());
        if (n > CERTIFICATE_LIMIT) {
            return false;
        }
        position_.assign(n, -1);
        std::vector<bool> zero(n, false);
        for (std::uint32_t r = 0; r < n; ++r) {
            const Row& row = upper_[r];
            if (row.empty() || row.begin()->first != r) {
                // A zero diagonal entry: semidefinite only with its whole row
                // zero, and then the row drops out.
                if (definite || !row.empty()) {
                    return false;
                }
                zero[r] = true;
            } else if (sgn(row.begin()->second) <= 0) {
                return false;
            }
        }
        for (std::uint32_t r = 0; r < n; ++r) {
            for (const auto& entry : upper_[r]) {
                if (zero[entry.first]) {
                    return false;
                }
            }
        }
        kept_.clear();
        exponent_.clear();
        for (std::uint32_t r = 0; r < n; ++r) {
            if (zero[r]) {
                continue;
            }
            position_[r] = static_cast<long>(kept_.size());
            kept_.push_back(r);
            // With D_rr = 2^-s for s = floor((log2 Q_rr + 1) / 2), T_rr lies
            // in [1/2, 2) (up to rounding), so no entry of L exceeds 2 in
            // magnitude.
            long e = 0;
            const double mantissa = splitExponent(upper_[r].begin()->second, e);
            if (e > 2 * SCALE_LIMIT || e < -2 * SCALE_LIMIT) {
                return false;
            }
            exponent_.push_back(static_cast<long>(std::floor((static_cast<double>(e) + std::log2(mantissa) + 1) / 2)));
        }
        size_ = static_cast<std::uint32_t>(kept_.size());
        if (size_ == 0) {
            return true;
        }
        const std::size_t k = size_;
        scaled_.assign(k * k, 0.0);
        exact_.assign(k * k, nullptr);
        for (std::uint32_t a = 0; a < size_; ++a) {
            for (const auto& entry : upper_[kept_[a]]) {
                // Entry (a, b) of the upper triangle stored as (b, a) of the
                // lower, which the factor reads row by row.
                const std::size_t b = static_cast<std::size_t>(position_[entry.first]);
                const double value = scaledDouble(entry.second, exponent_[a] + exponent_[b]);
                if (!std::isfinite(value)) {
                    return false;
                }
                scaled_[b * k + a] = value;
                exact_[b * k + a] = &entry.second;
            }
        }
        return true;
    }

    // L with L L' = T - shift I in doubles, read on the grid of FACTOR_BITS.
    bool factor(double shift)
    {
        const std::size_t k = size_;
        std::vector<double> l(scaled_);
        for (std::size_t i = 0; i < k; ++i) {
            double* li = &l[i * k];
            for (std::size_t j = 0; j <= i; ++j) {
                const double* lj = &l[j * k];
                double v = li[j];
                for (std::size_t c = 0; c < j; ++c) {
                    v -= li[c] * lj[c];
                }
                if (j < i) {
                    li[j] = v / lj[j];
                } else {
                    v -= shift;
                    if (!(v > 0.0)) {
                        return false;
                    }
                    li[i] = std::sqrt(v);
                }
            }
        }
        grid_.assign(k * k, 0);
        for (std::size_t i = 0; i < k; ++i) {
            for (std::size_t j = 0; j <= i; ++j) {
                const double v = l[i * k + j];
                if (!(std::fabs(v) <= 4.0)) {
                    return false;
                }
                grid_[i * k + j] = std::llround(std::ldexp(v, FACTOR_BITS));
            }
        }
        return true;
    }

    // Whether E = T - L L' has every diagonal entry at least the sum of the
    // magnitudes of the rest of its row, decided exactly on bounds: below
    // for the diagonal, above for the rest.
    bool residualDominated(bool definite)
    {
        const std::size_t k = size_;
        std::vector<mpz_class> diagonal(k);
        std::vector<mpz_class> rest(k);
        mpz_class scaled, low, high, product;
        for (std::size_t a = 0; a < k; ++a) {
            if (definite && grid_[a * k + a] == 0) {
                return false; // L singular: L L' + E need not be definite
            }
            const std::int64_t* ma = &grid_[a * k];
            for (std::size_t b = 0; b <= a; ++b) {
                const std::int64_t* mb = &grid_[b * k];
                Wide sum = 0;
                for (std::size_t c = 0; c <= b; ++c) {
                    sum += static_cast<Wide>(ma[c]) * mb[c];
                }
                // (L L')_ab on the residual grid: an integer.
                assign(product, sum);
                mpz_mul_2exp(product.get_mpz_t(), product.get_mpz_t(), RESIDUAL_BITS - 2 * FACTOR_BITS);
                // T_ab on the residual grid, between two integers.
                const mpq_class* t = exact_[a * k + b];
                if (t == nullptr) {
                    low = 0;
                    high = 0;
                } else {
                    const long shift = RESIDUAL_BITS - exponent_[a] - exponent_[b];
                    if (shift >= 0) {
                        mpz_mul_2exp(scaled.get_mpz_t(), t->get_num_mpz_t(), static_cast<mp_bitcnt_t>(shift));
                        mpz_fdiv_q(low.get_mpz_t(), scaled.get_mpz_t(), t->get_den_mpz_t());
                        mpz_cdiv_q(high.get_mpz_t(), scaled.get_mpz_t(), t->get_den_mpz_t());
                    } else {
                        mpz_mul_2exp(scaled.get_mpz_t(), t->get_den_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
                        mpz_fdiv_q(low.get_mpz_t(), t->get_num_mpz_t(), scaled.get_mpz_t());
                        mpz_cdiv_q(high.get_mpz_t(), t->get_num_mpz_t(), scaled.get_mpz_t());
                    }
                }
                low -= product;
                high -= product;
                if (a == b) {
                    diagonal[a] = low;
                } else {
                    // |E_ab| is at most max(high, -low).
                    mpz_neg(low.get_mpz_t(), low.get_mpz_t());
                    const mpz_class& bound = high < low ? low : high;
                    rest[a] += bound;
                    rest[b] += bound;
                }
            }
        }
        for (std::size_t a = 0; a < k; ++a) {
            if (diagonal[a] < rest[a]) {
                return false;
            }
        }
        return true;
    }

    const std::vector<Row>& upper_;
    // Position among the kept rows of each row, -1 for a zero row.
    std::vector<long> position_;
    std::vector<std::uint32_t> kept_;
    // D_aa = 2^-exponent_[a] for the kept rows.
    std::vector<long> exponent_;
    std::uint32_t size_ = 0;
    // T in doubles and exactly (Q's entry, scaled on use), lower triangle
    // row by row.
    std::vector<double> scaled_;
    std::vector<const mpq_class*> exact_;
    // L on the grid, lower triangle row by row.
    std::vector<std::int64_t> grid_;
};

DefinitenessCheck check(const TMatrix<Decimal>& m, bool definite)
{
    const std::vector<Row> upper = upperTriangle(m);
    if (Certificate(upper).holds(definite)) {
        return DefinitenessCheck();
    }
    return decompose(upper, definite);
}

} // namespace

DefinitenessCheck checkPositiveSemidefinite(const TMatrix<Decimal>& m) { return check(m, false); }

DefinitenessCheck checkPositiveDefinite(const TMatrix<Decimal>& m) { return check(m, true); }

bool hasSemidefiniteCertificate(const TMatrix<Decimal>& m) { return Certificate(upperTriangle(m)).holds(false); }

} // namespace math
