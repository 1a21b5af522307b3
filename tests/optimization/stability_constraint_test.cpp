/*
 * Checks single stability conditions and the problem that collects them, mostly through their
 * printed text, so a change in term order or number format breaks these expectations just as a
 * change in the mathematics does. The first tests build conditions by hand, then print, substitute
 * into and flatten them. The later ones let a problem generate conditions from templates, regions,
 * dynamics and updates, and read them back in the order they were added. The same few polynomials,
 * templates and helpers feed both groups.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "optimization/optimization_exception.h"
#include "optimization/stability_problem.h"
#include "support/stream_text.h"
#include "support/error_message.h"
#include "utils/exception.h"

namespace {

using model::CGDynamic;
using model::CGRegion;
using model::CGUpdate;
using model::LFTemplate;
using math::ParamPolynomial;
using math::Polynomial;
using optimization::ConstraintNecessity;
using math::ParamMonomial;
using optimization::PolynomialConstraint;
using optimization::StabilityConstraint;
using optimization::StabilityConstraintType;
using optimization::StabilityProblem;

// Globals of one source file are initialised from top to bottom, so the symbols must stay above
// the polynomials, and both these and the parameters above the templates built from them.
const math::Symbol x("x", false, math::SymbolType::STATE);
const math::Symbol y("y", false, math::SymbolType::STATE);
const Polynomial X(x, 1, math::Decimal(1));
const Polynomial Y(y, 1, math::Decimal(1));
const Polynomial one(math::Decimal(1));
const math::Parameter v1("V_1", math::Parameter::NONE);
const math::Parameter v2("V_2", math::Parameter::NONE);
const math::Parameter v3("V_3", math::Parameter::NONE);

// The default gap of simple conditions, 1e-07, as the exact value of its
// double.
const std::string defaultGap = "-944473296573929/9444732965739290427392";

using test_support::text;

// Holds a single relation of p to zero: X with GE gives the half-plane x >= 0. A default CGRegion,
// without relations, stands for the whole space in the tests.
CGRegion region(const Polynomial& p, math::RelationType type)
{
    CGRegion r;
    r.addConstraint(p, type);
    return r;
}

// V_1*x + V_2 and V_3*x^2; terms print by parameter, the last name first.
const LFTemplate linear(ParamPolynomial(X, v1) + ParamPolynomial(one, v2));
const LFTemplate square(ParamPolynomial(X * X, v3));

CGDynamic decay()
{
    CGDynamic d;
    // The zero polynomial minus X is -x, which makes this x' = -x.
    d.addDynamic(x, Polynomial() - X);
    return d;
}

CGUpdate doubling()
{
    CGUpdate u;
    // Under this reset V_3*x^2 becomes V_3*(2*x)^2, the V_3*4*x^2 that several expected texts
    // contain.
    u.addUpdate(x, X * math::Decimal(2));
    return u;
}

TEST(StabilityConstraint, KindsNecessitiesAndPrintedForms)
{
    const CGRegion positive = region(X, math::RelationType::GE);
    StabilityConstraint type1(CGRegion(), linear);
    // Fills the variable list inside alpha() and beta(). type2 gets no such call, so its gamma()
    // is printed with nothing inside.
    type1.varsRequiredToConverge({x, y});
    const StabilityConstraint type2(positive, decay(), linear);
    // The first template belongs to the state before the jump, the last to the state after it. The
    // printed condition puts the target on the left with the reset already applied: V_3*(2*x)^2 <=
    // V_1*x + V_2.
    const StabilityConstraint type3(linear, positive, doubling(), square);
    // An empty region drops the "implies" part, and an empty update leaves the target template as
    // it is.
    const StabilityConstraint jump(linear, CGRegion(), CGUpdate(), square);
    const StabilityConstraint simple(
        PolynomialConstraint(ParamPolynomial(X, v1), math::RelationType::GT, ConstraintNecessity::HARD));
    const StabilityConstraint none;

    const struct {
        // Held by reference, so the conditions must be declared before the table and outlive it.
        const StabilityConstraint& constraint;
        StabilityConstraintType type;
        ConstraintNecessity necessity;
        std::string printed;
    } cases[] = {
        {type1, StabilityConstraintType::TYPE1, ConstraintNecessity::SOFT,
         "(Type1): alpha(x,y) <= +V_2+V_1*x <= beta(x,y)"},
        {type2, StabilityConstraintType::TYPE2, ConstraintNecessity::SOFT,
         "(Type2): +x >= 0 implies < \xE2\x88\x87(+V_2+V_1*x) | ( x' := -x ) > <= -gamma()"},
        {type3, StabilityConstraintType::TYPE3, ConstraintNecessity::HARD,
         "(Type3): +x >= 0 implies +V_3*4*x^2 <= +V_2+V_1*x"},
        {jump, StabilityConstraintType::TYPE3, ConstraintNecessity::HARD, "(Type3): +V_3*x^2 <= +V_2+V_1*x"},
        {simple, StabilityConstraintType::SIMPLE, ConstraintNecessity::HARD, "(Simple): +V_1*x > 0"},
        {none, StabilityConstraintType::NONE, ConstraintNecessity::NONE, "(None): "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.type, c.constraint.constraintType()) << c.printed;
        EXPECT_EQ(c.necessity, c.constraint.necessity()) << c.printed;
        EXPECT_EQ(c.printed, text(c.constraint));
    }
    EXPECT_TRUE(type3.isType3());
    // Asking a condition of another kind for its simple relation does not throw; it yields the
    // dummy constraint, compared here by its text.
    EXPECT_EQ(text(optimization::DUMMY_CONSTRAINT), text(type1.simpleConstraint()));
    // The printer has no case for the value 5 and must throw instead of printing something.
    EXPECT_EQ("unhandled case",
              test_support::messageOf<utils::InternalError>([] { text(static_cast<StabilityConstraintType>(5)); }));
}

TEST(StabilityConstraint, SubstitutionRewritesTemplatesOrTheSimpleRelation)
{
    StabilityConstraint type1(region(X, math::RelationType::GE), linear);
    // The copy is taken before the substitution to show that rewriting type1 does not reach it.
    const StabilityConstraint before = type1;
    // V_1 := 2*V_3, then V_3 := V_2: the pairs apply one after another.
    type1.substitute(StabilityConstraint::Substitutions{
        {ParamMonomial(one.monomials().front(), v1), ParamPolynomial(math::Decimal(2), v3)},
        {ParamMonomial(one.monomials().front(), v3), ParamPolynomial(math::Decimal(1), v2)}});
    // Traced: V_1*x + V_2 becomes 2*V_3*x + V_2 after the first pair and 2*V_2*x + V_2 after the
    // second. Applying both pairs at once would leave V_3 in the result.
    EXPECT_EQ("+V_2*2*x+V_2", text(type1.lf_template()));
    EXPECT_EQ("+V_2+V_1*x", text(before.lf_template()));
    EXPECT_EQ("+x >= 0", text(type1.region()));

    StabilityConstraint type3(linear, CGRegion(), doubling(), square);
    // Both templates are rewritten: the target V_3*4*x^2 becomes 4*x^2 and the source V_1*x + V_2
    // becomes V_1*x + 3. V_1 is not in the map and stays symbolic.
    type3.substitute(std::map<math::Parameter, math::Decimal>{{v2, math::Decimal(3)}, {v3, math::Decimal(1)}});
    EXPECT_EQ("(Type3): +4*x^2 <= +V_1*x+3", text(type3));

    StabilityConstraint simple(PolynomialConstraint(ParamPolynomial(X, v1), math::RelationType::GE,
                                                    ConstraintNecessity::SOFT));
    const StabilityConstraint simpleBefore = simple;
    // Only the left side is replaced, so V_1 := -1 turns V_1*x into -x while the relation stays
    // >=.
    simple.substitute(std::map<math::Parameter, math::Decimal>{{v1, math::Decimal(-1)}});
    EXPECT_EQ("(Simple): -x >= 0", text(simple));
    EXPECT_EQ("(Simple): +V_1*x >= 0", text(simpleBefore));
    EXPECT_EQ(ConstraintNecessity::SOFT, simple.necessity());
}

TEST(StabilityConstraint, FlattenAJump)
{
    CGRegion onDiagonal;
    onDiagonal.addConstraint(X - Y, math::RelationType::EQ);
    // Guarded by x = y, this jump goes from V_3*x^2 to V_1*x*y, with x doubled on the way.
    const StabilityConstraint type3(square, onDiagonal, doubling(), LFTemplate(ParamPolynomial(X * Y, v1)));
    ParamPolynomial out;
    // Flattening moves everything to one side, source minus target after the reset: V_3*x^2 -
    // V_1*(2*x)*y.
    type3.flatten(out, false);
    EXPECT_EQ("+V_3*x^2-V_1*2*x*y", text(out));
    // With true, the guard's equality x - y = 0 is used to replace x by y, so both terms end up in
    // y^2. The result overwrites what the first call left in out.
    type3.flatten(out, true);
    EXPECT_EQ("+V_3*y^2-V_1*2*y^2", text(out));
    EXPECT_EQ("NotYetImplemented", test_support::messageOf<utils::NotYetImplementedException>([&] {
                  StabilityConstraint(CGRegion(), linear).flatten(out, true);
              }));
}

TEST(StabilityProblem, ConditionsOfModesAndJumps)
{
    StabilityProblem problem({x, y});
    const CGRegion r1 = region(X, math::RelationType::GE);
    const CGRegion r2 = region(Y, math::RelationType::GT);
    CGDynamic d2;
    d2.addDynamic(y, Polynomial() - Y);
    // Each region gets one Type1 condition followed by one Type2 condition per dynamic, so two
    // regions and two dynamics give 2 * (1 + 2) = 6.
    problem.addConstraints(linear, {r1, r2}, {decay(), d2}, {x});
    // No regions means one unconditional group of 1 + 2 = 3. Without a variable set, the problem's
    // own variables x and y are required to converge.
    problem.addConstraints(square, {}, {decay(), d2});
    // A jump gives one Type3 condition per guard region, here two, and the call below gives one
    // more for its empty guard, 12 conditions in all.
    problem.addConstraints(linear, {r1, r2}, doubling(), square);
    problem.addConstraints(linear, {}, CGUpdate(), square, {y});

    // In these strings the parenthesis after \x87 ends the hex escape; a digit or a letter from a
    // to f there would be read as part of it.
    const std::vector<std::string> expected = {
        "(Type1): +x >= 0 implies alpha(x) <= +V_2+V_1*x <= beta(x)",
        "(Type2): +x >= 0 implies < \xE2\x88\x87(+V_2+V_1*x) | ( x' := -x ) > <= -gamma(x)",
        "(Type2): +x >= 0 implies < \xE2\x88\x87(+V_2+V_1*x) | ( y' := -y ) > <= -gamma(x)",
        "(Type1): +y > 0 implies alpha(x) <= +V_2+V_1*x <= beta(x)",
        "(Type2): +y > 0 implies < \xE2\x88\x87(+V_2+V_1*x) | ( x' := -x ) > <= -gamma(x)",
        "(Type2): +y > 0 implies < \xE2\x88\x87(+V_2+V_1*x) | ( y' := -y ) > <= -gamma(x)",
        "(Type1): alpha(x,y) <= +V_3*x^2 <= beta(x,y)",
        "(Type2): < \xE2\x88\x87(+V_3*x^2) | ( x' := -x ) > <= -gamma(x,y)",
        "(Type2): < \xE2\x88\x87(+V_3*x^2) | ( y' := -y ) > <= -gamma(x,y)",
        "(Type3): +x >= 0 implies +V_3*4*x^2 <= +V_2+V_1*x",
        "(Type3): +y > 0 implies +V_3*4*x^2 <= +V_2+V_1*x",
        "(Type3): +V_3*x^2 <= +V_2+V_1*x",
    };
    // Must be fatal, since the loop and the fixed indices 10 and 11 below would otherwise read
    // past the end.
    ASSERT_EQ(expected.size(), problem.constraints().size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i], text(problem.constraints()[i])) << i;
    }
    // The text of a Type3 condition does not show its convergent variables, so they are read
    // directly: the default set at 10, the given one at 11.
    EXPECT_EQ((std::set<math::Symbol>{x, y}), problem.constraints()[10].varsRequiredToConverge());
    EXPECT_EQ((std::set<math::Symbol>{y}), problem.constraints()[11].varsRequiredToConverge());

    std::set<LFTemplate> templates;
    problem.collectTemplates(templates);
    // Four calls used templates, but only linear and square are distinct.
    EXPECT_EQ(2u, templates.size());
}

TEST(StabilityProblem, ParametersAndObjective)
{
    StabilityProblem jumps({x});
    // A Type3 condition brings in the parameters of both its templates and none of the problem's
    // own, such as Alpha or Gamma.
    jumps.addType3Constraint(linear, CGRegion(), doubling(), square);
    std::set<math::Parameter> params;
    jumps.parameters(params);
    EXPECT_EQ((std::set<math::Parameter>{v1, v2, v3}), params);

    StabilityProblem problem({x});
    problem.addType1Constraint(linear, CGRegion());
    problem.addType2Constraint(square, decay(), CGRegion());
    problem.addConstraint(PolynomialConstraint(ParamPolynomial(math::Decimal(1), problem.theta()),
                                               math::RelationType::GE, ConstraintNecessity::HARD));
    // Emptied so that V_1 to V_3 found below cannot be left over from the jump problem.
    params.clear();
    problem.parameters(params);
    EXPECT_EQ("Alpha Beta Gamma Theta V_1 V_2 V_3 ", [&] {
        std::string names;
        for (const math::Parameter& p : params) {
            names += p.name() + " ";
        }
        return names;
    }());
    optimization::Objective objective;
    // The weights appear as exact fractions of their doubles, which is why -0.2 is not printed as
    // -1/5. Alpha and Theta have weight zero and drop out.
    EXPECT_EQ("1/2*Beta-3602879701896397/18014398509481984*Gamma", text(problem.objective(objective)));

    // The weight lives in the parameter's shared record: every copy sees it.
    const StabilityProblem copy = problem;
    problem.gamma().weight(-1.0);
    optimization::Objective changed;
    EXPECT_EQ("1/2*Beta-Gamma", text(copy.objective(changed)));
    // Puts the default weight back into the shared record.
    problem.gamma().weight(-0.2);
}

TEST(StabilityProblem, WritersDetachCopies)
{
    StabilityProblem problem({x});
    problem.addType1Constraint(linear, CGRegion());
    const StabilityProblem copy = problem;
    // Unlike a parameter's weight, the constraint list is not shared once one side writes to it:
    // the copy keeps its single condition.
    problem.assignConstraints({});
    EXPECT_TRUE(problem.constraints().empty());
    EXPECT_EQ(1u, copy.constraints().size());
    problem.addConstraint(StabilityConstraint());
    problem.variables({x, y});
    EXPECT_EQ(1u, copy.constraints().size());
    EXPECT_EQ(1u, copy.variables().size());
}

TEST(StabilityProblem, ConicCombinationsAddTheirGapCondition)
{
    StabilityProblem problem({x, y});
    // Each polynomial gets a fresh theta as its coefficient, and the problem gains the condition
    // that the thetas add up to at least the gap.
    EXPECT_EQ("+Theta_3*y^2+Theta_2*y+Theta_1*x", text(problem.generateLyapunovTemplate({X, Y, Y * Y}, 0.0)));
    // An empty list draws no theta but still adds a condition, the second one below. The vector
    // type is spelled out because bare braces would fit several overloads.
    EXPECT_EQ("+0", text(problem.generateLyapunovTemplate(std::vector<Polynomial>{}, 0.0)));
    // A single polynomial takes one theta and adds no condition, so the count stays at two.
    EXPECT_EQ("+Theta_4*x*y", text(problem.generateLyapunovTemplate(X * Y, 0.0)));
    ASSERT_EQ(2u, problem.constraints().size());
    EXPECT_EQ("Constraint 1: (Simple): +Theta_3+Theta_2+Theta_1 (+ " + defaultGap + ") >= 0\n"
              "Constraint 2: (Simple): +0 (+ " + defaultGap + ") >= 0\n",
              text(problem));
    EXPECT_EQ(ConstraintNecessity::HARD, problem.constraints()[0].necessity());

    std::vector<math::Parameter> params;
    // Continues the numbering with Theta_5 and Theta_6. Their condition also subtracts the
    // problem's own Theta, which the conditions from the templates above do not.
    problem.generateThetas(params, 2, false);
    ASSERT_EQ(2u, params.size());
    EXPECT_EQ("Theta_5", params[0].name());
    EXPECT_EQ("(Simple): +Theta_6+Theta_5-Theta (+ " + defaultGap + ") >= 0", text(problem.constraints().back()));
    EXPECT_EQ("+Theta_6*y+Theta_5*x", text(problem.generateConicCombination({X, Y}, params, false)));

    std::vector<math::Parameter> fresh;
    // An empty parameter list asks for fresh thetas. They start at Theta_7, so the call before,
    // which was given its parameters, drew none.
    EXPECT_EQ("+Theta_8*y+Theta_7*x", text(problem.generateConicCombination({X, Y}, fresh, false)));
    // Once parameters are given, their number must match the polynomials exactly; one too few and
    // one too many are refused with different messages.
    const struct {
        std::vector<Polynomial> polys;
        std::vector<math::Parameter> params;
        const char* message;
    } refusals[] = {
        {{}, {v1}, "Failed to create conic combination: no polynomials"},
        {{X, Y}, {v1}, "Failed to create conic combination: not enough parameters"},
        {{X}, {v1, v2}, "Failed to create conic combination: left over parameters"},
    };
    for (const auto& r : refusals) {
        std::vector<math::Parameter> given = r.params;
        EXPECT_EQ(r.message, test_support::messageOf<optimization::SOSException>(
                                 [&] { problem.generateConicCombination(r.polys, given, false); }));
    }
}

} // namespace
