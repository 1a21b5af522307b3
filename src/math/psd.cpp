#include "math/psd.h"

#include <algorithm>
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
DefinitenessCheck decompose(const TMatrix<Decimal>& m, bool definite)
{
    std::vector<IntegerRow> upper(m.rows());
    {
        const std::vector<Row> rational = upperTriangle(m);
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

} // namespace

DefinitenessCheck checkPositiveSemidefinite(const TMatrix<Decimal>& m) { return decompose(m, false); }

DefinitenessCheck checkPositiveDefinite(const TMatrix<Decimal>& m) { return decompose(m, true); }

} // namespace math
