/*
 * Supplies shared state variables and short builders, so that the model tests can write
 * polynomials as plain expressions such as X * Y - num(1).
 */
#ifndef KORVANTH_TESTS_MODEL_MODEL_TEST_HELPERS_H
#define KORVANTH_TESTS_MODEL_MODEL_TEST_HELPERS_H

#include <string>

#include "math/decimal.h"
#include "math/symbol.h"
#include "model/algebra.h"
#include "support/stream_text.h"

namespace model_test {

using math::Polynomial;

inline const math::Symbol x("x", false, math::SymbolType::STATE);
inline const math::Symbol y("y", false, math::SymbolType::STATE);
inline const math::Symbol z("z", false, math::SymbolType::STATE);

// The polynomial 1*s, and constants, to write polynomials as expressions.
inline Polynomial var(const math::Symbol& s)
{
    return Polynomial(s, 1, math::Decimal(1));
}

inline Polynomial num(int value)
{
    return Polynomial(math::Decimal(value));
}

// These are built from the symbols above and must stay below them, because initialisation follows
// the order of definition.
inline const Polynomial X = var(x);
inline const Polynomial Y = var(y);
inline const Polynomial Z = var(z);

using test_support::text;

} // namespace model_test

#endif
