#ifndef KORVANTH_MATH_ROUNDING_H
#define KORVANTH_MATH_ROUNDING_H

#include "math/decimal.h"

namespace math {

// The rational with the smallest denominator (and, among those, the
// smallest numerator in absolute value) in the closed interval [low, high];
// 0 when the interval holds 0. Raises MathException when low > high.
Decimal simplestBetween(const Decimal& low, const Decimal& high);

} // namespace math

#endif
