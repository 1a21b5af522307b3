#include "math/dnf.h"

#include "math/polynomial.h"

namespace math {

template class TDNFLiteral<TPolynomial<Symbol, Decimal>>;
template class TDNFConjunct<TPolynomial<Symbol, Decimal>>;
template class TDNFDisjunct<TPolynomial<Symbol, Decimal>>;

} // namespace math
