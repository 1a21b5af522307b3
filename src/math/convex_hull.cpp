// The one translation unit that includes the geometry library.
#include "math/convex_hull.h"

#include <cstdint>
#include <iostream>
#include <vector>

#include <CGAL/Convex_hull_d.h>
#include <CGAL/Gmpz.h>
#include <CGAL/Homogeneous_d.h>

#include "math/math_exception.h"
#include "utils/shared_data.h"

namespace math {

namespace cgal {

typedef CGAL::Homogeneous_d<CGAL::Gmpz> Kernel;
typedef CGAL::Convex_hull_d<Kernel> Hull;
typedef Kernel::Point_d HullPoint;

class ConvexHull : public math::ConvexHull::Impl {
public:
    struct Data {
        explicit Data(const Polytope& polytope);

        unsigned int dimension;
        std::map<Symbol, unsigned int> index;
        Hull hull;
        // The one distinct point of a hull of affine dimension 0: the
        // library cannot locate points against such a hull, so it is
        // answered here.
        std::vector<int> onlyPoint;
    };

    explicit ConvexHull(const Polytope& polytope);
    ~ConvexHull() override;

    bool contains(const Point& point, bool strict) const override;

private:
    utils::SharedData<Data> data_;
};

ConvexHull::Data::Data(const Polytope& polytope)
    : dimension(0)
    , hull(0, Kernel())
{
    const Polytope::PointSet points = polytope.pointSet();
    for (const Point& point : points) {
        for (const auto& entry : point.positions()) {
            if (index.emplace(entry.first, dimension).second) {
                ++dimension;
            }
        }
    }
    hull.clear(static_cast<int>(dimension));
    if (dimension == 0) {
        return;
    }
    std::vector<HullPoint> hullPoints;
    hullPoints.reserve(points.size());
    std::vector<int> coordinates;
    for (const Point& point : points) {
        if (!point.toVector(index, coordinates)) {
            throw MathException("Could not vectorize a point");
        }
        hullPoints.emplace_back(static_cast<int>(dimension), coordinates.begin(), coordinates.end());
    }
    if (!hullPoints.empty()) {
        hull.insert(hullPoints.begin(), hullPoints.end());
    }
    if (hull.current_dimension() == 0) {
        points.begin()->toVector(index, onlyPoint);
    }
}

ConvexHull::ConvexHull(const Polytope& polytope)
    : data_(polytope)
{
}

ConvexHull::~ConvexHull() = default;

bool ConvexHull::contains(const Point& point, bool strict) const
{
    std::vector<int> coordinates;
    if (!point.toVector(data_->index, coordinates) || data_->hull.dimension() == 0) {
        return false;
    }
    if (data_->hull.current_dimension() == 0) {
        // The hull's one point is its own vertex, so it lies on the
        // boundary; every other point is a dimension jump.
        return coordinates == data_->onlyPoint && !strict;
    }
    const HullPoint hullPoint(static_cast<int>(data_->dimension), coordinates.begin(), coordinates.end());
    if (data_->hull.is_dimension_jump(hullPoint)) {
        return false;
    }
    switch (data_->hull.bounded_side(hullPoint)) {
    case CGAL::ON_BOUNDED_SIDE:
        return true;
    case CGAL::ON_UNBOUNDED_SIDE:
        return false;
    case CGAL::ON_BOUNDARY:
        return !strict;
    }
    throw MathException("unknown relative position in switch");
}

} // namespace cgal

ConvexHull::Impl::~Impl() = default;

std::shared_ptr<ConvexHull::Impl> ConvexHull::Impl::create(const Polytope& polytope)
{
    return std::make_shared<cgal::ConvexHull>(polytope);
}

ConvexHull::ConvexHull(const Polytope& polytope)
    : impl_(Impl::create(polytope))
{
}

bool ConvexHull::contains(const Point& point, bool strict) const
{
    return impl_->contains(point, strict);
}

void ConvexHull::dumpField2d(const Symbol& x, int xFrom, int xTo, const Symbol& y, int yFrom, int yTo) const
{
    // 64-bit counters, so that a range ending at INT_MAX or INT_MIN ends.
    Point point;
    for (std::int64_t yValue = yTo; yValue >= yFrom; --yValue) {
        std::cout << yValue << "\t";
        point.setPostion(y, static_cast<int>(yValue));
        for (std::int64_t xValue = xFrom; xValue <= xTo; ++xValue) {
            point.setPostion(x, static_cast<int>(xValue));
            std::cout << (contains(point, false) ? "+" : " ") << "\t";
        }
        std::cout << std::endl;
    }
    std::cout << "y/x";
    for (std::int64_t xValue = xFrom; xValue <= xTo; ++xValue) {
        std::cout << "\t" << xValue;
    }
    std::cout << std::endl;
    std::cout << "y is " << y << std::endl;
    std::cout << "x is " << x << std::endl;
}

void ConvexHull::listField(const std::map<Symbol, std::pair<unsigned int, unsigned int> >& ranges) const
{
    recListField(*this, ranges.begin(), ranges.end(), Point());
}

void recListField(const ConvexHull& hull, FieldRangeIterator first, FieldRangeIterator last, Point point)
{
    if (first == last) {
        if (hull.contains(point, false)) {
            std::cout << point << std::endl;
        }
        return;
    }
    FieldRangeIterator rest = first;
    ++rest;
    for (std::uint64_t value = first->second.first; value <= first->second.second; ++value) {
        point.setPostion(first->first, static_cast<int>(value));
        recListField(hull, rest, last, point);
    }
}

} // namespace math
