/*
 * Checks that Lyapunov templates compare, order and print by their polynomial, and that a default
 * template is the zero polynomial.
 */
#include <gtest/gtest.h>

#include <set>

#include "math/parameter.h"
#include "model/lf_template.h"
#include "model_test_helpers.h"

namespace {

using model::LFTemplate;
using math::ParamPolynomial;
using namespace model_test;

const math::Parameter v1("V_1", math::Parameter::NONE);
const math::Parameter v2("V_2", math::Parameter::NONE);

TEST(LFTemplate, TemplatesOfEqualPolynomialsAreOne)
{
    const LFTemplate a(ParamPolynomial(X * X, v1) + ParamPolynomial(X, v2));
    const LFTemplate b(ParamPolynomial(X, v2) + ParamPolynomial(X * X, v1));
    const LFTemplate linear(ParamPolynomial(X, v1));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(linear < a);
    EXPECT_FALSE(a == linear);
    // The set relies on operator< alone: a and b have the same terms added in a different order,
    // neither is less than the other, and so one of them is dropped.
    const std::set<LFTemplate> templates{a, b, linear};
    EXPECT_EQ(2u, templates.size());
    EXPECT_EQ("+V_2*x+V_1*x^2", text(a));
}

TEST(LFTemplate, DefaultIsTheZeroPolynomial)
{
    EXPECT_EQ(text(ParamPolynomial()), text(LFTemplate()));
    EXPECT_EQ("+0", text(LFTemplate()));
    EXPECT_TRUE(LFTemplate() == LFTemplate(ParamPolynomial()));
}

} // namespace
