/*
 * Checks when a point's stored axes matter, partly by comparing printed text. Printing,
 * arithmetic, toVector and PointCompare see an axis stored with 0, while the comparison operators
 * treat it like a missing one. Both views meet in Polytope, whose point set can hold two points
 * that == calls equal. The copy tests change one object and then read the other.
 */
#include "math/point.h"
#include "math/polytope.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "exact_test_helpers.h"

namespace {

using math::Point;
using math::Symbol;
using math::SymbolType;
using exact_test::text;
using exact_test::x;
using exact_test::xy;
using exact_test::y;

TEST(PointTest, AxesAreStoredEvenWithZero)
{
    const Point fromAxes({x, y});
    EXPECT_EQ("(x=0,y=0)", text(fromAxes));
    EXPECT_EQ("()", text(Point()));

    Point p;
    EXPECT_EQ(0, p.position(x));
    p.setPostion(x, 0);
    EXPECT_EQ("(x=0)", text(p));
    // The set starts with y, so a size of 2 shows that axes() adds x and keeps what is there.
    std::set<Symbol> axes{y};
    p.axes(axes);
    EXPECT_EQ(2u, axes.size());
}

TEST(PointTest, CopiesDoNotShareChanges)
{
    Point a = xy(1, 2);
    Point b(a);
    b.setPostion(x, 5);
    EXPECT_EQ(1, a.position(x));
    EXPECT_EQ(5, b.position(x));
}

TEST(PointTest, ComparisonsReadAbsentAxesAsZero)
{
    const Point none;
    EXPECT_TRUE(none == Point());
    EXPECT_TRUE(none <= Point());
    EXPECT_TRUE(none >= Point());
    EXPECT_FALSE(none < Point());
    EXPECT_FALSE(none > Point());

    Point onlyX;
    onlyX.setPostion(x, 1);
    EXPECT_TRUE(onlyX == xy(1, 0));
    EXPECT_FALSE(onlyX != xy(1, 0));
    // Strict order needs a smaller value on both axes: 1 < 2 for x and 0 < 1 for y.
    EXPECT_TRUE(onlyX < xy(2, 1));
    EXPECT_FALSE(onlyX < xy(2, 0)); // y is 0 on both sides
    EXPECT_TRUE(xy(2, 1) > onlyX);

    // The componentwise order is partial.
    EXPECT_FALSE(xy(1, 2) <= xy(2, 1));
    EXPECT_FALSE(xy(1, 2) >= xy(2, 1));
    EXPECT_TRUE(math::PointCompare()(xy(1, 2), xy(2, 1)));
    EXPECT_FALSE(math::PointCompare()(xy(2, 1), xy(1, 2)));
}

TEST(PointTest, PointCompareCountsStoredZeros)
{
    Point onlyX;
    onlyX.setPostion(x, 1);
    const Point both = xy(1, 0);
    const math::PointCompare less;
    EXPECT_TRUE(less(onlyX, both)); // a prefix comes first
    EXPECT_FALSE(less(both, onlyX));

    math::Polytope polytope;
    polytope.addPoint(onlyX);
    polytope.addPoint(both);
    polytope.addPoint(xy(1, 0));
    EXPECT_EQ(2u, polytope.pointSet().size());
    polytope.delPoint(onlyX);
    EXPECT_EQ(1u, polytope.pointSet().size());
    EXPECT_EQ("Polytope( {(x=1,y=0)} )", text(polytope));
}

TEST(PointTest, ArithmeticKeepsStoredAxes)
{
    const Point doubled = xy(1, 0).multiply(2);
    EXPECT_EQ("(x=2,y=0)", text(doubled));
    // y is stored as 0 and so becomes 1; onlyX below has no y, and add(1) does not create one.
    EXPECT_EQ("(x=3,y=1)", text(doubled.add(1)));

    Point onlyX;
    onlyX.setPostion(x, 4);
    Point onlyY;
    onlyY.setPostion(y, -1);
    EXPECT_EQ("(x=4,y=-1)", text(onlyX.add(onlyY)));
    EXPECT_EQ("(x=5)", text(onlyX.add(1)));
}

TEST(PointTest, ArithmeticOverflowIsReported)
{
    Point big;
    big.setPostion(x, 2000000000);
    // 2 * 2000000000 is 4000000000, above the 32-bit int maximum of 2147483647.
    EXPECT_THROW(big.multiply(2), math::OverflowException);
    EXPECT_THROW(big.add(big), math::OverflowException);
}

TEST(PointTest, ToVectorNeedsEveryStoredAxis)
{
    // Gives each axis its slot: y=4 goes to 0 and x=3 to 1. The old entry 7 must be gone.
    const std::map<Symbol, unsigned int> index{{x, 1}, {y, 0}};
    std::vector<int> out{7};
    ASSERT_TRUE(xy(3, 4).toVector(index, out));
    EXPECT_EQ((std::vector<int>{4, 3}), out);

    Point withZ = xy(1, 1);
    // z is 0 but stored, and it has no slot, so the conversion fails and must leave the output
    // alone.
    withZ.setPostion(Symbol("z", false, SymbolType::STATE), 0);
    std::vector<int> untouched{9};
    EXPECT_FALSE(withZ.toVector(index, untouched));
    EXPECT_EQ((std::vector<int>{9}), untouched);
}

TEST(PolytopeTest, EmptyAndCopyOnWrite)
{
    math::Polytope a;
    EXPECT_TRUE(a.empty());
    EXPECT_EQ("Polytope( {} )", text(a));
    a.addPoint(xy(0, 1));
    math::Polytope b(a);
    b.addPoint(xy(1, 0));
    EXPECT_EQ(1u, a.pointSet().size());
    EXPECT_EQ("Polytope( {(x=0,y=1),(x=1,y=0)} )", text(b));
}

} // namespace
