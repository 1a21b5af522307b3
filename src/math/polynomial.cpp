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

bool solveForLinearSymbol(const TPolynomial<Symbol, Decimal>& p, Symbol& symbol, TPolynomial<Symbol, Decimal>& value)
{
    std::map<Symbol, unsigned> exponents;
    p.maxExponents(exponents);
    const auto linear = std::find_if(exponents.begin(), exponents.end(),
                                     [](const std::pair<const Symbol, unsigned>& e) { return e.second == 1; });
    if (linear == exponents.end()) {
        return false;
    }
    const Decimal c = p.coefficient(linear->first);
    value = p - TPolynomial<Symbol, Decimal>(linear->first, 1, c);
    value /= -c;
    symbol = linear->first;
    return true;
}

} // namespace math
