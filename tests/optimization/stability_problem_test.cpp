/*
 * Tests the parameters a stability problem owns and the templates it generates from monomials.
 * Generated names come from counters inside the problem, so each expected text depends on what was
 * drawn from that problem before. Degree bounds are passed directly or taken from the global
 * configuration, which a scoped helper changes and restores. The last test covers the limit on
 * template size.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/config.h"
#include "math/parameter.h"
#include "optimization/optimization_exception.h"
#include "optimization/stability_problem.h"
#include "support/stream_text.h"
#include "stability_fixtures.h"
#include "support/error_message.h"
#include "utils/exception.h"

namespace {

using model::LFTemplate;
using optimization::StabilityProblem;

const math::Symbol x("x", false, math::SymbolType::STATE);
const math::Symbol y("y", false, math::SymbolType::STATE);
const math::Symbol z("z", false, math::SymbolType::STATE);

using test_support::text;

// Sets the configured template degrees for one test and restores them.
class TemplateDegrees {
public:
    // The old degrees are saved in the initialiser list, before the body overwrites them.
    TemplateDegrees(unsigned min, unsigned max)
        : min_(config::Config::minLyapunovFunctionExponent()), max_(config::Config::maxLyapunovFunctionExponent())
    {
        config::Config::minLyapunovFunctionExponent(min);
        config::Config::maxLyapunovFunctionExponent(max);
    }
    // Runs when the scope is left in any normal way, also by a fatal assertion or an exception
    // caught further up, so later tests see the former degrees.
    ~TemplateDegrees()
    {
        config::Config::minLyapunovFunctionExponent(min_);
        config::Config::maxLyapunovFunctionExponent(max_);
    }
    // A copy would write the saved degrees back a second time, possibly while another guard is
    // active.
    TemplateDegrees(const TemplateDegrees&) = delete;
    TemplateDegrees& operator=(const TemplateDegrees&) = delete;

private:
    // The degrees to restore, not the ones in force.
    unsigned min_;
    unsigned max_;
};

TEST(StabilityProblem, ProblemParametersAndFreshNames)
{
    StabilityProblem problem({x, y});
    const struct {
        math::Parameter parameter;
        const char* name;
        int type;
        double weight;
        math::Parameter::ResolutionType resolution;
    } expected[] = {
        {problem.alpha(), "Alpha", math::Parameter::STRICTLY_POSITIVE, 0.0, math::Parameter::ResolutionType::HALVING},
        {problem.beta(), "Beta", math::Parameter::STRICTLY_POSITIVE, 0.5, math::Parameter::ResolutionType::DOUBLING},
        {problem.gamma(), "Gamma", math::Parameter::STRICTLY_POSITIVE, -0.2, math::Parameter::ResolutionType::HALVING},
        {problem.delta(), "Delta", math::Parameter::POSITIVE, 0.0, math::Parameter::ResolutionType::SLACK},
        {problem.theta(), "Theta", math::Parameter::STRICTLY_POSITIVE, 0.0, math::Parameter::ResolutionType::HALVING},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(e.name, e.parameter.name());
        EXPECT_EQ(e.type, e.parameter.type()) << e.name;
        // Exact comparison works because the expected weights are the same double literals, not
        // computed values.
        EXPECT_EQ(e.weight, e.parameter.weight()) << e.name;
        EXPECT_TRUE(e.parameter.isAlwaysFree()) << e.name;
        EXPECT_EQ(e.resolution, e.parameter.resolutionType()) << e.name;
    }

    // Taken before anything is generated, so its counters still stand at the start.
    const StabilityProblem before = problem;
    const math::Parameter t1 = problem.generateTheta(0.25);
    const math::Parameter v1 = problem.generateLyapunovParameter(0.0);
    EXPECT_EQ("Theta_1", t1.name());
    EXPECT_EQ("V_1", v1.name());
    // Thetas and template coefficients count separately: drawing V_1 in between does not use up
    // Theta_2.
    EXPECT_EQ("Theta_2", problem.generateTheta(0.0).name());
    EXPECT_EQ("V_2", problem.generateLyapunovParameter(0.0).name());
    EXPECT_EQ(math::Parameter::POSITIVE, t1.type());
    EXPECT_EQ(0.25, t1.weight());
    EXPECT_EQ(math::Parameter::NONE, v1.type());
    EXPECT_FALSE(t1.isAlwaysFree() || v1.isAlwaysFree());
    EXPECT_EQ(math::Parameter::ResolutionType::ROUNDING, t1.resolutionType());
    EXPECT_EQ(math::Parameter::ResolutionType::ROUNDING, v1.resolutionType());

    // A copy made before generation counts on its own.
    StabilityProblem copy = before;
    EXPECT_EQ("V_1", copy.generateLyapunovParameter(0.0).name());
    EXPECT_EQ("V_3", problem.generateLyapunovParameter(0.0).name());
}

// One template request with inclusive degree bounds. A minimum above the maximum is allowed and
// gives the empty template, printed as +0.
struct TemplateCase {
    std::set<math::Symbol> vars;
    unsigned min;
    unsigned max;
    const char* printed;
};

TEST(StabilityProblem, MonomialTemplates)
{
    // Names sort as text when printed, so V_10 falls between V_2 and V_1 in the row with three
    // variables, which has 10 monomials up to degree 2. An empty variable set leaves just the
    // constant, and a minimum of 1 removes that too.
    const TemplateCase cases[] = {
        // Coefficients are drawn in enumeration order: 1, x, y, x*y, x^2, y^2.
        {{x, y}, 0, 2, "+V_6*y^2+V_5*x^2+V_4*x*y+V_3*y+V_2*x+V_1"},
        {{x, y}, 1, 2, "+V_5*y^2+V_4*x^2+V_3*x*y+V_2*y+V_1*x"},
        {{x, y, z}, 0, 2, "+V_9*y^2+V_8*x^2+V_7*y*z+V_6*x*z+V_5*z+V_4*x*y+V_3*y+V_2*x+V_10*z^2+V_1"},
        {{x, y}, 2, 2, "+V_3*y^2+V_2*x^2+V_1*x*y"},
        {{x}, 3, 4, "+V_2*x^4+V_1*x^3"},
        {{x, y}, 3, 2, "+0"},
        {{}, 0, 2, "+V_1"},
        {{}, 1, 2, "+0"},
    };
    for (const TemplateCase& c : cases) {
        // A new problem for each row restarts the numbering at V_1. It has all three variables,
        // which shows that the set passed in decides the monomials.
        StabilityProblem problem({x, y, z});
        EXPECT_EQ(c.printed, text(problem.generateLyapunovTemplate(c.vars, c.min, c.max, 0.0)))
            << c.min << " " << c.max;
    }
    // The numbering goes on from template to template.
    StabilityProblem problem({x});
    // Called for its effect on the counter: degrees 0 and 1 in x use up V_1 and V_2.
    problem.generateLyapunovTemplate(0, 1, 0.0);
    EXPECT_EQ("+V_4*x^2+V_3*x", text(problem.generateLyapunovTemplate(1, 2, 0.0)));
}

TEST(StabilityProblem, ConfiguredDegreesAndTheOrigin)
{
    {
        // The inner block ends this setting before the next one saves and changes the degrees.
        const TemplateDegrees degrees(0, 2);
        StabilityProblem problem({x, y});
        // With the origin in the region the minimum degree 0 is raised to 1, which drops the
        // constant and leaves five monomials. The call below keeps it and needs six, V_6 to V_11.
        EXPECT_EQ("+V_5*y^2+V_4*x^2+V_3*x*y+V_2*y+V_1*x", text(problem.generateLyapunovTemplate(true, 0.0)));
        // Parameters sort by name: V_10 and V_11 after V_6.
        EXPECT_EQ("+V_9*x*y+V_8*y+V_7*x+V_6+V_11*y^2+V_10*x^2", text(problem.generateLyapunovTemplate(false, 0.0)));
    }
    {
        const TemplateDegrees degrees(3, 2);
        StabilityProblem problem({x});
        // Here the maximum 2 gives way to the minimum 3, so the template is x^3 instead of being
        // empty.
        EXPECT_EQ("+V_1*x^3", text(problem.generateLyapunovTemplate({x}, true, 0.0)));
        // The plain overload takes the degrees as they stand.
        EXPECT_EQ("+0", text(problem.generateLyapunovTemplate({x}, 0.0)));
        // The empty template before used up no coefficient.
        EXPECT_EQ("V_2", problem.generateLyapunovParameter(0.0).name());
    }
}

TEST(StabilityProblem, OversizedTemplatesAreRefusedAtOnce)
{
    const std::string message = test_support::messageOf<optimization::OptimizationException>([] {
        StabilityProblem problem({x});
        // The bound is the largest 32-bit value, so the monomial count 4294967295 + 1 would wrap
        // to 0 in 32 bits. The refusal has to come before any enumeration, or the test would not
        // finish in reasonable time.
        problem.generateLyapunovTemplate({x}, 0, 4294967295u, 0.0);
    });
    EXPECT_EQ("Lyapunov template of degree up to 4294967295 in 1 variables has more than 20000 monomials", message);
    EXPECT_EQ("Lyapunov template of degree up to 1000 in 3 variables has more than 20000 monomials",
              test_support::messageOf<optimization::OptimizationException>([] {
                  StabilityProblem problem({x, y, z});
                  // Degree 1000 alone has 1002 * 1001 / 2 = 501501 monomials in three variables,
                  // far above the limit.
                  problem.generateLyapunovTemplate(1000, 1000, 0.0);
              }));
    {
        const TemplateDegrees degrees(4294967295u, 4294967295u);
        // Checks just that the configured degrees are refused too, not the wording.
        EXPECT_NE("no error", test_support::messageOf<optimization::OptimizationException>([] {
                      StabilityProblem problem({x, y});
                      problem.generateLyapunovTemplate(true, 0.0);
                  }));
        // Without variables there is one monomial whatever the degree.
        StabilityProblem empty({});
        // That one monomial is the constant, of degree 0, which lies below the minimum and so
        // leaves the template empty.
        EXPECT_EQ("+0", text(empty.generateLyapunovTemplate(true, 0.0)));
    }
    // The largest template allowed in two variables, degree 198: 19900
    // monomials; degree 199 would have 20100.
    StabilityProblem problem({x, y});
    // Two variables have (d + 1) * (d + 2) / 2 monomials up to degree d: 199 * 200 / 2 = 19900 for
    // 198, and 200 * 201 / 2 = 20100 for 199.
    const LFTemplate largest = problem.generateLyapunovTemplate(0, 198, 0.0);
    EXPECT_EQ(19900u, largest.polynomial().monomials().size());
    EXPECT_NE("no error", test_support::messageOf<optimization::OptimizationException>(
                              [&] { problem.generateLyapunovTemplate(0, 199, 0.0); }));
}

} // namespace
