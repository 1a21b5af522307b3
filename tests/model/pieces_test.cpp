/*
 * Tests the small value types that modes and edges are made of: flows, resets, regions, convex
 * hulls, sub-modes and sub-edges. The printed text is the main means of checking, because it shows
 * content and order together. Flows and resets treat a repeated variable differently: a second
 * flow replaces the first, while a second reset is refused with an exception.
 */
#include <gtest/gtest.h>

#include <set>

#include "hybrid_system/mode.h"
#include "model/convex_hull.h"
#include "model/dynamic.h"
#include "model/model_exception.h"
#include "model/sub_edge.h"
#include "model/sub_mode.h"
#include "model/update.h"
#include "model_test_helpers.h"
#include "support/error_message.h"

namespace {

using math::RelationType;
using model::CGConvexHull;
using model::CGDynamic;
using model::CGRegion;
using model::CGSubEdge;
using model::CGSubMode;
using model::CGUpdate;
using namespace model_test;

TEST(CGDynamic, FlowsPrintInVariableOrderAndOverloadsBuildTheSamePolynomials)
{
    CGDynamic d;
    // The variables are added in the order z, y, x, and each call passes the right-hand side as a
    // different type. The output is sorted by variable all the same.
    d.addDynamic(z, math::Decimal(3));
    d.addDynamic(y, x);
    d.addDynamic(x, math::Monomial(y, 2, math::Decimal(-2)));
    d.addDynamic(x, X * Y - Y);  // replaces the flow of x
    EXPECT_EQ("x' := +x*y-y, y' := +x, z' := +3", text(d));
    d.replaceDynamic(z, math::BaseTerm(z, 2));
    EXPECT_EQ("+z^2", text(d.dynamicsPerVariable().at(z)));
    // reverse returns a new set of flows with each sign turned round; z carries the replaced flow,
    // so +z^2 becomes -z^2.
    EXPECT_EQ("x' := -x*y+y, y' := -x, z' := -z^2", text(d.reverse()));
    EXPECT_EQ("", text(CGDynamic()));
}

TEST(CGDynamic, VariablesSidesAndEquality)
{
    CGDynamic d;
    // A zero flow still makes x a variable of the dynamic and puts it on the left-hand side, but
    // it does not count as a variable with flow and depends on nothing.
    d.addDynamic(x, Polynomial());
    d.addDynamic(y, X * Z);
    std::set<math::Symbol> all;
    std::set<math::Symbol> withFlow;
    EXPECT_EQ((std::set<math::Symbol>{x, y, z}), d.collectVariables(all));
    EXPECT_EQ((std::set<math::Symbol>{y}), d.collectVariablesWithFlow(withFlow));

    std::set<math::Symbol> lhs;
    std::set<math::Symbol> rhs;
    CGDynamic::Dependencies deps;
    d.sides(lhs, rhs, deps);
    EXPECT_EQ((std::set<math::Symbol>{x, y}), lhs);
    EXPECT_EQ((std::set<math::Symbol>{x, z}), rhs);
    EXPECT_TRUE(deps.at(x).empty());
    EXPECT_EQ((std::set<math::Symbol>{x, z}), deps.at(y));

    CGDynamic e;
    // Factor order does not matter, and the number 0 equals the empty polynomial, so e matches d
    // although it was built differently.
    e.addDynamic(y, Z * X);
    e.addDynamic(x, math::Decimal(0));
    EXPECT_TRUE(d == e);
    e.addDynamic(x, math::Decimal(1));
    EXPECT_FALSE(d == e);
}

TEST(CGUpdate, OneResetPerVariable)
{
    CGUpdate u;
    u.addUpdate(y, num(0));
    u.addUpdate(x, X * num(2));
    // Taken before the refused call, so the later equality shows that the exception left the
    // update unchanged.
    const CGUpdate copy = u;
    EXPECT_EQ("Handling of multiple projections in a single update is not implemented",
              test_support::messageOf<model::ModelException>([&] { u.addUpdate(x, Y); }));
    EXPECT_EQ("x := +2*x, y := +0", text(u));
    EXPECT_TRUE(u == copy);
    EXPECT_FALSE(u.isEmpty());
    EXPECT_TRUE(CGUpdate().isEmpty());
}

TEST(ConstraintGraphPieces, PrintedForms)
{
    CGConvexHull hull;
    EXPECT_EQ("CONVEX\n{\n}", text(hull));
    hull.addCornerPoint(X);
    // Corner points are kept in order without removing duplicates, hence a size of 3 and not 2.
    hull.addCornerPoint(X);
    hull.addCornerPoint(Y * Y);
    EXPECT_EQ(3u, hull.size());
    EXPECT_EQ("CONVEX\n{\n\t+x,\n\t+x,\n\t+y^2\n}", text(hull));

    CGDynamic d;
    d.addDynamic(x, Polynomial() - X);
    CGRegion r;
    r.addConstraint(X, RelationType::GE);
    r.addConstraint(Y, RelationType::GT);
    CGUpdate u;
    u.addUpdate(x, num(0));

    // An empty sub-mode spells out its missing parts as "none" and "true", whereas an empty
    // sub-edge leaves their places blank.
    EXPECT_EQ("(none; true)", text(CGSubMode(CGDynamic(), CGRegion())));
    EXPECT_EQ("(x' := -x; [+x >= 0, +y > 0])", text(CGSubMode(d, r)));
    EXPECT_EQ("(; 1; )", text(CGSubEdge(math::Decimal(1), CGRegion(), CGUpdate())));
    EXPECT_EQ("([+x >= 0, +y > 0]; 1/4; x := +0)", text(CGSubEdge(math::Decimal(0.25), r, u)));
}

TEST(ConstraintGraphPieces, EqualityIgnoresTheAutomatonLinks)
{
    CGDynamic d;
    d.addDynamic(x, Polynomial() - X);
    CGRegion r;
    r.addConstraint(X, RelationType::GE);
    const CGSubMode named("m");
    // Guards the next line, which dereferences the link.
    ASSERT_TRUE(named.hsMode());
    EXPECT_EQ("m", named.hsMode()->name());
    EXPECT_TRUE(named == CGSubMode(CGDynamic(), CGRegion()));
    EXPECT_TRUE(CGSubMode(hsys::HSMode::create("a"), d, r) == CGSubMode(d, r));
    EXPECT_FALSE(CGSubMode(d, r) == CGSubMode(d, CGRegion()));
    // Reversing flips the sign of the flow, -x to +x and back, so doing it twice gives an equal
    // sub-mode.
    EXPECT_TRUE(CGSubMode(d, r).reverse().reverse() == CGSubMode(d, r));
    EXPECT_TRUE(CGSubMode(d, r).containsOrigin());

    CGUpdate u;
    u.addUpdate(x, num(0));
    // The number of a sub-edge takes no part in equality: 1 and 0.5 compare equal, while a
    // different update does not.
    EXPECT_TRUE(CGSubEdge(math::Decimal(1), r, u) == CGSubEdge(math::Decimal(0.5), r, u));
    EXPECT_FALSE(CGSubEdge(math::Decimal(1), r, u) == CGSubEdge(math::Decimal(1), r, CGUpdate()));
}

} // namespace
