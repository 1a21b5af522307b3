/*
 * Names the three comparisons a relation can make and sorts them by their integer values, so
 * renumbering them also changes how relations are ordered.
 */
#ifndef KORVANTH_MATH_RELATION_TYPE_H
#define KORVANTH_MATH_RELATION_TYPE_H

#include <ostream>

#include "math/order.h"

namespace math {

// How expression + gap is compared with zero.
enum class RelationType : int {
    EQ = 1,  // "=="
    GE = 2,  // ">="
    GT = 3   // ">"
};

std::ostream& operator<<(std::ostream& stream, RelationType type);

template<>
class Order<RelationType> {
public:
    bool operator()(RelationType a, RelationType b) const
    {
        return static_cast<int>(a) < static_cast<int>(b);
    }
};

} // namespace math

#endif
