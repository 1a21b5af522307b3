/*
 * Runs the stability provers on small automata against a fake solver chain, and checks which class
 * the method factory builds for a setting. A HAL text is parsed and simplified, a scheme wraps the
 * chain in a prover, and run() returns the verdict with the captured output. The chain works in
 * both directions: a test puts the solver's answers in before the run and reads the recorded
 * problems out afterwards. Recorded problems pile up, so each run gets a fresh chain.
 * Configuration is overridden by local ConfigSetting objects, which have to be in place before the
 * prover runs or the factory is called.
 */
#include <gtest/gtest.h>

#include <functional>
#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/simplifier/simplifier.h"
#include "config/config.h"
#include "methods/exceptions.h"
#include "methods/method_factory.h"
#include "methods/sos_common.h"
#include "methods/sos_decomposition.h"
#include "optimization/optimization_exception.h"
#include "fake_chain.h"
#include "solver/solver_test_helpers.h"
#include "solver/stability/stability_problem_solver.h"
#include "support/captured_streams.h"
#include "support/hal_text.h"

namespace {

using math::Decimal;
using methods_test::Chain;
using methods_test::fakeSolver;
using solver::SolverResult;
using solver_test::ConfigSetting;

using Scheme = std::function<std::shared_ptr<methods::StabilityProver>(Chain&)>;

// The solver built here refers to the chain instead of copying it, so the chain has to outlive the
// prover. The tests declare it outside run(), which also lets them read the recorded problems
// later.
const Scheme common = [](Chain& chain) { return methods::SOSCommon::create(fakeSolver(chain)); };
const Scheme piecewise = [](Chain& chain) { return methods::SOSPiecewise::create(fakeSolver(chain)); };

// The provers get the simplifier's result, not the automaton as written, so the conditions counted
// below are those of the simplified one.
hsys::HSAutomatonPtr simplified(const std::string& hal)
{
    return compiler::Simplifier().simplify(*test_support::readHALText(hal));
}

// The verdict and the printed text of one run. The problems that were solved are not here but in
// the chain the caller passed.
struct Outcome {
    bool stable = false;
    std::string out;
};

// Makes one complete proof attempt. Exceptions from the prover pass through to the caller, which
// the tests for refused jumps and refused degrees rely on; the chain then still holds the problems
// recorded up to that point.
Outcome run(const Scheme& scheme, Chain& chain, const std::string& hal)
{
    const hsys::HSAutomatonPtr automaton = simplified(hal);
    // The fake's answers need no validation to count.
    ConfigSetting<bool> validate("SOSSolver", "ValidateSolution", false);
    // Capturing begins after parsing and simplifying, so the text holds only what the prover and
    // its solver print. The test without modes compares it with the empty string.
    test_support::CapturedStreams streams;
    Outcome result;
    // The prover is a temporary and gone after this statement; what stays of the run is the
    // verdict, the captured text and the chain.
    result.stable = scheme(chain)->isStable(automaton);
    result.out = streams.out();
    return result;
}

// Counts the type 3 constraints, the kind that ties the functions on the two sides of a jump.
unsigned jumpConditions(const optimization::StabilityProblem& problem)
{
    unsigned n = 0;
    for (const optimization::StabilityConstraint& c : problem) {
        n += c.isType3() ? 1 : 0;
    }
    return n;
}

// The jump to b leaves x alone and the jump back halves it, so exactly one of the two jumps resets
// something. The jumps also join both modes into one part, so a scheme hands over one problem for
// each degree it tries.
const char* const twoModes = R"(
DECL
  CONVERGENT REAL x;
MODES
  IN a LET x' := -x
  IN b LET x' := -2 x WHILE x >= 0
JUMPS
  FROM a IF x >= 0 GOTO b
  FROM b IF x >= 1 SET x := 0.5 x GOTO a
)";

// The common scheme skips a jump that resets nothing (its one function is
// the same on both sides); the piecewise scheme must tie the two modes'
// functions across it.
TEST(Schemes, JumpWithoutResetTiesOnlyPiecewiseFunctions)
{
    Chain forCommon;
    run(common, forCommon, twoModes);
    // Stops the test here if nothing was recorded, before problems[0] would read past the end of
    // an empty vector.
    ASSERT_EQ(forCommon.problems.size(), 1u);
    // The one condition belongs to the jump from b to a, which halves x.
    EXPECT_EQ(jumpConditions(forCommon.problems[0]), 1u);

    Chain forPiecewise;
    run(piecewise, forPiecewise, twoModes);
    ASSERT_EQ(forPiecewise.problems.size(), 1u);
    // Both jumps count here: the one that resets nothing still has to relate the function of a to
    // that of b.
    EXPECT_EQ(jumpConditions(forPiecewise.problems[0]), 2u);
}

// Only a good solution with non-zero functions and a positive beta is a
// proof; every other solve ends in the line that says there is none.
TEST(Schemes, VerdictFollowsTheSolution)
{
    // Kept in a named string because the table stores c_str() pointers into it, which must stay
    // valid for the whole loop.
    const std::string noProof = "### No solution has been found or the solution has been invalidated\n";
    // Each row after the first spoils one thing in the answer that proves: zero coefficients make
    // the functions vanish, then the outcome is infeasible, then beta is 0, then beta is negative.
    const struct {
        SolverResult result;
        Decimal beta;
        Decimal coefficient;
        bool stable;
        const char* report;
    } cases[] = {{SolverResult::SOLVED, Decimal(2), Decimal(1), true, "### A solution with rate="},
                 {SolverResult::SOLVED, Decimal(2), Decimal(0), false, noProof.c_str()},
                 {SolverResult::INFEASIBLE, Decimal(2), Decimal(1), false, noProof.c_str()},
                 {SolverResult::SOLVED, Decimal(0), Decimal(1), false, noProof.c_str()},
                 {SolverResult::SOLVED, Decimal(-2), Decimal(1), false, noProof.c_str()}};
    // A fixed alpha sets the scale, so that Beta keeps the chain's value
    // instead of being fixed to 1.
    ConfigSetting<bool> fixedAlpha("ConstraintGeneration", "FreeAlpha", false);
    for (const auto& c : cases) {
        for (const Scheme& scheme : {common, piecewise}) {
            Chain chain;
            chain.result = c.result;
            chain.beta = c.beta;
            chain.coefficient = c.coefficient;
            const Outcome r = run(scheme, chain, twoModes);
            SCOPED_TRACE(r.out);
            EXPECT_EQ(r.stable, c.stable);
            EXPECT_NE(r.out.find(c.report), std::string::npos);
        }
    }
}

// The highest degree among the problem's templates, or 0 if it has none. The set keeps a template
// that occurs in several constraints from being looked at more than once.
unsigned templateDegree(const optimization::StabilityProblem& problem)
{
    std::set<model::LFTemplate> templates;
    problem.collectTemplates(templates);
    unsigned degree = 0;
    for (const model::LFTemplate& t : templates) {
        degree = std::max(degree, t.polynomial().degree());
    }
    return degree;
}

// The even degrees of the range come first and the maximum ends the list even when it is odd, so 2
// to 7 gives 2, 4, 6, 7. An odd minimum is rounded up, so 3 to 6 starts at 4, and a minimum of 0
// starts at 2 unless the maximum is smaller. A minimum above the maximum stands alone: 5 and 3
// give 5.
TEST(Schemes, TemplateDegreesRiseEvenlyToTheMaximum)
{
    using Degrees = std::vector<unsigned>;
    const struct {
        unsigned min;
        unsigned max;
        Degrees degrees;
    } cases[] = {{0, 2, {2}},          {0, 6, {2, 4, 6}}, {0, 3, {2, 3}},    {0, 1, {1}}, {0, 0, {0}},
                 {3, 6, {4, 6}},       {4, 4, {4}},       {6, 6, {6}},       {5, 3, {5}}, {2, 7, {2, 4, 6, 7}},
                 {1, 8, {2, 4, 6, 8}}};
    for (const auto& c : cases) {
        EXPECT_EQ(methods::SOSStabilityProver::templateDegrees(c.min, c.max), c.degrees) << c.min << " " << c.max;
    }
}

// A higher degree may fail where a lower one proves: the degrees are tried
// in order, each with a problem of its own, named when there are several,
// and the first proof ends the search.
TEST(Schemes, DegreesAreTriedInOrderUntilTheFirstProof)
{
    // One degree, as by default: no line names it.
    Chain single;
    EXPECT_EQ(run(common, single, twoModes).out.find("Trying"), std::string::npos);

    // With a maximum of 6 the search has the three degrees 2, 4 and 6.
    ConfigSetting<unsigned> maxDegree("ConstraintGeneration", "MaximalLyapunovTemplateDegree", 6u);
    for (const Scheme& scheme : {common, piecewise}) {
        Chain failing;
        failing.result = SolverResult::INFEASIBLE;
        const Outcome refuted = run(scheme, failing, twoModes);
        EXPECT_FALSE(refuted.stable);
        ASSERT_EQ(failing.problems.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            // Problem k belongs to the k-th degree tried: 2 for k = 0, 4 for k = 1, 6 for k = 2.
            EXPECT_EQ(templateDegree(failing.problems[k]), 2 * (k + 1));
        }
        const std::size_t two = refuted.out.find("Trying Lyapunov templates of degree up to 2\n");
        const std::size_t four = refuted.out.find("Trying Lyapunov templates of degree up to 4\n");
        const std::size_t six = refuted.out.find("Trying Lyapunov templates of degree up to 6\n");
        // npos is the largest value of its type, so a missing line for degree 2 or 4 already fails
        // a comparison; only the last position needs its own check.
        EXPECT_TRUE(two < four && four < six && six != std::string::npos) << refuted.out;

        // An untouched chain answers SOLVED with non-zero coefficients, so degree 2 already proves
        // and no further problem may be recorded.
        Chain proving;
        const Outcome proven = run(scheme, proving, twoModes);
        EXPECT_TRUE(proven.stable);
        ASSERT_EQ(proving.problems.size(), 1u);
        EXPECT_EQ(templateDegree(proving.problems[0]), 2u);
        EXPECT_EQ(proven.out.find("up to 4"), std::string::npos);
    }
}

// Three modes without jumps: three parts, told apart by their flows.
const char* const threeParts = R"(
DECL
  CONVERGENT REAL x;
MODES
  IN a LET x' := -x
  IN b LET x' := -2 x
  IN c LET x' := -3 x
)";

// The modes whose flows the problem's conditions follow, as "abc".
std::string modesOf(const optimization::StabilityProblem& problem)
{
    // Recognises a mode by the printed form of its flow, which has a multiplication sign where the
    // HAL text has a space. It therefore works only for automata with exactly these flows, and a
    // change to threeParts has to be repeated here.
    std::ostringstream text;
    text << problem;
    std::string modes;
    for (const auto& [mode, flow] : {std::make_pair('a', "( x' := -x )"), std::make_pair('b', "( x' := -2*x )"),
                                     std::make_pair('c', "( x' := -3*x )")}) {
        if (text.str().find(flow) != std::string::npos) {
            modes += mode;
        }
    }
    return modes;
}

// Each solve as its modes and degree: "a2 b2 b4".
std::string solves(const Chain& chain)
{
    // Failed solves are listed as well, and a part solved twice would appear twice, so an exact
    // comparison of this string also shows that nothing was solved again.
    std::string result;
    for (const optimization::StabilityProblem& problem : chain.problems) {
        result += (result.empty() ? "" : " ") + modesOf(problem) + std::to_string(templateDegree(problem));
    }
    return result;
}

// The lines appear as whole lines of the text, in this order.
::testing::AssertionResult linesInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    // The added newline lets the very first line of the text match the same pattern as the others.
    const std::string whole = "\n" + text;
    std::size_t at = 0;
    for (const std::string& line : lines) {
        at = whole.find("\n" + line + "\n", at);
        if (at == std::string::npos) {
            return ::testing::AssertionFailure() << "missing or out of order: " << line << "\n" << text;
        }
        // Moves past only the newline in front of the match. The newline that ends this line can
        // then open the next match, so adjacent lines are both found, while the same line listed
        // twice needs two occurrences.
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// Parts share no condition: each climbs the degrees on its own, keeps its
// first proof and is not solved again, so that a part whose degree-4
// problem fails keeps its degree-2 proof beside a part that needs degree 4.
// The first part without a proof on every rung ends the run.
TEST(Schemes, EachPartClimbsTheDegreesUntilItsOwnFirstProof)
{
    ConfigSetting<unsigned> maxDegree("ConstraintGeneration", "MaximalLyapunovTemplateDegree", 4u);
    const std::string noProof = "### No solution has been found or the solution has been invalidated";
    // In the first row b fails at degree 2 and climbs to 4, while a and c stop at 2. In the second
    // row b proves at neither degree, so c is never solved although its problems would succeed.
    const struct {
        const char* proven; // the solves that prove, as in solves()
        bool stable;
        const char* solved;
    } cases[] = {{"a2 b4 c2", true, "a2 b2 b4 c2"}, {"a2 c2 c4", false, "a2 b2 b4"}};
    for (const auto& c : cases) {
        Chain chain;
        // The spaces on both ends make the search match whole entries. Without them a problem in
        // which no mode was recognised, giving just "2", would be found inside "a2".
        const std::string proven = std::string(" ") + c.proven + " ";
        // The judge decides by mode and degree together, so solving a again at degree 4 would
        // count as a failure. It refers to proven, which lives until after the run.
        chain.judge = [&proven](const optimization::StabilityProblem& problem) {
            const std::string solve = " " + modesOf(problem) + std::to_string(templateDegree(problem)) + " ";
            return proven.find(solve) != std::string::npos ? SolverResult::SOLVED : SolverResult::INFEASIBLE;
        };
        const Outcome r = run(piecewise, chain, threeParts);
        SCOPED_TRACE(c.proven);
        EXPECT_EQ(r.stable, c.stable);
        EXPECT_EQ(solves(chain), c.solved);
        EXPECT_TRUE(linesInOrder(r.out, {"Part 1 of 3 (no jump joins its modes to the others): a",
                                         "Trying Lyapunov templates of degree up to 2", "Handling mode: a",
                                         "Stability Problem:", "### Lyapunov template for mode a: +V_2*x^2+V_1*x",
                                         "Part 2 of 3 (no jump joins its modes to the others): b",
                                         "Trying Lyapunov templates of degree up to 2", "Handling mode: b",
                                         "Stability Problem:", noProof, "Trying Lyapunov templates of degree up to 4",
                                         "Handling mode: b", "Stability Problem:"}));
        // The coefficient numbers show what a failed degree leaves behind: a's proof holds V_1 and
        // V_2, b's proof at degree 4 takes V_3 to V_6, and c goes on with V_7 and V_8. The failed
        // degree-2 problem of b uses up no numbers.
        if (c.stable) {
            // Named on from the proof of the part before.
            EXPECT_TRUE(linesInOrder(r.out, {"### Lyapunov template for mode b: +V_6*x^4+V_5*x^3+V_4*x^2+V_3*x",
                                             "Part 3 of 3 (no jump joins its modes to the others): c",
                                             "### Lyapunov template for mode c: +V_8*x^2+V_7*x"}));
        } else {
            EXPECT_EQ(r.out.find("Part 3 of 3"), std::string::npos);
            // The 1 stands for the newline, which noProof lacks in this test. The output has to
            // end with this line, so nothing may be printed after the part that failed.
            EXPECT_EQ(r.out.substr(r.out.size() - noProof.size() - 1), noProof + "\n");
        }
    }
}

// A size limit that refuses a part's higher degree after its lower ones
// failed ends the run with its error, as it does for a single part.
TEST(Schemes, RefusedDegreeOfAPartEndsTheRunWithItsError)
{
    // Degree 4 in 25 variables has more monomials than a template may.
    std::string hal = "DECL\n";
    // Counting the constant, 25 variables have C(29,4) = 23751 monomials up to degree 4 but only
    // C(27,2) = 351 up to degree 2, so the lower degree can still be tried.
    for (int i = 1; i <= 25; ++i) {
        hal += "  CONVERGENT REAL x" + std::to_string(i) + ";\n";
    }
    // No jump joins the two modes, so they are separate parts, and the sign in the flow of x1 is
    // what tells them apart.
    hal += "MODES\n  IN a LET x1' := -x1\n  IN b LET x1' := x1\n";
    ConfigSetting<unsigned> maxDegree("ConstraintGeneration", "MaximalLyapunovTemplateDegree", 4u);
    Chain chain;
    // Proves a and refutes b: the flow of b prints without the minus sign, so the search does not
    // find it there.
    chain.judge = [](const optimization::StabilityProblem& problem) {
        std::ostringstream text;
        text << problem;
        return text.str().find("x1' := -x1") != std::string::npos ? SolverResult::SOLVED : SolverResult::INFEASIBLE;
    };
    EXPECT_THROW(run(piecewise, chain, hal), optimization::OptimizationException);
    // The two records are the degree-2 proof of a and the failed degree-2 problem of b. The
    // refused degree-4 problem never got as far as the recorder.
    ASSERT_EQ(chain.problems.size(), 2u);
    EXPECT_EQ(templateDegree(chain.problems[1]), 2u);
}

// Jumps from ports enter no condition of any scheme, though their resets may
// move the state anywhere; jumps to ports lead to no mode.
TEST(Schemes, RefuseJumpsThatDoNotRunBetweenModes)
{
    // The text stops right after JUMPS so that each case can append its jump as the only one. It
    // declares ports of the automaton itself, p and q, and of a submodule, e and f, so that both
    // kinds can be tried.
    const std::string head = R"(
DECL
  CONVERGENT REAL x;
INTERFACE i
  USES x;
  ENTRY p;
  EXIT q;
SUBMODULES
  SUBMODULE s
    ENTRY e IS x IF true;
    EXIT f IS x IF true;
MODES
  IN m LET x' := -x
JUMPS
)";
    // The first two jumps start at a port, one of the automaton and one of the submodule, and the
    // last one ends at a port. The messages are compared in full, including the port's qualified
    // name.
    const struct {
        const char* jump;
        const char* message;
    } cases[] = {
        {"FROM ::p IF true SET x := 5 GOTO m",
         "Malformed automaton! Port ::p is the source of a jump, but the proof can only follow jumps that start at "
         "a mode"},
        {"FROM s::f SET x := 5 GOTO m",
         "Malformed automaton! Port s::f is the source of a jump, but the proof can only follow jumps that start "
         "at a mode"},
        {"FROM m IF true GOTO ::q", "Malformed automaton! Branch branch is connected to ::q which is not a mode vertex"},
    };
    for (const auto& c : cases) {
        for (const Scheme& scheme : {common, piecewise}) {
            Chain chain;
            try {
                run(scheme, chain, head + c.jump + "\n");
                ADD_FAILURE() << c.jump;
            } catch (const methods::ModelException& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
            // The refusal has to come before anything is handed to the solver, whichever scheme is
            // used.
            EXPECT_TRUE(chain.problems.empty());
        }
    }
}

// Without modes there is no condition that could fail, yet the verdict has to be false and not
// true for want of a counterexample. Nothing is printed either, not even the line that there is no
// proof.
TEST(Schemes, AutomatonWithoutModesIsNotProvenAndNotSolved)
{
    for (const char* hal : {"", "DECL CONVERGENT REAL x;"}) {
        for (const Scheme& scheme : {common, piecewise}) {
            Chain chain;
            const Outcome r = run(scheme, chain, hal);
            EXPECT_FALSE(r.stable);
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(chain.problems.empty());
        }
    }
}

TEST(Factory, BuildsTheConfiguredScheme)
{
    using config::StabilityMethod;
    // The setting is a local of the lambda, so it is in force while the factory reads it and gone
    // by the time the finished prover is examined.
    const auto build = [](StabilityMethod method) {
        ConfigSetting<StabilityMethod> setting("Global", "StabilityMethod", method);
        return methods::MethodFactory::newStabilityProver();
    };
    const auto piecewiseProver = build(StabilityMethod::PIECEWISE);
    EXPECT_NE(std::dynamic_pointer_cast<methods::SOSPiecewise>(piecewiseProver), nullptr);
    const auto commonProver = build(StabilityMethod::COMMON);
    EXPECT_NE(std::dynamic_pointer_cast<methods::SOSCommon>(commonProver), nullptr);
    // A dynamic cast also succeeds for derived classes, so the check for SOSCommon alone would not
    // rule out a piecewise prover if that class were derived from it.
    EXPECT_EQ(std::dynamic_pointer_cast<methods::SOSPiecewise>(commonProver), nullptr);
    // Building this prover also reads the configured split heuristic, so it needs a valid one; the
    // next test covers the failures.
    EXPECT_NE(std::dynamic_pointer_cast<methods::SOSDecomposition>(build(StabilityMethod::DECOMPOSE)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<methods::SimpleBarrierChecker>(methods::MethodFactory::newBarrierChecker()),
              nullptr);

    // NONE and a number that names no method are told apart by their messages, and in both cases
    // the factory throws instead of returning a null pointer.
    const struct {
        StabilityMethod method;
        const char* message;
    } failures[] = {{StabilityMethod::NONE, "No StabilityMethod has been choosen"},
                    {static_cast<StabilityMethod>(7), "No such method"}};
    for (const auto& f : failures) {
        try {
            build(f.method);
            ADD_FAILURE() << f.message;
        } catch (const utils::Exception& e) {
            EXPECT_STREQ(e.what(), f.message);
        }
    }
}

TEST(Factory, BuildsTheConfiguredSplitHeuristic)
{
    using config::SplitHeuristic;
    const auto build = [](SplitHeuristic heuristic) {
        ConfigSetting<SplitHeuristic> setting("DecompositionMethod", "SplitHeuristic", heuristic);
        return methods::MethodFactory::newSplitHeuristic();
    };
    EXPECT_NE(std::dynamic_pointer_cast<methods::VertexProductSelector>(build(SplitHeuristic::PRODUCT)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<methods::VertexMinDegreesSelector>(build(SplitHeuristic::PAIRWISE)),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<methods::VertexZipperSelector>(build(SplitHeuristic::ZIPPER)), nullptr);

    const struct {
        SplitHeuristic heuristic;
        const char* message;
    } failures[] = {{SplitHeuristic::NONE, "No SplitHeuristic has been choosen"},
                    {static_cast<SplitHeuristic>(7), "No such method"}};
    for (const auto& f : failures) {
        // Each bad heuristic is requested directly and then by way of the decomposing prover. The
        // second pass shows that the error already appears when the prover is built, before there
        // is any automaton to work on.
        for (const bool throughScheme : {false, true}) {
            // Matters only for the pass through the prover, where DECOMPOSE makes the factory ask
            // for a split heuristic; the direct call does not build a prover.
            ConfigSetting<config::StabilityMethod> method("Global", "StabilityMethod",
                                                          config::StabilityMethod::DECOMPOSE);
            try {
                if (throughScheme) {
                    // Has to be made before the factory call and in the same block, since build(),
                    // which otherwise sets the heuristic, is not used on this path.
                    ConfigSetting<SplitHeuristic> setting("DecompositionMethod", "SplitHeuristic", f.heuristic);
                    methods::MethodFactory::newStabilityProver();
                } else {
                    build(f.heuristic);
                }
                ADD_FAILURE() << f.message;
            } catch (const methods::MethodException& e) {
                EXPECT_STREQ(e.what(), f.message);
            }
        }
    }
}

} // namespace
