#ifndef KORVANTH_MATH_REAL_ROOTS_H
#define KORVANTH_MATH_REAL_ROOTS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "math/decimal.h"

namespace math {

// The number of distinct real roots of the polynomial c_0 + c_1 x + ... +
// c_n x^n (coefficients by power, c_n not 0), by Sturm's theorem, in exact
// arithmetic. The remainder sequence is the subresultant sequence of the
// polynomial and its derivative, in integers: each member is divided by a
// factor known in advance, which keeps its numbers to the size of the
// subresultants without a gcd taken. Still they grow with the degree and
// the size of the coefficients, so the count is a budget: `work` bounds the
// sum, over the products and divisions made, of the sizes of their
// operands multiplied (in machine words). Past it, or without a non-zero
// leading coefficient, there is no count.
std::optional<std::size_t> countRealRoots(const std::vector<Decimal>& coefficients, std::uint64_t work);

} // namespace math

#endif
