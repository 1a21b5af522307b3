#include "math/convex_hull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include "exact_test_helpers.h"

namespace {

using math::ConvexHull;
using math::Point;
using math::Polytope;
using math::Symbol;
using math::SymbolType;
using exact_test::x;
using exact_test::xy;
using exact_test::y;

const Symbol z("z", false, SymbolType::STATE);

Polytope polytope(std::initializer_list<std::pair<int, int> > points)
{
    Polytope result;
    for (const auto& p : points) {
        result.addPoint(xy(p.first, p.second));
    }
    return result;
}

struct HullCase {
    const char* name;
    Point point;
    bool loose;  // contains with strict false
    bool strict; // contains with strict true
};

void expectCases(const ConvexHull& hull, const std::vector<HullCase>& cases)
{
    for (const HullCase& c : cases) {
        EXPECT_EQ(c.loose, hull.contains(c.point, false)) << c.name;
        EXPECT_EQ(c.strict, hull.contains(c.point, true)) << c.name;
    }
}

TEST(ConvexHullTest, Square)
{
    const ConvexHull hull(polytope({{0, 0}, {2, 0}, {0, 2}, {2, 2}}));
    Point onlyX;
    onlyX.setPostion(x, 1); // y absent reads as 0: on the lower edge
    expectCases(hull, {
        {"interior", xy(1, 1), true, true},
        {"edge", xy(2, 1), true, false},
        {"corner", xy(0, 0), true, false},
        {"outside", xy(3, 1), false, false},
        {"negative", xy(-1, 1), false, false},
        {"absent axis", onlyX, true, false},
    });
}

TEST(ConvexHullTest, SegmentInThePlane)
{
    const ConvexHull hull(polytope({{0, 2}, {1, 1}, {2, 0}}));
    Point withZ = xy(1, 1);
    withZ.setPostion(z, 0);
    expectCases(hull, {
        {"middle", xy(1, 1), true, true},
        {"end", xy(0, 2), true, false},
        {"beyond the end", xy(3, -1), false, false},
        {"dimension jump", xy(1, 2), false, false},
        {"unknown axis", withZ, false, false},
    });
}

TEST(ConvexHullTest, SinglePointHasDimensionZero)
{
    // The Newton polytope of a single monomial such as c*x^4. Its one point
    // is a vertex, on the boundary.
    Polytope single;
    Point four;
    four.setPostion(x, 4);
    single.addPoint(four);
    const ConvexHull hull(single);
    Point three;
    three.setPostion(x, 3);
    Point withY(four);
    withY.setPostion(y, 0);
    expectCases(hull, {
        {"the point", four, true, false},
        {"the point doubled from its half", three.add(-1).multiply(2), true, false},
        {"another point", three, false, false},
        {"an axis the hull lacks", withY, false, false},
    });

    const ConvexHull origin(polytope({{0, 0}}));
    expectCases(origin, {
        {"origin", xy(0, 0), true, false},
        {"origin with y absent", Point({x}), true, false},
        {"off the point", xy(0, 1), false, false},
        {"off the line", xy(1, 1), false, false},
    });

    // The same point several times: stored zeros make the points differ for
    // the polytope but not for the hull.
    Polytope repeated;
    repeated.addPoint(four);
    repeated.addPoint(withY);
    ASSERT_EQ(2u, repeated.pointSet().size());
    expectCases(ConvexHull(repeated), {
        {"the point", four, true, false},
        {"the point with y stored", withY, true, false},
        {"beside it", xy(4, 1), false, false},
    });
}

Point xyz(int a, int b, int c)
{
    Point p({x, y, z});
    p.setPostion(x, a);
    p.setPostion(y, b);
    p.setPostion(z, c);
    return p;
}

Polytope polytopeOf(std::initializer_list<Point> points)
{
    Polytope result;
    for (const Point& point : points) {
        result.addPoint(point);
    }
    return result;
}

TEST(ConvexHullTest, LowerDimensionalHullsInSpace)
{
    // Collinear points: a segment in three dimensions.
    expectCases(ConvexHull(polytopeOf({xyz(0, 0, 0), xyz(1, 1, 1), xyz(3, 3, 3)})), {
        {"on the segment", xyz(2, 2, 2), true, true},
        {"end", xyz(3, 3, 3), true, false},
        {"beyond the end", xyz(4, 4, 4), false, false},
        {"off the line", xyz(1, 1, 0), false, false},
    });

    // The exponents of a homogeneous quartic in three variables: a triangle
    // in the plane x + y + z = 4.
    expectCases(ConvexHull(polytopeOf({xyz(4, 0, 0), xyz(0, 4, 0), xyz(0, 0, 4)})), {
        {"inside the triangle", xyz(2, 1, 1), true, true},
        {"edge", xyz(2, 2, 0), true, false},
        {"corner", xyz(0, 0, 4), true, false},
        {"in the plane, outside", xyz(5, -1, 0), false, false},
        {"off the plane", xyz(1, 1, 1), false, false},
    });

    // Two points that store different axes span a segment in the plane.
    Point onX;
    onX.setPostion(x, 2);
    Point onY;
    onY.setPostion(y, 2);
    expectCases(ConvexHull(polytopeOf({onX, onY})), {
        {"middle", xy(1, 1), true, true},
        {"end", onY, true, false},
        {"origin", xy(0, 0), false, false},
    });
}

TEST(ConvexHullTest, ExtremeCoordinatesStayExact)
{
    // The triangle x, y >= 0, x + y <= 2^31 - 1: one step past its slanted
    // edge is outside, which floating point would not tell apart.
    const int m = std::numeric_limits<int>::max();
    const ConvexHull hull(polytope({{0, 0}, {m, 0}, {0, m}}));
    expectCases(hull, {
        {"on the slanted edge", xy(m / 2, m / 2 + 1), true, false},
        {"just beyond it", xy(m / 2 + 1, m / 2 + 1), false, false},
        {"just inside it", xy(m / 2, m / 2), true, true},
        {"far outside", xy(std::numeric_limits<int>::min(), 0), false, false},
    });
}

TEST(ConvexHullTest, NothingInsideWithoutAxes)
{
    const ConvexHull empty{Polytope()};
    EXPECT_FALSE(empty.contains(Point(), false));
    EXPECT_FALSE(empty.contains(xy(0, 0), false));

    Polytope axisless;
    axisless.addPoint(Point());
    EXPECT_FALSE(ConvexHull(axisless).contains(Point(), false));
}

TEST(ConvexHullTest, HullIgnoresLaterPolytopeChanges)
{
    Polytope square = polytope({{0, 0}, {2, 0}, {0, 2}, {2, 2}});
    const ConvexHull hull(square);
    square.addPoint(xy(4, 4));
    EXPECT_FALSE(hull.contains(xy(3, 3), false));
}

TEST(ConvexHullTest, FullDimensionalSimplex)
{
    const ConvexHull hull(polytopeOf({xyz(0, 0, 0), xyz(4, 0, 0), xyz(0, 4, 0), xyz(0, 0, 4)}));
    expectCases(hull, {
        {"interior", xyz(1, 1, 1), true, true},
        {"slanted face", xyz(2, 1, 1), true, false},
        {"face z = 0", xyz(2, 1, 0), true, false},
        {"outside", xyz(2, 2, 1), false, false},
        {"z absent", xy(1, 0), true, false},
    });
}

// Where a point lies against a polytope given by inequalities: -1 in its
// (relative) interior, 0 on its boundary, 1 outside.
typedef int (*Side)(const std::vector<int>& q);

// The hull of every lattice point of a polytope, from a box of points
// around it: most of them are no vertices (the usual Newton polytope), and
// each query must come out as the inequalities say.
void expectDenseHull(const char* name, unsigned axes, int low, int high, Side side)
{
    const Symbol all[] = {x, y, z, Symbol("w", false, SymbolType::STATE)};
    std::vector<std::vector<int> > box(1);
    for (unsigned k = 0; k < axes; ++k) {
        std::vector<std::vector<int> > longer;
        for (const std::vector<int>& q : box) {
            for (int v = low; v <= high; ++v) {
                longer.push_back(q);
                longer.back().push_back(v);
            }
        }
        box.swap(longer);
    }
    auto point = [&](const std::vector<int>& q) {
        Point p;
        for (unsigned k = 0; k < axes; ++k) {
            p.setPostion(all[k], q[k]);
        }
        return p;
    };
    Polytope polytope;
    for (const std::vector<int>& q : box) {
        if (side(q) <= 0) {
            polytope.addPoint(point(q));
        }
    }
    const ConvexHull hull(polytope);
    for (const std::vector<int>& q : box) {
        const Point p = point(q);
        ASSERT_EQ(side(q) <= 0, hull.contains(p, false)) << name << " " << p;
        ASSERT_EQ(side(q) < 0, hull.contains(p, true)) << name << " " << p;
    }
}

int sideOf(bool inside, bool interior)
{
    return inside ? (interior ? -1 : 0) : 1;
}

TEST(ConvexHullTest, DenseLatticePolytopes)
{
    // x, y >= 0, x + y <= 6
    expectDenseHull("triangle", 2, -1, 7, [](const std::vector<int>& q) {
        return sideOf(q[0] >= 0 && q[1] >= 0 && q[0] + q[1] <= 6, q[0] > 0 && q[1] > 0 && q[0] + q[1] < 6);
    });
    // 0 <= x <= 3, 0 <= y <= 2, 0 <= z <= 4
    expectDenseHull("box", 3, -1, 5, [](const std::vector<int>& q) {
        return sideOf(q[0] >= 0 && q[0] <= 3 && q[1] >= 0 && q[1] <= 2 && q[2] >= 0 && q[2] <= 4,
                      q[0] > 0 && q[0] < 3 && q[1] > 0 && q[1] < 2 && q[2] > 0 && q[2] < 4);
    });
    // |x| + |y| + |z| <= 3: negative coordinates and odd midpoints
    expectDenseHull("octahedron", 3, -4, 4, [](const std::vector<int>& q) {
        const int norm = std::abs(q[0]) + std::abs(q[1]) + std::abs(q[2]);
        return sideOf(norm <= 3, norm < 3);
    });
    // x + y + z = 6, x, y, z >= 0: a homogeneous polynomial's triangle
    expectDenseHull("plane triangle", 3, -1, 7, [](const std::vector<int>& q) {
        const bool inPlane = q[0] + q[1] + q[2] == 6;
        return sideOf(inPlane && q[0] >= 0 && q[1] >= 0 && q[2] >= 0, q[0] > 0 && q[1] > 0 && q[2] > 0);
    });
    // x, y, z, w >= 0, x + y + z + w <= 6
    expectDenseHull("4-simplex", 4, -1, 7, [](const std::vector<int>& q) {
        const int sum = q[0] + q[1] + q[2] + q[3];
        return sideOf(*std::min_element(q.begin(), q.end()) >= 0 && sum <= 6,
                      *std::min_element(q.begin(), q.end()) > 0 && sum < 6);
    });
}

// The moment curve (t, t^2, t^3, t^4), 0 <= t < 40, spans a cyclic
// polytope, whose triangulation of over a thousand simplices outgrows the
// stack that the hull starts with. Every two of its vertices span an edge,
// and four of them a facet only by Gale's evenness condition. With a fifth
// axis that makes the coordinates sum to 0, the same polytope lies in a
// hyperplane, where the library locates the points.
TEST(ConvexHullTest, TriangulationsThatOutgrowTheFirstStack)
{
    const Symbol axes[] = {x, y, z, Symbol("w", false, SymbolType::STATE), Symbol("v", false, SymbolType::STATE)};
    // The mean of the points of the curve at `ts`, or of `weights` times them.
    auto mean = [](std::initializer_list<long> ts, std::vector<long> weights = {}) {
        std::vector<long> sum(4, 0);
        long total = 0;
        std::size_t i = 0;
        for (const long t : ts) {
            const long weight = weights.empty() ? 1 : weights[i++];
            long power = 1;
            for (long& c : sum) {
                power *= t;
                c += weight * power;
            }
            total += weight;
        }
        for (long& c : sum) {
            EXPECT_EQ(c % total, 0) << "not a lattice point";
            c /= total;
        }
        return sum;
    };
    for (const unsigned dimension : {4u, 5u}) {
        auto point = [&](std::vector<long> c) {
            c.push_back(-(c[0] + c[1] + c[2] + c[3]));
            Point p;
            for (unsigned k = 0; k < dimension; ++k) {
                p.setPostion(axes[k], static_cast<int>(c[k]));
            }
            return p;
        };
        Polytope cyclic;
        for (long t = 0; t < 40; ++t) {
            cyclic.addPoint(point(mean({t})));
        }
        const ConvexHull hull(cyclic);
        // Each was inserted, whichever stack it was inserted on.
        for (long t = 0; t < 40; ++t) {
            EXPECT_TRUE(hull.contains(point(mean({t})), false)) << dimension << " axes, vertex " << t;
        }
        Point offThePlane = point(mean({1}));
        offThePlane.setPostion(axes[4], 1);
        expectCases(hull,
                    {
                        {"midpoint of an edge", point(mean({3, 37})), true, false},
                        // 0, 2, 4, 6 fail the evenness condition.
                        {"inside", point(mean({0, 2, 4, 6})), true, true},
                        {"beyond a vertex along an edge", point(mean({39, 38}, {2, -1})), false, false},
                        {"on the curve beyond its end", point(mean({-1})), false, false},
                        {"off the plane", offThePlane, false, false},
                    });
    }
}

TEST(ConvexHullTest, FieldWriters)
{
    const ConvexHull hull(polytope({{0, 0}, {1, 0}, {0, 1}}));
    testing::internal::CaptureStdout();
    hull.listField({{x, {0, 1}}, {y, {0, 1}}});
    EXPECT_EQ("(x=0,y=0)\n(x=0,y=1)\n(x=1,y=0)\n", testing::internal::GetCapturedStdout());

    testing::internal::CaptureStdout();
    hull.dumpField2d(x, 0, 1, y, 0, 1);
    EXPECT_EQ("1\t+\t \t\n0\t+\t+\t\ny/x\t0\t1\ny is y\nx is x\n", testing::internal::GetCapturedStdout());
}

} // namespace
