/*
 * Checks the exact elimination of parameters from linear equalities, and the use of the result on
 * polynomials and on parameter values. Equalities are added one at a time to an object that
 * accumulates them, so each expectation depends on all additions before it. What was solved, what
 * was left over and whether a contradiction arose are read back separately.
 */
#include "solver/sos/linear_equalities.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "math/test_helpers.h"
#include "solver/polynomial_text.h"

namespace linear_equalities_test {

using math::Decimal;
using math::Parameter;
using polynomial_text::poly;
using solver::LinearEqualities;
using solver::LinearForm;

// Both a and b have neither sign nor weight and may be eliminated; s has a sign and weighted a
// weight, so each has to survive.
const Parameter a("a", Parameter::NONE);
const Parameter b("b", Parameter::NONE);
const Parameter s("s", Parameter::POSITIVE);
const Parameter weighted("w", Parameter::NONE, 1.0);

// The form stands for terms + constant = 0, so {{b, 2}} with -1 means 2b - 1 = 0. A parameter
// listed twice keeps its last coefficient.
LinearForm form(const std::vector<std::pair<Parameter, Decimal>>& terms, const Decimal& constant)
{
    LinearForm f;
    for (const auto& term : terms) {
        f.terms[term.first] = term.second;
    }
    f.constant = constant;
    return f;
}

TEST(LinearEqualities, EliminatesFreeParametersAndKeepsTheOthersAsTheyAre)
{
    LinearEqualities equalities;
    // a - b = 0, then b - 1/2 = 0: a follows b to 1/2.
    equalities.add(form({{a, 1}, {b, -1}}, 0));
    // Solving this must also rewrite the entry already stored for a.
    equalities.add(form({{b, 2}}, -1));
    EXPECT_EQ(math_test::text(equalities.eliminated().at(a)), "+1/2");
    EXPECT_EQ(math_test::text(equalities.eliminated().at(b)), "+1/2");
    // A parameter with a sign or a weight stays: s + w = 0 is left behind.
    equalities.add(form({{s, 1}, {weighted, 1}}, 0));
    ASSERT_EQ(equalities.residual().size(), 1u);
    EXPECT_EQ(math_test::text(equalities.residual()[0]), "+1*s+1*w");
    EXPECT_FALSE(equalities.inconsistent());
    // a = 1 contradicts a = 1/2.
    equalities.add(form({{a, 1}}, -1));
    // Substituting a = 1/2 into a - 1 leaves -1/2, a nonzero constant without parameters.
    EXPECT_TRUE(equalities.inconsistent());
}

TEST(LinearEqualities, AppliesAndCompletesExactly)
{
    LinearEqualities equalities;
    // a = 3 b - 1.
    equalities.add(form({{a, 1}, {b, -3}}, 1));
    const auto p = poly("a*x^2 + b*x + 1", {a, b});
    // Here a*x^2 becomes 3b*x^2 - x^2, and the other terms stay.
    EXPECT_EQ(math_test::text(equalities.apply(p)), "+b*3*x^2+b*x-x^2+1");
    std::map<Parameter, Decimal> values{{b, Decimal(1) / Decimal(3)}};
    // Fills in a from the given b: 3 * 1/3 - 1 is exactly 0.
    equalities.complete(values);
    EXPECT_EQ(values.at(a), Decimal(0));
    // Coefficients, monomial by monomial.
    const std::vector<LinearForm> coefficients = LinearEqualities::coefficients(poly("a*x^2 + b*x^2 - x + 2", {a, b}));
    // Both x^2 terms share one form, next to those of x and of the constant monomial.
    ASSERT_EQ(coefficients.size(), 3u);
}

} // namespace linear_equalities_test
