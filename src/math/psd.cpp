#include "math/psd.h"

#include <map>
#include <sstream>
#include <vector>

#include <gmpxx.h>

namespace math {

namespace {

// The upper triangle (diagonal included) of the symmetric matrix still to be
// eliminated, one ordered row of non-zero entries per row: the Gram matrices
// this serves hold few non-zeros, and elimination fills in only where a
// pivot row reaches.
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

// Symmetric elimination in the given order. A positive pivot leaves a Schur
// complement that has the property exactly when the matrix has it. A zero
// pivot is harmless for semidefiniteness only when its whole remaining row
// is zero (then the row drops out); otherwise a direction mixing that row
// with another makes the form negative.
DefinitenessCheck decompose(const TMatrix<Decimal>& m, bool definite)
{
    std::vector<Row> upper = upperTriangle(m);
    DefinitenessCheck result;
    mpq_class factor;
    for (std::uint32_t k = 0; k < upper.size(); ++k) {
        Row& row = upper[k];
        auto rest = row.begin();
        const bool zeroPivot = rest == row.end() || rest->first != k;
        if (!zeroPivot && rest->second < 0) {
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
        const mpq_class& pivot = rest->second;
        ++rest;
        // Row i of the complement loses (row[i] / pivot) * row[j] at every
        // column j >= i that this row reaches.
        for (auto i = rest; i != row.end(); ++i) {
            factor = i->second / pivot;
            Row& target = upper[i->first];
            for (auto j = i; j != row.end(); ++j) {
                auto entry = target.lower_bound(j->first);
                if (entry != target.end() && entry->first == j->first) {
                    entry->second -= factor * j->second;
                    if (sgn(entry->second) == 0) {
                        target.erase(entry);
                    }
                } else {
                    target.emplace_hint(entry, j->first, -(factor * j->second));
                }
            }
        }
        Row().swap(row);
    }
    return result;
}

} // namespace

DefinitenessCheck checkPositiveSemidefinite(const TMatrix<Decimal>& m) { return decompose(m, false); }

DefinitenessCheck checkPositiveDefinite(const TMatrix<Decimal>& m) { return decompose(m, true); }

} // namespace math
