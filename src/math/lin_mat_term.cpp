/*
 * Turns a term kind into its name, which TLinMatTerm::kindWord() puts into error messages; a value
 * outside the four kinds throws InternalError.
 */
#include "math/lin_mat_term.h"

namespace math {

std::ostream& operator<<(std::ostream& os, TLinMatTermType type)
{
    switch (type) {
    case TLinMatTermType::NONE:
        return os << "NONE";
    case TLinMatTermType::CONSTANT:
        return os << "CONSTANT";
    case TLinMatTermType::SCALAR:
        return os << "SCALAR";
    case TLinMatTermType::PRODUCT:
        return os << "PRODUCT";
    }
    throw utils::InternalError("unhandled case");
}

} // namespace math
