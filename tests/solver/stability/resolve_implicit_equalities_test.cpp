/*
 * Checks how jumps that force two Lyapunov templates to be equal on a guard are removed before a
 * solve and made good afterwards. preprocess finds such equalities, rewrites the problem in place
 * and records a replacement for each coefficient it eliminates; postprocess then gives the solved
 * values back their meaning for the original templates. The tests therefore run the resolver on a
 * copy and keep the original problem to compare with. They also pin down the cases in which the
 * problem must stay as it is, and what reset clears.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "solver/stability/resolve_implicit_equalities.h"
#include "solver/stability/stability_sos_translator.h"
#include "solver_test_helpers.h"
#include "stability_test_helpers.h"
#include "support/captured_streams.h"

namespace {

using namespace stability_test;
using solver_test::text;
using math::ParamPolynomial;

// Modes A and B with templates over vars of degrees min to max, their Type1
// conditions, and jumps both ways on one guard without resets.
struct BothWays {
    // The initializers run in the order in which the members are declared, so problem must stay
    // declared before a and b, whose templates it generates. Coefficients are numbered on across
    // both: over x and y at degree 2, a gets V_1 to V_3 and b gets V_4 to V_6.
    BothWays(const std::set<math::Symbol>& vars, unsigned min, unsigned max, const model::CGRegion& guard)
        : problem({x, y}),
          a(problem.generateLyapunovTemplate(vars, min, max, 0.0)),
          b(problem.generateLyapunovTemplate(vars, min, max, 0.0))
    {
        problem.addType1Constraint(a, optimization::DUMMY_REGION, vars);
        problem.addType1Constraint(b, optimization::DUMMY_REGION, vars);
        // Without a reset both sides are taken at the same point, so this jump demands b <= a on
        // the guard and the next one a <= b; together they force a == b there.
        problem.addType3Constraint(a, guard, model::CGUpdate(), b, vars);
        problem.addType3Constraint(b, guard, model::CGUpdate(), a, vars);
    }

    optimization::StabilityProblem problem;
    model::LFTemplate a;
    model::LFTemplate b;
};

const model::CGRegion X_EQUALS_Y = region({{X - Y, math::RelationType::EQ}});

std::string replacementsText(const solver::ResolveImplicitEqualities& resolver)
{
    std::string result;
    for (const auto& [monomial, replacement] : resolver.replacements()) {
        result += text(monomial) + " |-> " + text(replacement) + "\n";
    }
    return result;
}

// A solution of the rewritten problem as the solver returns it: V_1 to
// V_5 valued, the Lyapunov polynomials of the rewritten templates filled in.
std::shared_ptr<solver::StabilitySolution> solved(const optimization::StabilityProblem& rewritten)
{
    solver::SOSSolution sos(solver::SolverResult::SOLVED);
    // V_6 gets no value here: where it was eliminated, its value has to come from the replacement.
    for (int i = 1; i <= 5; ++i) {
        sos.setValue(math::Parameter("V_" + std::to_string(i), 0), math::Decimal(i));
    }
    return solver::StabilitySOSTranslator().sos2stability(rewritten, sos);
}

TEST(ResolveImplicitEqualities, JumpsBothWaysOnOneGuardEliminateOneCoefficient)
{
    const BothWays modes({x, y}, 2, 2, X_EQUALS_Y);
    solver::ResolveImplicitEqualities resolver;
    optimization::StabilityProblem work(modes.problem);
    {
        test_support::CapturedStreams streams;
        resolver.preprocess(work);
        // The first jump yields b - a and the second a - b. With x := y the first becomes
        // (V_6+V_5+V_4-V_3-V_2-V_1)*y^2, which is zero for every y only if V_6 =
        // V_1+V_2+V_3-V_4-V_5.
        EXPECT_EQ("[ II ] Found equality: -y+x == 0 implies 0 == "
                  "+V_6*y^2+V_5*x^2+V_4*x*y-V_3*y^2-V_2*x^2-V_1*x*y\n"
                  "[ II ] Found equality: -y+x == 0 implies 0 == "
                  "-V_6*y^2-V_5*x^2-V_4*x*y+V_3*y^2+V_2*x^2+V_1*x*y\n",
                  streams.err());
        EXPECT_EQ("", streams.out());
    }
    // The second equality is the first one negated: already implied.
    EXPECT_EQ("+V_6*y^2 |-> -V_5*y^2-V_4*y^2+V_3*y^2+V_2*y^2+V_1*y^2\n", replacementsText(resolver));
    EXPECT_EQ(std::set<math::Parameter>{math::Parameter("V_6", 0)}, resolver.eliminated());
    // On x == y both templates agree now, so both jumps are gone.
    EXPECT_EQ("Constraint 1: (Type1): alpha(x,y) <= +V_3*y^2+V_2*x^2+V_1*x*y <= beta(x,y)\n"
              "Constraint 2: (Type1): alpha(x,y) <= -V_5*y^2+V_5*x^2+V_4*x*y-V_4*y^2+V_3*y^2+V_2*y^2+V_1*y^2 "
              "<= beta(x,y)\n",
              text(work));
    // The original keeps its two conditions and two jumps, since preprocess was given the copy.
    EXPECT_EQ(4u, modes.problem.constraints().size());

    const auto solution = solved(work);
    {
        // Taken before the call because postprocess writes the solution as it received it and only
        // then changes it.
        const std::string before = text(static_cast<const solver::SOSSolution&>(*solution));
        test_support::CapturedStreams streams;
        resolver.postprocess(*solution);
        EXPECT_EQ(before + "\n", streams.err());
    }
    // V_6 = V_1 + V_2 + V_3 - V_4 - V_5 = -3 with the values 1 to 5.
    EXPECT_EQ("+4*x*y-3*y^2+5*x^2", text(solution->lf_function(modes.b)));
    // The function can be looked up by the rewritten template as well as by the original one, and
    // both lookups must agree.
    EXPECT_EQ(solution->lf_function(work.constraints()[1].lf_template()), solution->lf_function(modes.b));
    EXPECT_EQ("+x*y+3*y^2+2*x^2", text(solution->lf_function(modes.a)));
    EXPECT_EQ(1u, solution->replaceMonomials().size());
}

TEST(ResolveImplicitEqualities, AnEliminationThatLeavesItsParameterBehindIsLeftOut)
{
    // Templates over x alone and the projection x := y: the isolated
    // monomial V_4*y divides none of the template's terms, so V_4 would stay
    // (and the rewrite fail). So would V_6*y^2 in the bound V_6 + 2 >= 0.
    struct Case {
        std::string name;
        std::set<math::Symbol> vars;
        unsigned min;
        bool bound;
    };
    for (const Case& c : {Case{"templates over flow variables only", {x}, 1, false},
                          Case{"a simple condition on the coefficient", {x, y}, 2, true}}) {
        BothWays modes(c.vars, c.min, 2, X_EQUALS_Y);
        if (c.bound) {
            // V_6 is the y^2 coefficient of template b. This condition holds the parameter alone,
            // without y^2, so replacing the monomial V_6*y^2 cannot remove it from here.
            ParamPolynomial bound(math::Decimal(1), math::Parameter("V_6", 0));
            bound += math::ParamMonomial(math::Decimal(2));
            modes.problem.addConstraint(optimization::PolynomialConstraint(
                bound, math::RelationType::GE, optimization::ConstraintNecessity::NONE));
        }
        solver::ResolveImplicitEqualities resolver;
        optimization::StabilityProblem work(modes.problem);
        test_support::CapturedStreams streams;
        EXPECT_NO_THROW(resolver.preprocess(work)) << c.name;
        // The equality is still found and reported; it is only the elimination that is given up,
        // so both jumps remain in the problem.
        EXPECT_NE(std::string::npos, streams.err().find("[ II ] Found equality: ")) << c.name;
        EXPECT_TRUE(resolver.replacements().empty()) << c.name;
        EXPECT_TRUE(resolver.eliminated().empty()) << c.name;
        EXPECT_EQ(text(modes.problem), text(work)) << c.name;

        const auto solution = solved(work);
        resolver.postprocess(*solution);
        // With nothing eliminated, postprocess has no replacement to hand to the solution.
        EXPECT_TRUE(solution->replaceMonomials().empty()) << c.name;
    }
}

TEST(ResolveImplicitEqualities, RewriteWithoutEqualityDropsOnlyNoneAndVanishingJumps)
{
    optimization::StabilityProblem problem({x});
    const model::LFTemplate a = problem.generateLyapunovTemplate({x}, 2, 2, 0.0);
    const model::LFTemplate b = problem.generateLyapunovTemplate({x}, 2, 2, 0.0);
    problem.addType1Constraint(a, optimization::DUMMY_REGION, {x});
    problem.addConstraint(optimization::StabilityConstraint());
    // The reset doubles x, so b is taken at 2x and V_2*x^2 becomes V_2*4*x^2. No jump leads back
    // from b to a, hence no equality.
    problem.addType3Constraint(a, optimization::DUMMY_REGION, reset({{x, num(2) * X}}), b, {x});
    // A jump from a to itself without a reset compares V_1*x^2 with itself, which says nothing, so
    // it is dropped without a report.
    problem.addType3Constraint(a, optimization::DUMMY_REGION, model::CGUpdate(), a, {x});

    solver::ResolveImplicitEqualities resolver;
    optimization::StabilityProblem work(problem);
    test_support::CapturedStreams streams;
    resolver.preprocess(work);
    EXPECT_EQ("", streams.err());
    EXPECT_EQ("Constraint 1: (Type1): alpha(x) <= +V_1*x^2 <= beta(x)\n"
              "Constraint 2: (Type3): +V_2*4*x^2 <= +V_1*x^2\n",
              text(work));
    EXPECT_EQ(4u, problem.constraints().size());
}

TEST(ResolveImplicitEqualities, EqualityOnTheWholeSpaceAndProblemsLeftAlone)
{
    {
        // With no guard there is nothing to substitute: (V_2-V_1)*x^2 == 0 for every x gives V_2 =
        // V_1 directly, and the message has no "implies" part.
        const BothWays modes({x}, 2, 2, optimization::DUMMY_REGION);
        solver::ResolveImplicitEqualities resolver;
        optimization::StabilityProblem work(modes.problem);
        test_support::CapturedStreams streams;
        resolver.preprocess(work);
        EXPECT_EQ("[ II ] Found equality: 0 == +V_2*x^2-V_1*x^2\n"
                  "[ II ] Found equality: 0 == -V_2*x^2+V_1*x^2\n",
                  streams.err());
        EXPECT_EQ("+V_2*x^2 |-> +V_1*x^2\n", replacementsText(resolver));
    }
    // One jump per guard, or jumps that must strictly decrease: nothing to
    // resolve, nothing written, the problem as it was.
    const BothWays bothWays({x, y}, 2, 2, X_EQUALS_Y);
    const TwoModes oneJump;
    for (const bool strict : {false, true}) {
        const solver_test::ConfigSetting<bool> setting("ConstraintGeneration", "StrictlyDecreasingJumps", strict);
        // The strict pass uses the very jumps that gave an equality in the first test, so the
        // setting alone makes the difference; the other pass leaves the setting off and has one
        // jump.
        const optimization::StabilityProblem& problem = strict ? bothWays.problem : oneJump.problem;
        solver::ResolveImplicitEqualities resolver;
        optimization::StabilityProblem work(problem);
        test_support::CapturedStreams streams;
        resolver.preprocess(work);
        EXPECT_EQ("", streams.err()) << strict;
        EXPECT_EQ(text(problem), text(work)) << strict;
        EXPECT_TRUE(resolver.replacements().empty()) << strict;
        // The templates of both modes are collected even when no equality is resolved.
        EXPECT_EQ(2u, resolver.templates().size()) << strict;
    }
}

TEST(ResolveImplicitEqualities, ResetForgetsTheLastSolve)
{
    const BothWays modes({x, y}, 2, 2, X_EQUALS_Y);
    solver::ResolveImplicitEqualities resolver;
    optimization::StabilityProblem work(modes.problem);
    test_support::CapturedStreams streams;
    // The same input as in the first test, so there is a replacement and an eliminated parameter
    // for reset to clear.
    resolver.preprocess(work);
    resolver.reset();
    EXPECT_TRUE(resolver.templates().empty());
    EXPECT_TRUE(resolver.replacements().empty());
    EXPECT_TRUE(resolver.eliminated().empty());
}

} // namespace
