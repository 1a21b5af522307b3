/*
 * Compiles the normal-form templates once for polynomials over Symbol and Decimal, matching the
 * header's extern declarations, and builds the size-limit error.
 */
#include "math/dnf.h"

namespace math {

void throwDNFTooLarge(const char* what)
{
    throw LogicException(std::string("disjunctive normal form too large: more than ") +
                         std::to_string(MAX_DNF_SIZE) + " " + what);
}

template class TDNFLiteral<TPolynomial<Symbol, Decimal>>;
template class TDNFConjunct<TPolynomial<Symbol, Decimal>>;
template class TDNFDisjunct<TPolynomial<Symbol, Decimal>>;

} // namespace math
