/*
 * Changes go through write() on the holder and reads through its arrow operator; printing walks a
 * copy of the points in set order.
 */
#include "math/polytope.h"

#include <ostream>

namespace math {

Polytope::Polytope() = default;

Polytope::PointSet Polytope::pointSet() const
{
    return data_->points;
}

void Polytope::addPoint(const Point& point)
{
    // A point equivalent to one already held leaves the set unchanged.
    data_.write()->points.insert(point);
}

void Polytope::delPoint(const Point& point)
{
    data_.write()->points.erase(point);
}

bool Polytope::empty() const
{
    return data_->points.empty();
}

std::ostream& operator<<(std::ostream& os, const Polytope& polytope)
{
    os << "Polytope( {";
    bool first = true;
    for (const Point& point : polytope.pointSet()) {
        if (!first) {
            os << ",";
        }
        first = false;
        os << point;
    }
    return os << "} )";
}

} // namespace math
