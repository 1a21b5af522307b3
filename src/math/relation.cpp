/*
 * Prints a relation type as its comparison sign and compiles the two relation classes that the
 * header declares extern, so that other files link to them.
 */
#include "math/relation.h"

#include "utils/exception.h"

namespace math {

std::ostream& operator<<(std::ostream& stream, RelationType type)
{
    switch (type) {
    case RelationType::EQ: return stream << "==";
    case RelationType::GE: return stream << ">=";
    case RelationType::GT: return stream << ">";
    }
    throw utils::InternalError("unhandled case");
}

template class Relation<TPolynomial<Symbol, Decimal>>;
template class Relation<TParamPolynomial<Symbol, Parameter, Decimal>>;

} // namespace math
