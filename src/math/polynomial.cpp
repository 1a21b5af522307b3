#include "math/polynomial.h"

namespace math {

// The powers and monomials are instantiated here, beside the polynomials,
// since some of their operations give polynomials.
template class TBaseTerm<Symbol, Decimal>;
template class TMonomial<Symbol, Decimal>;
template class TPolynomial<Symbol, Decimal>;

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
