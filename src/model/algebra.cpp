/*
 * Prints an assignment map with the separator put before each entry but the first, so an empty map
 * prints nothing.
 */
#include "model/algebra.h"

namespace model {

std::ostream& writeAssignments(std::ostream& os, const std::map<math::Symbol, math::Polynomial>& entries,
                               const char* assign)
{
    const char* separator = "";
    for (const auto& [x, p] : entries) {
        os << separator << x << assign << p;
        separator = ", ";
    }
    return os;
}

} // namespace model
