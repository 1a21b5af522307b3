/*
 * Holds the single compiled copy of the parametric term and polynomial templates for Symbol,
 * Parameter and Decimal, together with their zero constant and zero test.
 */
#include "math/param_polynomial.h"

namespace math {

template class TParamMonomial<Symbol, Parameter, Decimal>;
template class TParamPolynomial<Symbol, Parameter, Decimal>;
template std::ostream& operator<<(std::ostream&, const TParamMonomial<Symbol, Parameter, Decimal>&);
template std::ostream& operator<<(std::ostream&, const TParamPolynomial<Symbol, Parameter, Decimal>&);

// The zero is built once, on the first call, and returned by reference, so callers share one
// object.
template<>
const TParamPolynomial<Symbol, Parameter, Decimal>& getZero<TParamPolynomial<Symbol, Parameter, Decimal>>()
{
    static const TParamPolynomial<Symbol, Parameter, Decimal> zero(getZero<Decimal>(),
                                                                  TParamMonomial<Symbol, Parameter, Decimal>::getDefaultParameter());
    return zero;
}

template<>
bool is_zero<TParamPolynomial<Symbol, Parameter, Decimal>>(const TParamPolynomial<Symbol, Parameter, Decimal>& value)
{
    static const TParamPolynomial<Symbol, Parameter, Decimal> zero(getZero<TParamPolynomial<Symbol, Parameter, Decimal>>());
    // Compares whole term lists, so parameters count as well as coefficients.
    return value == zero;
}

} // namespace math
