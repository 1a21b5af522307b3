#include "solver/sos/sign_symmetry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "solver/polynomial_text.h"

namespace sign_symmetry_test {

using math::Parameter;
using math::RelationType;
using optimization::ConstraintNecessity;
using polynomial_text::poly;
using solver::SignSymmetry;

typedef SignSymmetry::Constraint Constraint;

const Parameter a("a", Parameter::NONE);
const Parameter b("b", Parameter::NONE);
const Parameter positive("p", Parameter::POSITIVE);
const Parameter weighted("w", Parameter::NONE, -1.0);

std::vector<Constraint> system(const std::vector<std::string>& expressions, const std::string& gap = "0")
{
    std::vector<Constraint> result;
    const std::vector<Parameter> parameters{a, b, positive, weighted};
    for (const std::string& expression : expressions) {
        result.emplace_back(poly(expression, parameters), poly(gap, parameters), RelationType::GE,
                            ConstraintNecessity::HARD);
    }
    return result;
}

std::set<std::string> vanishing(const SignSymmetry& symmetry)
{
    std::set<std::string> names;
    for (const Parameter& parameter : symmetry.vanishing()) {
        names.insert(parameter.name());
    }
    return names;
}

TEST(SignSymmetry, FindsTheChangesThatMapTheSystemOntoItself)
{
    struct Case {
        std::vector<std::string> expressions;
        std::string gap;
        bool any;
        std::set<std::string> vanishing;
    };
    const std::vector<Case> cases{
        // x -> -x negates a, keeps b.
        {{"x^4 + a*x^3 + b*x^2 + 1"}, "0", true, {"a"}},
        // A parameter met with both parities fixes the sign of x.
        {{"x^4 + a*x^3 + b*x^2", "a*x^2 + 1"}, "0", false, {}},
        // So does an odd monomial with a number, a sign or a weight, in the
        // expression or in the gap.
        {{"x^4 + x + a*x^3"}, "0", false, {}},
        {{"x^4 + p*x + a*x^3"}, "0", false, {}},
        {{"x^4 + w*x + a*x^3"}, "0", false, {}},
        {{"x^4 + a*x^3"}, "-1/100*x", false, {}},
        // Each variable on its own: a*x*y is negated by x -> -x and by
        // y -> -y; x*y*z alone allows changing two of the three.
        {{"x^2 + y^2 + a*x*y + b*x^2*y^2"}, "0", true, {"a"}},
        {{"x^2 + y^2 + z^2 + x*y*z + a*x*y"}, "0", true, {"a"}},
        {{"x^3*y + x*y^3 + a*x*y^2 + b*x^2*y"}, "0", true, {"a", "b"}},
    };
    for (const Case& c : cases) {
        const SignSymmetry symmetry(system(c.expressions, c.gap));
        EXPECT_EQ(symmetry.any(), c.any) << c.expressions.front();
        EXPECT_EQ(vanishing(symmetry), c.vanishing) << c.expressions.front();
    }
}

TEST(SignSymmetry, MonomialsOfOnePatternAreTreatedAlikeByEveryChange)
{
    // x, y -> -x, -y and nothing else: the patterns are the parities of
    // the degree.
    const SignSymmetry joint(system({"x^2 + y^2 + x*y + a*x^3 + a*x*y^2"}));
    ASSERT_TRUE(joint.any());
    EXPECT_EQ(joint.patternOf(poly("x").monomials().front().monomial()),
              joint.patternOf(poly("y").monomials().front().monomial()));
    EXPECT_EQ(joint.patternOf(poly("x^2*y").monomials().front().monomial()),
              joint.patternOf(poly("x").monomials().front().monomial()));
    EXPECT_EQ(joint.patternOf(poly("x*y").monomials().front().monomial()), 0u);
    EXPECT_NE(joint.patternOf(poly("x").monomials().front().monomial()), 0u);
    EXPECT_EQ(vanishing(joint), std::set<std::string>{"a"});
    // Each variable on its own: x, y and x*y have three patterns.
    const SignSymmetry apart(system({"x^2 + y^2 + x^2*y^2"}));
    const auto x = apart.patternOf(poly("x").monomials().front().monomial());
    const auto y = apart.patternOf(poly("y").monomials().front().monomial());
    const auto xy = apart.patternOf(poly("x*y").monomials().front().monomial());
    EXPECT_EQ(std::set<SignSymmetry::Pattern>({0u, x, y, xy}).size(), 4u);
    // No change at all: every monomial has the one pattern 0.
    const SignSymmetry none(system({"x^2 + x + 1"}));
    EXPECT_FALSE(none.any());
    EXPECT_EQ(none.patternOf(poly("x").monomials().front().monomial()), 0u);
}

} // namespace sign_symmetry_test
