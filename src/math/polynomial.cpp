#include "math/polynomial.h"

namespace math {

template<>
const TPolynomial<Symbol, Decimal>& getZero<TPolynomial<Symbol, Decimal> >()
{
    static const TPolynomial<Symbol, Decimal> zero(getZero<Decimal>());
    return zero;
}

template<>
bool is_zero<TPolynomial<Symbol, Decimal> >(const TPolynomial<Symbol, Decimal>& value)
{
    static const TPolynomial<Symbol, Decimal> zero = getZero<TPolynomial<Symbol, Decimal> >();
    return value == zero;
}

} // namespace math
