#ifndef KORVANTH_MATH_PSD_H
#define KORVANTH_MATH_PSD_H

#include <cstdint>

#include "math/decimal.h"
#include "math/matrix.h"

namespace math {

// The outcome of an exact definiteness test of a symmetric matrix. A matrix
// that has the property mostly shows it by a short certificate; every other
// one goes through an exact symmetric elimination (fraction-free, over the
// integers) in the given order of rows, which names the row where it failed.
struct DefinitenessCheck {
    enum class Reason {
        // The matrix has the property.
        HOLDS,
        // The pivot of row `index` is negative.
        NEGATIVE_PIVOT,
        // The pivot of row `index` is zero while the rest of its row is not:
        // some direction makes the form negative.
        ZERO_PIVOT_WITH_NONZERO_ROW,
        // The pivot of row `index` is zero and so is the rest of its row
        // (definiteness only): the matrix is singular.
        ZERO_PIVOT,
    };

    Reason reason = Reason::HOLDS;
    // The row (of the given matrix) where the decomposition failed; 0 when it
    // holds.
    std::uint32_t index = 0;

    bool holds() const { return reason == Reason::HOLDS; }
    explicit operator bool() const { return holds(); }
};

// Whether x' m x >= 0 for every rational x, decided in exact arithmetic. A
// matrix that is not square or not symmetric raises MatrixException. The
// empty matrix is positive semidefinite.
DefinitenessCheck checkPositiveSemidefinite(const TMatrix<Decimal>& m);

// Whether x' m x > 0 for every x other than 0; same rules as above. The
// empty matrix is positive definite.
DefinitenessCheck checkPositiveDefinite(const TMatrix<Decimal>& m);

// Whether a short certificate (a factor proposed in floating point, with an
// exact residual that is diagonally dominant) shows x' m x >= 0 for every x:
// true is a proof, false decides nothing. Cheap where the matrix is safely
// inside the cone; a singular matrix other than by zero rows, or one too
// close to singular for doubles, has no such certificate. Same rules for m
// as above.
bool hasSemidefiniteCertificate(const TMatrix<Decimal>& m);

inline bool isPositiveSemidefinite(const TMatrix<Decimal>& m) { return checkPositiveSemidefinite(m).holds(); }
inline bool isPositiveDefinite(const TMatrix<Decimal>& m) { return checkPositiveDefinite(m).holds(); }

} // namespace math

#endif
