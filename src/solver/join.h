#ifndef KORVANTH_SOLVER_JOIN_H
#define KORVANTH_SOLVER_JOIN_H

#include <ostream>

namespace solver {

// Writes the elements of a range with their stream operators, the separator
// between neighbours only.
template<class Range>
std::ostream& writeJoined(std::ostream& os, const Range& range, const char* separator)
{
    bool first = true;
    for (const auto& element : range) {
        if (!first) {
            os << separator;
        }
        first = false;
        os << element;
    }
    return os;
}

} // namespace solver

#endif
