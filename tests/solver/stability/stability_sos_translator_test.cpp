/*
 * Checks the translation of a stability problem into a system of SOS constraints, and the way back
 * from SOS values to one polynomial per template. Expected systems are compared as text, so the
 * order of terms, the names of fresh parameters and the gap shown in parentheses all count. Free
 * margins appear as parameters such as Alpha or Gamma, fixed ones as numbers with a fallback for
 * values that are too small. The helpers that build single terms are also called directly, with a
 * system that collects their side constraints.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "solver/base/settings.h"
#include "solver/base/solver_exception.h"
#include "solver/stability/stability_sos_translator.h"
#include "solver_test_helpers.h"
#include "stability_test_helpers.h"
#include "support/error_message.h"

namespace {

using namespace stability_test;
using solver_test::ConfigSetting;
using solver_test::text;
using math::ParamPolynomial;

const char* const SECTION = "ConstraintGeneration";

// Every call uses a new translator, so fresh names start at 1 again and the same problem can be
// translated repeatedly within a test.
std::string translated(const optimization::StabilityProblem& problem)
{
    optimization::ConstraintSystem<> system;
    solver::StabilitySOSTranslator().stability2sos(problem, system);
    return lines(system);
}

// "-c*y^2-c*x^2", the sum of squares of TwoModes' variables times -c.
std::string squares(const std::string& c)
{
    // A coefficient of 1 is not written, so an empty c gives "-y^2-x^2", while "Alpha" gives
    // "-Alpha*y^2-Alpha*x^2".
    const std::string factor = c.empty() ? "" : c + "*";
    return "-" + factor + "y^2-" + factor + "x^2";
}

// The system of TwoModes with its bound terms and gaps as placeholders.
const std::string TWO_MODES = "+V_3*y^2+V_2*x^2+V_1*x*y{alpha} (+ {g1}) >= 0\n"
                              "-V_3*y^2-V_2*x^2-V_1*x*y{beta} (+ {g1}) >= 0\n"
                              "+V_3*2*y^2+V_2*2*x^2+V_1*2*x*y{gamma} (+ {g2}) >= 0\n"
                              "+x >= 0 implies +V_6*y^2+V_5*x^2+V_4*x*y{alpha} (+ {g1}) >= 0\n"
                              "+x >= 0 implies -V_6*y^2-V_5*x^2-V_4*x*y{beta} (+ {g1}) >= 0\n"
                              "+x >= 0 implies -V_6*2*x*y+V_6*2*y^2+V_5*2*x*y+V_4*x*y+V_4*y^2-V_4*x^2{gamma} "
                              "(+ {g2}) >= 0\n"
                              "+x-1 >= 0 implies -V_5*x^2+V_3*y^2+V_2*x^2+V_1*x*y{delta}{g3} >= 0\n";

// One row of overrides; a key that is not listed keeps its default, and so does a placeholder
// missing from the terms.
struct KeyCase {
    std::string name;
    std::map<std::string, bool> flags;
    std::map<std::string, double> reals;
    std::map<std::string, std::string> terms; // placeholders that differ from the defaults
};

TEST(StabilitySOSTranslator, TwoModesUnderTheDefaultsAndEachFreeOrFixedKey)
{
    // The largest coefficient of both flow derivatives is 2, so a fixed gamma
    // is 2 * FixedGammaRelativeMargin, but at least the floor.
    const math::Decimal floor = solver::strictlyPositiveReplacement();
    const math::Decimal fixedGamma = math::Decimal(2) * math::Decimal(1e-3);
    // A fixed gamma also changes the gap, which becomes 1e-10 times gamma in place of the flat
    // 1e-10 used with a free one.
    const auto gammaTerms = [](const math::Decimal& gamma) {
        return std::map<std::string, std::string>{{"{gamma}", squares(text(gamma))},
                                                  {"{g2}", squares(text(gamma * math::Decimal(1e-10)))}};
    };
    // Beta is 1 unless a fixed alpha sets the scale.
    const std::string freeBeta = "+Beta*y^2+Beta*x^2";
    // By default a jump needs no decrease beyond its gap, so the delta placeholder is empty and
    // only the gap of 1e-12 remains.
    const std::map<std::string, std::string> defaults{
        {"{alpha}", squares("Alpha")},
        {"{beta}", "+y^2+x^2"},
        {"{gamma}", squares("Gamma")},
        {"{g1}", squares(exact(1e-08))},
        {"{g2}", squares(exact(1e-10))},
        {"{delta}", ""},
        {"{g3}", " (+ " + squares(exact(1e-12)) + ")"}};
    // The fallbacks differ: a fixed alpha of 0 or less turns free again, while a gamma that is too
    // small is raised to the floor. The default relative margin of 1e-11 gives 2 * 1e-11, which is
    // below it. A fixed delta of 0 stays 0 unless jumps have to decrease strictly, and it drops
    // the gap in either case.
    const std::vector<KeyCase> cases{
        {"defaults", {}, {}, {}},
        {"fixed alpha", {{"FreeAlpha", false}}, {}, {{"{alpha}", squares("")}, {"{beta}", freeBeta}}},
        {"fixed alpha of margin 0 is free", {{"FreeAlpha", false}}, {{"FixedAlphaAbsoluteMargin", 0.0}}, {}},
        {"fixed alpha of negative margin is free", {{"FreeAlpha", false}}, {{"FixedAlphaAbsoluteMargin", -1.0}}, {}},
        {"fixed gamma", {{"FreeGamma", false}}, {{"FixedGammaRelativeMargin", 1e-3}}, gammaTerms(fixedGamma)},
        {"fixed gamma below the floor", {{"FreeGamma", false}}, {}, gammaTerms(floor)},
        {"fixed gamma of margin 0", {{"FreeGamma", false}}, {{"FixedGammaRelativeMargin", 0.0}}, gammaTerms(floor)},
        {"fixed gamma of negative margin",
         {{"FreeGamma", false}},
         {{"FixedGammaAbsoluteMargin", -1.0}},
         gammaTerms(floor)},
        {"fixed delta of margin 0", {{"FreeDelta", false}}, {}, {{"{g3}", ""}}},
        {"strictly decreasing jumps", {{"StrictlyDecreasingJumps", true}}, {}, {{"{delta}", squares("Delta_1")}}},
        {"strictly decreasing with a fixed delta of margin 0",
         {{"StrictlyDecreasingJumps", true}, {"FreeDelta", false}},
         {},
         {{"{delta}", squares(text(floor))}, {"{g3}", ""}}},
        {"strictly decreasing with a fixed delta of margin 1/2",
         {{"StrictlyDecreasingJumps", true}, {"FreeDelta", false}},
         {{"FixedDeltaAbsoluteMargin", 0.5}},
         {{"{delta}", squares("1/2")}, {"{g3}", ""}}},
    };
    const TwoModes modes;
    for (const KeyCase& c : cases) {
        // Held by pointer so that the setting objects stay in place while the vectors grow. They
        // live until the end of the iteration and thus cover the translation.
        std::vector<std::unique_ptr<ConfigSetting<bool>>> flags;
        std::vector<std::unique_ptr<ConfigSetting<double>>> reals;
        for (const auto& [key, value] : c.flags) {
            flags.push_back(std::make_unique<ConfigSetting<bool>>(SECTION, key, value));
        }
        for (const auto& [key, value] : c.reals) {
            reals.push_back(std::make_unique<ConfigSetting<double>>(SECTION, key, value));
        }
        std::string expected = TWO_MODES;
        for (const auto& [placeholder, value] : defaults) {
            // No inserted value contains a placeholder itself, so the order of the replacements
            // does not matter.
            const auto changed = c.terms.find(placeholder);
            expected = replaceAll(expected, placeholder, changed == c.terms.end() ? value : changed->second);
        }
        EXPECT_EQ(expected, translated(modes.problem)) << c.name;
    }
}

TEST(StabilitySOSTranslator, HigherDegreesGetFreshParametersPerEvenPower)
{
    // Above degree 2 there is one fresh parameter for each even power up to the degree: one for 3,
    // two for 4 and 5. Their sum must reach Alpha, which ties the new coefficients to the margin;
    // at degree 2 Alpha is used directly and no side constraint is needed.
    struct Case {
        unsigned degree;
        std::string term;
        std::string side;
    };
    const std::string gap = " (+ -" + exact(1e-07) + ")";
    const std::vector<Case> cases{
        {2, "+Alpha*x^2", ""},
        {3, "+Alpha_1*x^2", "+Alpha_1-Alpha" + gap + " >= 0\n"},
        {4, "+Alpha_2*x^4+Alpha_1*x^2", "+Alpha_2+Alpha_1-Alpha" + gap + " >= 0\n"},
        {5, "+Alpha_2*x^4+Alpha_1*x^2", "+Alpha_2+Alpha_1-Alpha" + gap + " >= 0\n"},
    };
    const optimization::StabilityProblem problem({x});
    for (const Case& c : cases) {
        // Receives only the side constraints; the term itself is the return value.
        optimization::ConstraintSystem<> system;
        const ParamPolynomial alpha =
            solver::StabilitySOSTranslator().generateAlphaTerm(problem, system, {x}, {{x, c.degree}});
        EXPECT_EQ(c.term, text(alpha)) << c.degree;
        EXPECT_EQ(c.side, lines(system)) << c.degree;
    }
}

TEST(StabilitySOSTranslator, BetaIsBoundedOnBothSidesAndAVariableMissingFromVGetsItsSquare)
{
    optimization::StabilityProblem problem({x, y});
    optimization::ConstraintSystem<> system;
    const ParamPolynomial beta =
        solver::StabilitySOSTranslator().generateBetaTerm(problem, system, {x, y}, {{x, 4}});
    EXPECT_EQ("+Beta_2*x^4+Beta_1*x^2+Beta*y^2", text(beta));
    const std::string gap = " (+ -" + exact(1e-07) + ")";
    // Apart from the gap, the sum of the fresh parameters is held between 0 and Beta.
    EXPECT_EQ("+Beta_2+Beta_1" + gap + " >= 0\n-Beta_2-Beta_1+Beta" + gap + " >= 0\n", lines(system));
}

TEST(StabilitySOSTranslator, FixedMarginsBoundTheFreshParametersFromBelow)
{
    // The fresh coefficients of the higher powers must together reach the
    // margin; a cap from above would let them, and alpha, be 0.
    const ConfigSetting<bool> alpha(SECTION, "FreeAlpha", false);
    const ConfigSetting<bool> gamma(SECTION, "FreeGamma", false);
    const ConfigSetting<double> margin(SECTION, "FixedGammaAbsoluteMargin", 0.25);
    const optimization::StabilityProblem problem({x});
    solver::StabilitySOSTranslator translator;
    // Both terms add to the same system, so the side constraint of alpha comes before that of
    // gamma.
    optimization::ConstraintSystem<> system;
    // The fixed alpha is 1 by default, hence the "-1" in its side constraint where a free one
    // would show "-Alpha".
    EXPECT_EQ("+Alpha_2*x^4+Alpha_1*x^2", text(translator.generateAlphaTerm(problem, system, {x}, {{x, 4}})));
    // The scale counts by its magnitude: -8 gives 8 * 1e-11 from the relative margin, and the
    // absolute margin of 0.25 is added on top.
    EXPECT_EQ("+Gamma_1*x^2", text(translator.generateGammaTerm(problem, system, {x}, {{x, 3}}, math::Decimal(-8))));
    EXPECT_EQ("+Alpha_2+Alpha_1-1 >= 0\n+Gamma_1-" + text(math::Decimal(8) * math::Decimal(1e-11) + math::Decimal(0.25))
                  + " >= 0\n",
              lines(system));
}

TEST(StabilitySOSTranslator, AStandingModeWithAFixedGammaStillHasToDecrease)
{
    // x' = 0 gives a zero derivative and a scale of 0: a fixed gamma of 0
    // would leave "0 >= 0", dropped, and the mode provably "stable"; a free
    // Gamma in its place could be fixed to 0 by the LMI level, which sees
    // that nothing else can satisfy "-Gamma*x^2 >= 0".
    const ConfigSetting<bool> fixed(SECTION, "FreeGamma", false);
    optimization::StabilityProblem problem({x});
    const model::LFTemplate t = problem.generateLyapunovTemplate({x}, 2, 2, 0.0);
    problem.addType2Constraint(t, flow({{x, num(0)}}), optimization::DUMMY_REGION, {x});
    const math::Decimal floor = solver::strictlyPositiveReplacement();
    // The scale of 0 makes the relative part 0, so the floor is used, and the gap follows as 1e-10
    // of it.
    EXPECT_EQ("-" + text(floor) + "*x^2 (+ -" + text(floor * math::Decimal(1e-10)) + "*x^2) >= 0\n",
              translated(problem));
    // The margin can also be asked for from the constraint alone and must agree with the one in
    // the translated system.
    EXPECT_EQ(floor, solver::fixedGammaMargin(*problem.constraints().begin()));
}

TEST(StabilitySOSTranslator, AJumpWithoutDifferenceMustDecreaseOnlyWhereJumpsStrictlyDecrease)
{
    optimization::StabilityProblem problem({x, y});
    const model::LFTemplate t = problem.generateLyapunovTemplate({x}, 2, 2, 0.0);
    // Both sides use the same template and the update is empty, so the difference between them is
    // the zero polynomial.
    problem.addType3Constraint(t, optimization::DUMMY_REGION, model::CGUpdate(), t, {x, y});
    // With nothing but a gap left there is no constraint to state, and the system stays empty.
    EXPECT_EQ("", translated(problem));

    const ConfigSetting<bool> strict(SECTION, "StrictlyDecreasingJumps", true);
    // Only x gets a square: y is among the variables but does not occur in the template.
    EXPECT_EQ("-Delta_1*x^2 (+ -" + exact(1e-12) + "*x^2) >= 0\n", translated(problem));
    optimization::ConstraintSystem<> system;
    std::set<math::Parameter> parameters;
    solver::StabilitySOSTranslator().stability2sos(problem, system);
    system.parameters(parameters);
    ASSERT_EQ(1u, parameters.size());
    // -Delta_1*x^2 >= 0 could be met by Delta_1 = 0. Being strictly positive rules that out, so
    // the jump cannot pass without a decrease.
    EXPECT_TRUE(parameters.begin()->isStrictlyPositive());

    // A fixed delta of margin 0 decreases by the floor.
    const ConfigSetting<bool> fixed(SECTION, "FreeDelta", false);
    EXPECT_EQ("-" + text(solver::strictlyPositiveReplacement()) + "*x^2 >= 0\n", translated(problem));
}

TEST(StabilitySOSTranslator, ZeroGapsLeaveNoGapTerms)
{
    // A gap of 0 must remove the whole parenthesis and not print a zero term, so ">= 0" follows
    // the polynomial directly.
    const ConfigSetting<double> g1a(SECTION, "GapType1aConstraint", 0.0);
    const ConfigSetting<double> g3(SECTION, "GapType3Constraint", 0.0);
    const std::string system = translated(TwoModes().problem);
    EXPECT_EQ(0u, system.find("+V_3*y^2+V_2*x^2+V_1*x*y-Alpha*y^2-Alpha*x^2 >= 0\n")) << system;
    EXPECT_NE(std::string::npos, system.find("-V_5*x^2+V_3*y^2+V_2*x^2+V_1*x*y >= 0\n")) << system;
}

TEST(StabilitySOSTranslator, GapsAndMarginsMustBeFiniteAndGapsNotNegative)
{
    // The setting lives until the message has been fetched, so each call tests one bad value with
    // the other keys at their defaults.
    const auto message = [](const std::string& key, double value) {
        const ConfigSetting<double> setting(SECTION, key, value);
        return test_support::messageOf<solver::SolverException>([] { translated(TwoModes().problem); });
    };
    EXPECT_EQ("[ConstraintGeneration] GapType1bConstraint must not be negative, not -1",
              message("GapType1bConstraint", -1.0));
    EXPECT_EQ("[ConstraintGeneration] GapType2Constraint must be a finite number, not nan",
              message("GapType2Constraint", std::numeric_limits<double>::quiet_NaN()));
    // A margin is checked only for being finite: the table of keys above accepts negative margins,
    // whereas gaps must not be negative.
    EXPECT_EQ("[ConstraintGeneration] FixedAlphaAbsoluteMargin must be a finite number, not inf",
              message("FixedAlphaAbsoluteMargin", std::numeric_limits<double>::infinity()));
}

TEST(StabilitySOSTranslator, FreshNamesRestartWithEveryTranslator)
{
    unsigned counter = 41;
    // The counter is raised before it is used, so 41 gives "Alpha_42" and is left at 42.
    EXPECT_EQ("Alpha_42", solver::genNameIncrement("Alpha_", counter));
    EXPECT_EQ(42u, counter);

    solver::StabilitySOSTranslator first;
    EXPECT_EQ("Alpha_1", first.generateAlpha(0.0).name());
    EXPECT_EQ("Alpha_2", first.generateAlpha(0.0).name());
    // Each kind of parameter counts on its own, so two alphas do not move the first delta.
    EXPECT_EQ("Delta_1", first.generateDelta(0.0).name());
    solver::StabilitySOSTranslator copy(first);
    EXPECT_EQ("Beta_1", copy.generateBeta(0.0).name());
    EXPECT_EQ("Gamma_1", solver::StabilitySOSTranslator().generateGamma(0.0).name());
    EXPECT_EQ("Alpha_1", solver::StabilitySOSTranslator().generateAlpha(0.0).name());

    // The argument becomes the weight of the parameter, not its value.
    const math::Parameter delta = first.generateDelta(0.5);
    EXPECT_TRUE(delta.isStrictlyPositive());
    EXPECT_EQ(0.5, delta.weight());
    EXPECT_TRUE(first.generateGamma(0.0).isPositive());
    // A free gamma may be 0, unlike a delta, which must stay above it.
    EXPECT_FALSE(first.generateGamma(0.0).isStrictlyPositive());
}

TEST(StabilitySOSTranslator, GapifyReplacesTheParameterOrScales)
{
    const math::Parameter p("P", math::Parameter::POSITIVE);
    const math::Parameter q("Q", math::Parameter::POSITIVE);
    // The term is P*x^2 + Q*y^4, so P occurs in one part of it and R, used further down, in none.
    ParamPolynomial term(Polynomial(x, 2, math::Decimal(1)), p);
    term += ParamPolynomial(Polynomial(y, 4, math::Decimal(1)), q);
    const math::Decimal half(0.5);
    // With P present both functions put 1/2 in its place and leave the part with Q alone.
    EXPECT_EQ("+Q*y^4+1/2*x^2", text(solver::gapify(term, p, half)));
    EXPECT_EQ("+Q*y^4+1/2*x^2", text(solver::gapify2(term, p, half)));
    const math::Parameter r("R", math::Parameter::POSITIVE);
    // The two differ when the parameter does not occur: gapify yields zero, while gapify2 scales
    // the whole term.
    EXPECT_TRUE(solver::gapify(term, r, half).isZero());
    EXPECT_EQ("+Q*1/2*y^4+P*1/2*x^2", text(solver::gapify2(term, r, half)));
    // A factor of 0 clears everything, including the part with Q, which a mere replacement of P
    // would have kept.
    EXPECT_TRUE(solver::gapify(term, p, math::Decimal(0)).isZero());
    EXPECT_TRUE(solver::gapify2(term, r, math::Decimal(0)).isZero());
}

TEST(StabilitySOSTranslator, TheDerivativeAlongAFlowSumsOverTheFlows)
{
    ParamPolynomial V(Polynomial(x, 2, math::Decimal(1)), math::Parameter("V_1", 0));
    V += ParamPolynomial(X * Y, math::Parameter("V_2", 0));
    // The derivative by x is 2*V_1*x + V_2*y, times y; the one by y is V_2*x, times -x. The sum is
    // 2*V_1*x*y + V_2*y^2 - V_2*x^2.
    EXPECT_EQ("+V_2*y^2-V_2*x^2+V_1*2*x*y", text(solver::inner_product_gradient_flow(V, flow({{x, Y}, {y, -X}}))));
    // Without flows the sum has no terms, so the derivative is zero.
    EXPECT_TRUE(solver::inner_product_gradient_flow(V, model::CGDynamic()).isZero());
}

TEST(StabilitySOSTranslator, TheSolutionHoldsAPolynomialForEveryTemplate)
{
    const TwoModes modes;
    solver::SOSSolution sos(solver::SolverResult::SOLVED);
    sos.setValid();
    for (const char* name : {"V_1", "V_2", "V_3", "V_4", "V_5", "V_6"}) {
        // The digit in the name becomes the value, V_4 being 4, so each coefficient below shows
        // which parameter it came from.
        sos.setValue(math::Parameter(name, 0), math::Decimal(name[2] - '0'));
    }
    const auto solution = solver::StabilitySOSTranslator().sos2stability(modes.problem, sos);
    ASSERT_TRUE(solution);
    EXPECT_TRUE(solution->isGood());
    EXPECT_EQ(2u, solution->lf_functions().size());
    // The first mode must take V_1 to V_3 and the second V_4 to V_6; a mix-up of templates would
    // change the numbers.
    EXPECT_EQ("+x*y+3*y^2+2*x^2", text(solution->lf_function(modes.a)));
    EXPECT_EQ("+4*x*y+6*y^2+5*x^2", text(solution->lf_function(modes.b)));
}

} // namespace
