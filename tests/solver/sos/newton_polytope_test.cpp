#include "solver/sos/newton_polytope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math/test_helpers.h"
#include "solver/base/solver_exception.h"
#include "solver/polynomial_text.h"
#include "support/error_message.h"

namespace newton_polytope_test {

using solver::NewtonPolytope;
using polynomial_text::poly;
using test_support::messageOf;

// The members in set order, without their "+" signs, joined by blanks.
std::string members(const NewtonPolytope& polytope)
{
    std::string out;
    for (const auto& m : polytope) {
        out += (out.empty() ? "" : " ") + math_test::text(m).substr(1);
    }
    return out;
}

std::string basisOf(const std::string& text)
{
    NewtonPolytope polytope;
    polytope.extend(poly(text, {math::Parameter("a", math::Parameter::NONE)}), 2);
    return members(polytope);
}

struct BasisCase {
    const char* polynomial;
    const char* basis;
};

class NewtonPolytopeBasis : public ::testing::TestWithParam<BasisCase> {
};

TEST_P(NewtonPolytopeBasis, KeepsTheCandidatesTheHullAdmits)
{
    EXPECT_EQ(basisOf(GetParam().polynomial), GetParam().basis) << GetParam().polynomial;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewtonPolytopeBasis,
    ::testing::Values(
        // The hull is the segment [0, 4]; 0, 2 and 4 lie in it.
        BasisCase{"x^4 + 1", "1 x x^2"},
        // Parameters play no part.
        BasisCase{"a*x^4 + a", "1 x x^2"},
        // x^2*y, x*y^2 and x^2*y^2 lie outside the triangle (0,0), (4,0), (0,4).
        BasisCase{"x^4 + x^2*y^2 + y^4 + 1", "1 x y x^2 y^2 x*y"},
        // A quadratic form needs only the variables themselves: 1 would
        // need the point (0, 0), x*y the point (2, 2) in the segment.
        BasisCase{"x^2 + y^2", "x y"},
        // A linear term widens the hull, but not to the constant: its
        // coefficient has no place in the Gram form.
        BasisCase{"x^2 + 2*x*y + y^2 + x", "x y"},
        // The zero polynomial (a constraint's zero gap) brings in 1.
        BasisCase{"0", "1"},
        // An odd top exponent: x^2 would need the point 4 in [0, 3].
        BasisCase{"x^3 + 1", "1 x"},
        BasisCase{"x^2*y^2 + x*y + 1", "1 x*y"},
        // Motzkin: the hull is the triangle (0,0), (4,2), (2,4).
        BasisCase{"x^4*y^2 + x^2*y^4 - 3*x^2*y^2 + 1", "1 x*y x*y^2 x^2*y"},
        // (0, 0) lies outside the segment (1,1)-(3,3): no constant.
        BasisCase{"x^3*y^3 + x*y", "x*y"}));

TEST(NewtonPolytopeTest, ExtendingAddsToTheMembersAlreadyThere)
{
    NewtonPolytope polytope;
    polytope.extend(poly("x^4 + x^2"), 2);
    EXPECT_EQ(members(polytope), "x x^2");
    polytope.extend(poly("0"), 2);
    EXPECT_EQ(members(polytope), "1 x x^2");
    EXPECT_EQ(polytope.size(), 3u);
    EXPECT_EQ(math_test::text(polytope), "NewtonPolytope{ +1, +x, +x^2}");
}

TEST(NewtonPolytopeTest, CopiesDoNotShareLaterExtensions)
{
    NewtonPolytope polytope;
    polytope.extend(poly("x^2"), 2);
    const NewtonPolytope copy(polytope);
    polytope.extend(poly("y^2"), 2);
    EXPECT_EQ(members(copy), "x");
    EXPECT_EQ(members(polytope), "x y");
}

TEST(NewtonPolytopeTest, PolynomialsTogetherSpanTheHullOfAllTheirExponents)
{
    // x^2 and y^2 alone give x and y; together their hull is the segment
    // from (2, 0) to (0, 2), which holds no further point 2e either, while
    // x^2 with 1 spans [0, 2] and brings in 1.
    NewtonPolytope polytope;
    polytope.extend({poly("x^2"), poly("y^2")}, 2);
    EXPECT_EQ(members(polytope), "x y");
    NewtonPolytope withConstant;
    withConstant.extend({poly("x^4"), poly("1")}, 2);
    EXPECT_EQ(members(withConstant), "1 x x^2");
}

// 1 plus the fourth powers of n variables: its half Newton polytope holds
// every monomial of degree at most 2, 1 + n + n(n+1)/2 of them.
std::string fourthPowers(unsigned n)
{
    std::string text = "1";
    for (unsigned i = 0; i < n; ++i) {
        text += " + x" + std::to_string(i) + "^4";
    }
    return text;
}

TEST(NewtonPolytopeTest, RefusesBasesAboveTheLimitAndKeepsItsMembers)
{
    NewtonPolytope polytope;
    polytope.extend(poly("z^2"), 2);
    // 528 monomials and z.
    EXPECT_EQ(messageOf<solver::SolverException>([&]() { polytope.extend(poly(fourthPowers(31)), 2); }),
              "Refusing a Gram basis of 529 monomials (limit 500) (polynomial of degree 4 in 31 variables)");
    EXPECT_EQ(members(polytope), "z");
    // x^1000 + 1: 1, x, ..., x^500 lie in the segment [0, 1000].
    EXPECT_EQ(messageOf<solver::SolverException>([&]() { polytope.extend(poly("x^1000 + 1"), 2); }),
              "Refusing a Gram basis of 502 monomials (limit 500) (polynomial of degree 1000 in 1 variable)");
    polytope.extend(poly("x^996 + 1"), 2);
    EXPECT_EQ(polytope.size(), 500u);
}

TEST(NewtonPolytopeTest, RefusesAHugeBoxOfCandidatesAroundATinyHull)
{
    // 201 x 201 candidates; the hull, a segment, admits 201 of them.
    NewtonPolytope polytope;
    EXPECT_EQ(messageOf<solver::SolverException>([&]() { polytope.extend(poly("x^400*y^400 + 1"), 2); }),
              "Refusing the Newton polytope: more than 20000 candidate monomials (limit 20000) (polynomial of "
              "degree 800 in 2 variables)");
    EXPECT_EQ(polytope.size(), 0u);
}

TEST(NewtonPolytopeTest, RefusesExponentsBeyondThePointRange)
{
    NewtonPolytope polytope;
    EXPECT_EQ(messageOf<solver::SolverException>([&]() { polytope.extend(poly("x^2000000000 + 1"), 2); }),
              "Refusing the Newton polytope: the exponent 2000000000 of x is too large");
}

} // namespace newton_polytope_test
