#ifndef KORVANTH_MATH_CONVEX_HULL_H
#define KORVANTH_MATH_CONVEX_HULL_H

#include <map>
#include <memory>
#include <utility>

#include "math/point.h"
#include "math/polytope.h"
#include "math/symbol.h"

namespace math {

// The exact convex hull of a polytope's points. The geometry lives behind
// Impl so that only one translation unit sees the geometry library.
class ConvexHull {
public:
    class Impl {
    public:
        virtual ~Impl() = 0;
        virtual bool contains(const Point& point, bool strict) const = 0;

        static std::shared_ptr<Impl> create(const Polytope& polytope);
    };

    explicit ConvexHull(const Polytope& polytope);

    // With strict false a point on the boundary counts as contained.
    bool contains(const Point& point, bool strict) const;

    // Diagnostic character map of the section through the axes x and y
    // (all other axes 0), on standard output.
    void dumpField2d(const Symbol& x, int xFrom, int xTo, const Symbol& y, int yFrom, int yTo) const;

    // Writes every lattice point of the box that the hull contains on
    // standard output, the first axis turning slowest.
    void listField(const std::map<Symbol, std::pair<unsigned int, unsigned int> >& ranges) const;

private:
    std::shared_ptr<Impl> impl_;
};

typedef std::map<Symbol, std::pair<unsigned int, unsigned int> >::const_iterator FieldRangeIterator;

void recListField(const ConvexHull& hull, FieldRangeIterator first, FieldRangeIterator last, Point point);

} // namespace math

#endif
