// The one translation unit that includes the geometry library.
#include "math/convex_hull.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include <gmpxx.h>

#include <CGAL/Convex_hull_d.h>
#include <CGAL/Gmpz.h>
#include <CGAL/Homogeneous_d.h>

#include "math/math_exception.h"
#include "utils/shared_data.h"
#include "utils/side_stack.h"

namespace math {

namespace cgal {

typedef CGAL::Homogeneous_d<CGAL::Gmpz> Kernel;
typedef CGAL::Convex_hull_d<Kernel> Hull;
typedef Kernel::Point_d HullPoint;

class ConvexHull : public math::ConvexHull::Impl {
public:
    struct Data {
        explicit Data(const Polytope& polytope);
        void insert(const std::vector<HullPoint>& points);
        // The side stack, mapped anew when it is too small for a search
        // through the triangulation as it is now.
        utils::SideStack& stackForSearch();
        void collectFacets();

        unsigned int dimension;
        std::map<Symbol, unsigned int> index;
        // The library's location query is not const (it marks the simplices
        // it visits) though it leaves the hull as it was.
        mutable Hull hull;
        // Where the library's searches through its triangulation run: their
        // recursion is as deep as the path they take, up to one call per
        // simplex, and the triangulation for a polynomial of degree 5 in 12
        // variables, some 200,000 simplices, took 16 MiB, twice a thread's
        // stack.
        std::unique_ptr<utils::SideStack> stack;
        // The one distinct point of a hull of affine dimension 0: the
        // library cannot locate points against such a hull, so it is
        // answered here.
        std::vector<int> onlyPoint;
        // A hull that fills its space (of dimension 2 or more) is the
        // intersection of the half-spaces c * x + c0 <= 0 of its facets
        // (c0 last); points are located against these, far faster than
        // the library's search through its triangulation.
        std::vector<std::vector<mpz_class> > facets;
    };

    explicit ConvexHull(const Polytope& polytope);
    ~ConvexHull() override;

    bool contains(const Point& point, bool strict) const override;

private:
    bool locate(const std::vector<int>& coordinates, bool strict) const;

    utils::SharedData<Data> data_;
};

namespace {

typedef std::vector<int> Coordinates;

// The stack a search may take per simplex of the triangulation, bounded
// and unbounded ones alike: it visits each at most once, so its recursion
// is at most that deep, and an insertion's searches only pass the simplices
// that were there before it. The largest frame of the library's recursive
// functions is some 300 bytes in an optimised build and just under 1 KiB
// with AddressSanitizer. The stack's address space is reserved in full,
// about as much as the triangulation itself takes in 10 or 12 dimensions,
// while only the depth actually reached, a quarter of the simplices or so,
// is touched.
const std::size_t stackPerSimplex = 1024;
// For the frames below the recursion and those above its deepest call: the
// arithmetic's temporaries on the stack, an exception's unwinding.
const std::size_t stackBase = std::size_t(1) << 20;

std::size_t simplicesOf(const Hull& hull)
{
    // The hull's own count leaves out the unbounded simplices, which the
    // searches pass as well.
    return static_cast<const CGAL::Regular_complex_d<Kernel>&>(hull).number_of_simplices();
}

std::size_t stackNeed(const Hull& hull)
{
    return stackBase + stackPerSimplex * simplicesOf(hull);
}

// The points without repetitions and without those that are the midpoint
// of two others. Such a point is no vertex of the hull and lies in the
// affine hull of the others, so the hull stays the same, while the
// library's cost grows with every point it is given: a Newton polytope
// consists mostly of such points.
//
// Each point is numbered by its offset in the box of all points (a number
// linear in the coordinates, so the midpoint's number is the mean of the
// two numbers), and only points whose coordinates agree in parity have a
// lattice midpoint, so pairs are sought within each parity class. A box
// too large to number, or more than 64 axes, leaves the points as they are.
std::vector<Coordinates> withoutMidpoints(const std::vector<Coordinates>& points)
{
    const std::size_t axes = points.front().size();
    if (axes > 64) {
        return points;
    }
    std::vector<std::int64_t> low(points.front().begin(), points.front().end());
    std::vector<std::int64_t> high(low);
    for (const Coordinates& p : points) {
        for (std::size_t k = 0; k < axes; ++k) {
            low[k] = std::min<std::int64_t>(low[k], p[k]);
            high[k] = std::max<std::int64_t>(high[k], p[k]);
        }
    }
    const std::uint64_t limit = std::uint64_t(1) << 62;
    std::vector<std::uint64_t> stride(axes);
    std::uint64_t boxSize = 1;
    for (std::size_t k = 0; k < axes; ++k) {
        stride[k] = boxSize;
        const std::uint64_t extent = static_cast<std::uint64_t>(high[k] - low[k]) + 1;
        if (extent > limit / boxSize) {
            return points;
        }
        boxSize *= extent;
    }
    struct Numbered {
        std::uint64_t number;
        std::uint64_t parity;
        std::size_t point;
    };
    std::vector<Numbered> numbered;
    numbered.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        Numbered n{0, 0, i};
        for (std::size_t k = 0; k < axes; ++k) {
            n.number += static_cast<std::uint64_t>(points[i][k] - low[k]) * stride[k];
            n.parity |= static_cast<std::uint64_t>(points[i][k] & 1) << k;
        }
        numbered.push_back(n);
    }
    std::sort(numbered.begin(), numbered.end(), [](const Numbered& a, const Numbered& b) { return a.number < b.number; });
    numbered.erase(std::unique(numbered.begin(), numbered.end(),
                               [](const Numbered& a, const Numbered& b) { return a.number == b.number; }),
                   numbered.end());
    std::vector<std::uint64_t> numbers;
    numbers.reserve(numbered.size());
    for (const Numbered& n : numbered) {
        numbers.push_back(n.number);
    }
    std::vector<Numbered> byParity(numbered);
    std::stable_sort(byParity.begin(), byParity.end(),
                     [](const Numbered& a, const Numbered& b) { return a.parity < b.parity; });
    std::vector<bool> midpoint(numbered.size(), false);
    for (std::size_t first = 0; first < byParity.size();) {
        std::size_t last = first;
        while (last < byParity.size() && byParity[last].parity == byParity[first].parity) {
            ++last;
        }
        for (std::size_t i = first; i < last; ++i) {
            for (std::size_t j = i + 1; j < last; ++j) {
                const std::uint64_t middle = (byParity[i].number + byParity[j].number) / 2;
                const auto found = std::lower_bound(numbers.begin(), numbers.end(), middle);
                if (found != numbers.end() && *found == middle) {
                    midpoint[static_cast<std::size_t>(found - numbers.begin())] = true;
                }
            }
        }
        first = last;
    }
    std::vector<Coordinates> result;
    for (std::size_t i = 0; i < numbered.size(); ++i) {
        if (!midpoint[i]) {
            result.push_back(points[numbered[i].point]);
        }
    }
    return result;
}

} // namespace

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
    std::vector<Coordinates> vectors;
    vectors.reserve(points.size());
    for (const Point& point : points) {
        vectors.emplace_back();
        if (!point.toVector(index, vectors.back())) {
            throw MathException("Could not vectorize a point");
        }
    }
    vectors = withoutMidpoints(vectors);
    std::vector<HullPoint> hullPoints;
    hullPoints.reserve(vectors.size());
    for (const Coordinates& coordinates : vectors) {
        hullPoints.emplace_back(static_cast<int>(dimension), coordinates.begin(), coordinates.end());
    }
    insert(hullPoints);
    if (hull.current_dimension() == 0) {
        onlyPoint = vectors.front();
    }
    if (hull.current_dimension() == hull.dimension() && hull.dimension() > 1) {
        collectFacets();
    }
}

utils::SideStack& ConvexHull::Data::stackForSearch()
{
    const std::size_t need = stackNeed(hull);
    if (!stack || stack->size() < need) {
        stack.reset();
        // Room to grow, so that a growing triangulation is seldom mapped
        // anew; under an address-space limit the need alone may still fit.
        try {
            stack.reset(new utils::SideStack(need + need / 4));
        } catch (const std::bad_alloc&) {
            stack.reset(new utils::SideStack(need));
        }
    }
    return *stack;
}

void ConvexHull::Data::insert(const std::vector<HullPoint>& points)
{
    std::size_t next = 0;
    while (next < points.size()) {
        utils::SideStack& current = stackForSearch();
        // Goes on until the stack would be too small for the next point's
        // searches, then back for a larger one.
        current.run([&]() {
            do {
                hull.insert(points[next]);
                ++next;
            } while (next < points.size() && stackNeed(hull) <= current.size());
        });
    }
    // For the location queries.
    stackForSearch();
}

void ConvexHull::Data::collectFacets()
{
    for (auto f = hull.facets_begin(); f != hull.facets_end(); ++f) {
        const Kernel::Hyperplane_d plane = hull.hyperplane_supporting(f);
        std::vector<mpz_class> c;
        mpz_class divisor;
        for (int i = 0; i <= plane.dimension(); ++i) {
            c.emplace_back(plane.coefficient(i).mpz());
            mpz_gcd(divisor.get_mpz_t(), divisor.get_mpz_t(), c.back().get_mpz_t());
        }
        // The facets of one face of the polytope share their plane, up to
        // a positive factor.
        for (mpz_class& coefficient : c) {
            mpz_divexact(coefficient.get_mpz_t(), coefficient.get_mpz_t(), divisor.get_mpz_t());
        }
        facets.push_back(std::move(c));
    }
    std::sort(facets.begin(), facets.end());
    facets.erase(std::unique(facets.begin(), facets.end()), facets.end());
}

ConvexHull::ConvexHull(const Polytope& polytope)
    : data_(polytope)
{
}

ConvexHull::~ConvexHull() = default;

bool ConvexHull::locate(const std::vector<int>& coordinates, bool strict) const
{
    bool boundary = false;
    mpz_class value;
    for (const std::vector<mpz_class>& c : data_->facets) {
        value = c.back();
        for (std::size_t k = 0; k < coordinates.size(); ++k) {
            const long x = coordinates[k];
            if (x >= 0) {
                mpz_addmul_ui(value.get_mpz_t(), c[k].get_mpz_t(), static_cast<unsigned long>(x));
            } else {
                mpz_submul_ui(value.get_mpz_t(), c[k].get_mpz_t(), static_cast<unsigned long>(-x));
            }
        }
        const int side = sgn(value);
        if (side > 0) {
            return false;
        }
        boundary = boundary || side == 0;
    }
    return !(boundary && strict);
}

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
    if (!data_->facets.empty()) {
        return locate(coordinates, strict);
    }
    const HullPoint hullPoint(static_cast<int>(data_->dimension), coordinates.begin(), coordinates.end());
    if (data_->hull.is_dimension_jump(hullPoint)) {
        return false;
    }
    CGAL::Bounded_side side = CGAL::ON_BOUNDARY;
    data_->stack->run([&]() { side = data_->hull.bounded_side(hullPoint); });
    switch (side) {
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
