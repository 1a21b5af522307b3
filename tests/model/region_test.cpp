/*
 * Builds regions one relation at a time and compares their printed text, which pins the stored
 * form and the order of the relations. Inputs come as a relation, as a polynomial with a relation
 * type, or as two sides with a comparator, and end up as comparisons with zero. The later tests
 * query finished regions: whether the origin satisfies them, which symbols occur, what their
 * equations project to, and how two regions compare.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "math/operators.h"
#include "model/region.h"
#include "model_test_helpers.h"
#include "support/error_message.h"
#include "utils/exception.h"

namespace {

using math::Comparator;
using math::RelationType;
using model::CGRegion;
using math::PolynomialRelation;
using namespace model_test;

TEST(CGRegion, OppositeInequalitiesFuseIntoTheEquationOfTheOnePresent)
{
    CGRegion region;
    // x - 1 >= 0 and 1 - x >= 0 hold together only where x - 1 == 0, so the third call replaces
    // the first inequality by that equation. The sign is taken from x - 1, which was there first,
    // and not from 1 - x.
    region.addConstraint(X - num(1), RelationType::GE);
    region.addConstraint(Y, RelationType::GT);
    region.addConstraint(num(1) - X, RelationType::GE);
    EXPECT_EQ("+x-1 == 0, +y > 0", text(region));

    // A duplicate changes nothing; a second fusion partner finds no
    // inequality left to fuse with.
    region.addConstraint(Y, RelationType::GT);
    // The printed order is not that of the calls: this inequality is added last but appears before
    // y > 0.
    region.addConstraint(X - num(1), RelationType::GE);
    EXPECT_EQ("+x-1 == 0, +x-1 >= 0, +y > 0", text(region));
}

TEST(CGRegion, WritingDetachesACopy)
{
    CGRegion region;
    region.addConstraint(X, RelationType::GE);
    const CGRegion copy = region;
    // Fusing replaces a stored relation instead of merely adding one, so the copy would lose its x
    // >= 0 if the two still shared their contents.
    region.addConstraint(Polynomial() - X, RelationType::GE);
    EXPECT_EQ("+x >= 0", text(copy));
    EXPECT_EQ("+x == 0", text(region));
}

struct ComparatorCase {
    Comparator comparator;
    const char* stored;
};

TEST(CGRegion, ComparatorsBecomeRelationsWithZero)
{
    // Stored relations use only ==, >= and >, so the two "less" comparators swap sides: x < y is
    // kept as y - x > 0, while x > y is kept as x - y > 0.
    const ComparatorCase cases[] = {
        {Comparator::EQ, "-y+x == 0"}, {Comparator::LT, "+y-x > 0"}, {Comparator::LE, "+y-x >= 0"},
        {Comparator::GT, "-y+x > 0"},  {Comparator::GE, "-y+x >= 0"},
    };
    for (const ComparatorCase& c : cases) {
        CGRegion region;
        region.addConstraint(X, c.comparator, Y);
        EXPECT_EQ(c.stored, text(region)) << c.comparator;
    }
    CGRegion region;
    // A bound may stand on either side of the symbol: x <= 2 gives 2 - x >= 0, and -1 < x gives x
    // + 1 > 0.
    region.addConstraint(x, Comparator::LE, math::Decimal(2));
    region.addConstraint(math::Decimal(-1), Comparator::LT, x);
    EXPECT_EQ("-x+2 >= 0, +x+1 > 0", text(region));
}

TEST(CGRegion, NotEqualIsRefusedAndLeavesTheRegionUnchanged)
{
    CGRegion region;
    region.addConstraint(X, Comparator::GT);
    for (const Comparator c : {Comparator::NE, static_cast<Comparator>(6)}) {
        EXPECT_EQ("NotYetImplemented", test_support::messageOf<utils::NotYetImplementedException>(
                                           [&] { region.addConstraint(Y, c); }));
        EXPECT_EQ("NotYetImplemented", test_support::messageOf<utils::NotYetImplementedException>(
                                           [&] { region.addConstraint(Y, c, X); }));
    }
    EXPECT_EQ("unhandled case in switch", test_support::messageOf<utils::InternalError>([&] {
                  region.addConstraint(Y, static_cast<RelationType>(4));
              }));
    // The refused calls above were all about y, so y would appear here if one of them had stored
    // something before it threw.
    EXPECT_EQ("+x > 0", text(region));
}

TEST(CGRegion, ContainsOrigin)
{
    const auto region = [](std::initializer_list<PolynomialRelation> relations) {
        CGRegion r;
        for (const PolynomialRelation& relation : relations) {
            r.addConstraint(relation);
        }
        return r;
    };
    // An empty region has no relation that the origin could violate.
    EXPECT_TRUE(region({}).containsOrigin());
    EXPECT_FALSE(region({PolynomialRelation(X - num(1), RelationType::GE)}).containsOrigin());
    // At the origin x >= 0 holds with equality but y > 0 does not, and one failing relation is
    // enough to exclude the point.
    EXPECT_FALSE(region({PolynomialRelation(X, RelationType::GE), PolynomialRelation(Y, RelationType::GT)})
                     .containsOrigin());
    EXPECT_TRUE(region({PolynomialRelation(X * X + num(1), RelationType::GT)}).containsOrigin());
    EXPECT_TRUE(region({PolynomialRelation(X * Y, RelationType::EQ), PolynomialRelation(X, RelationType::GE)})
                    .containsOrigin());
    EXPECT_FALSE(region({PolynomialRelation(X + num(1), RelationType::EQ)}).containsOrigin());
    // The gap is part of the relation: x + (-1) >= 0 excludes the origin.
    EXPECT_FALSE(region({PolynomialRelation(X, num(-1), RelationType::GE)}).containsOrigin());
}

// The projections map every point onto the region's equations: z is
// solved from x^2 - z == 0 with x already solved for, so the image of any
// point satisfies both equations.
TEST(CGRegion, ProjectionsSolveEquationsForTheirFirstLinearSymbol)
{
    CGRegion region;
    region.addConstraint(X * num(2) + Y - num(4), RelationType::EQ);
    region.addConstraint(X * X - Z, RelationType::EQ);
    // x and y occur only squared here, so this equation yields no projection, and neither does the
    // inequality below. That leaves the entries for x and z.
    region.addConstraint(X * X + Y * Y - num(1), RelationType::EQ);
    region.addConstraint(Y, RelationType::GE);
    std::map<math::Symbol, Polynomial> projections;
    region.collectProjections(projections);
    ASSERT_EQ(2u, projections.size());
    // 2x + y - 4 == 0 gives x = -y/2 + 2, and z = x^2 then becomes (-y/2 + 2)^2 = y^2/4 - 2y + 4.
    EXPECT_EQ("-1/2*y+2", text(projections.at(x)));
    EXPECT_EQ("+1/4*y^2-2*y+4", text(projections.at(z)));

    // The coefficient is that of the first monomial holding the symbol (x*y);
    // on the region x*y - x - 1 == 0 the projection -x*y + 2x + 1 equals x.
    CGRegion bilinear;
    bilinear.addConstraint(X * Y - X - num(1), RelationType::EQ);
    // Dropping the old entry for x ensures that the lookup below finds what the bilinear region
    // produced.
    projections.clear();
    bilinear.collectProjections(projections);
    EXPECT_EQ("-x*y+2*x+1", text(projections.at(x)));
}

TEST(CGRegion, VariablesOrderAndEquality)
{
    CGRegion a;
    a.addConstraint(X * Y, RelationType::GT);
    CGRegion b;
    b.addConstraint(X * Y, RelationType::GT);
    CGRegion c;
    c.addConstraint(Z, RelationType::GE);
    std::set<math::Symbol> symbols;
    // Both calls add to the same set, so the symbols of the first region must survive the second
    // call.
    a.collectVariables(symbols);
    c.collectVariables(symbols);
    EXPECT_EQ((std::set<math::Symbol>{x, y, z}), symbols);

    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    // Relations order by type first (">=" before ">"), so c comes first.
    EXPECT_TRUE(c < a);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(a < c);
    EXPECT_TRUE(CGRegion() < c);
}

} // namespace
