/*
 * Declares a copyable set of points, kept in a single Data record behind a holder.
 */
#ifndef KORVANTH_MATH_POLYTOPE_H
#define KORVANTH_MATH_POLYTOPE_H

#include <iosfwd>
#include <set>

#include "math/point.h"
#include "utils/shared_data.h"

namespace math {

// A finite set of lattice points; its convex hull is a ConvexHull.
class Polytope {
public:
    // PointCompare settles identity as well as order: two points it ranks neither way count as
    // one.
    typedef std::set<Point, PointCompare> PointSet;

    struct Data {
        PointSet points;
    };

    Polytope();
    Polytope(const Polytope& other) = default;
    Polytope& operator=(const Polytope& other) = default;
    ~Polytope() = default;

    // Returned by value, so later edits here do not reach the caller's set.
    PointSet pointSet() const;
    void addPoint(const Point& point);
    void delPoint(const Point& point);
    bool empty() const;

private:
    utils::SharedData<Data> data_;
};

std::ostream& operator<<(std::ostream& os, const Polytope& polytope);

} // namespace math

#endif
