#include "math/convex_hull.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

using math::ConvexHull;
using math::Point;
using math::Polytope;
using math::Symbol;
using math::SymbolType;

const Symbol x("x", false, SymbolType::STATE);
const Symbol y("y", false, SymbolType::STATE);
const Symbol z("z", false, SymbolType::STATE);

Point xy(int a, int b)
{
    Point p;
    p.setPostion(x, a);
    p.setPostion(y, b);
    return p;
}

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
    // The Newton polytope of a single monomial such as c*x^4.
    Polytope single;
    Point four;
    four.setPostion(x, 4);
    single.addPoint(four);
    single.addPoint(four);
    const ConvexHull hull(single);
    Point three;
    three.setPostion(x, 3);
    expectCases(hull, {
        {"the point", four, true, true},
        {"the point doubled from its half", three.add(-1).multiply(2), true, true},
        {"another point", three, false, false},
    });

    const ConvexHull origin(polytope({{0, 0}}));
    expectCases(origin, {
        {"origin", xy(0, 0), true, true},
        {"off the point", xy(0, 1), false, false},
        {"off the line", xy(1, 1), false, false},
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

Point xyz(int a, int b, int c)
{
    Point p({x, y, z});
    p.setPostion(x, a);
    p.setPostion(y, b);
    p.setPostion(z, c);
    return p;
}

TEST(ConvexHullTest, FullDimensionalSimplex)
{
    Polytope simplex;
    for (const Point& corner : {xyz(0, 0, 0), xyz(4, 0, 0), xyz(0, 4, 0), xyz(0, 0, 4)}) {
        simplex.addPoint(corner);
    }
    const ConvexHull hull(simplex);
    expectCases(hull, {
        {"interior", xyz(1, 1, 1), true, true},
        {"slanted face", xyz(2, 1, 1), true, false},
        {"face z = 0", xyz(2, 1, 0), true, false},
        {"outside", xyz(2, 2, 1), false, false},
        {"z absent", xy(1, 0), true, false},
    });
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
