/*
 * Tests two steps that make an LMI problem smaller around a solver run. The zero detector fixes
 * parameters to constants, either because a constraint's diagonal leaves them no other value or
 * because a solution violates their sign; it substitutes them in the problem and remembers them
 * until reset, so that postprocess can put them back into a solution. The dimension reducer
 * removes rows and columns that the expression leaves untouched, and whole constraints whose
 * expression is zero. Both work in place, and the result of refine tells whether anything changed.
 */
#include "solver/lmi/lmi_dimension_reduzer.h"
#include "solver/lmi/lmi_zero_detector.h"
#include "solver/base/solver_exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "solver_test_helpers.h"
#include "support/captured_streams.h"
#include "support/error_message.h"

namespace {

using math::Decimal;
using math::Parameter;
using optimization::ConstraintNecessity;
using optimization::LMIConstraint;
using optimization::LMIProblem;
using solver::LMISolution;
using solver::LMIZeroDetector;
using solver::SolverResult;
using solver_test::ConfigSetting;
using solver_test::lmi;
using solver_test::Matrix;
using solver_test::matrix;
using solver_test::problemOf;
using solver_test::scalar;
using solver_test::Term;
using solver_test::text;

const Parameter p("p", Parameter::POSITIVE);
const Parameter q("q", Parameter::STRICTLY_POSITIVE);
const Parameter u("u", Parameter::NONE);

// Lists the parameters in the order of the map, not in the order of fixing. Each one ends with a
// space, so the expected strings do as well.
std::string fixedText(const LMIZeroDetector& detector)
{
    std::string out;
    for (const auto& [parameter, value] : detector.fixed()) {
        out += parameter.name() + ":=" + text(value) + " ";
    }
    return out;
}

TEST(LMIZeroDetectorTest, DiagonalEntriesThatForceParametersToZero)
{
    struct Case {
        const char* name;
        LMIConstraint constraint;
        std::string fixed;
    };
    // The gap counts as part of the sum that must be positive semidefinite: -p + 1 >= 0 leaves
    // room for a positive p.
    LMIConstraint withGap = lmi(1, {Term(p, scalar(-1))});
    withGap.addGapTerm(Term(scalar(1)));
    LMIConstraint empty(2, ConstraintNecessity::SOFT);
    empty.expression(LMIConstraint::Expression());
    empty.gap(LMIConstraint::Expression());
    // A positive semidefinite matrix has no negative diagonal entry. If nothing in an entry can be
    // positive, each typed parameter with a negative factor there must be 0. In the
    // two-dimensional case entry (1,1) is -p and fixes p, while entry (0,0) is p - q and fixes
    // nothing. One analyze does not go on to use p = 0, which would turn (0,0) into -q.
    const std::vector<Case> cases = {
        {"-p", lmi(1, {Term(p, scalar(-1))}), "p:=[0] "},
        {"-p + 1", lmi(1, {Term(p, scalar(-1)), Term(scalar(1))}), ""},
        {"-p - 1", lmi(1, {Term(p, scalar(-1)), Term(scalar(-1))}), "p:=[0] "},
        {"-p - q, strictly positive as well", lmi(1, {Term(p, scalar(-1)), Term(q, scalar(-2))}), "p:=[0] q:=[0] "},
        {"-p + u: an untyped parameter may be large", lmi(1, {Term(p, scalar(-1)), Term(u, scalar(1))}), ""},
        {"-u: only typed parameters are fixed", lmi(1, {Term(u, scalar(-1))}), ""},
        {"gap 1 lifts -p", withGap, ""},
        {"entry (1,1) decides alone",
         lmi(2, {Term(p, matrix({{1, 0}, {0, -1}})), Term(q, matrix({{-1, 0}, {0, 0}}))}), "p:=[0] "},
        {"empty expression and gap count as zero", empty, ""},
    };
    for (const Case& c : cases) {
        // Fixed parameters pile up in a detector until reset, so each case gets a new one.
        LMIZeroDetector detector;
        detector.analyze(c.constraint);
        EXPECT_EQ(c.fixed, fixedText(detector)) << c.name;
    }
}

TEST(LMIZeroDetectorTest, PreprocessSubstitutesAndPostprocessRestores)
{
    LMIZeroDetector detector;
    // The first constraint forces p to 0. The second one mentions p as well, so the substitution
    // has to reach all constraints for u alone to be left.
    LMIProblem problem = problemOf({lmi(1, {Term(p, scalar(-1))}), lmi(1, {Term(p, scalar(2)), Term(u, scalar(1))})});
    detector.preprocess(problem);
    std::set<Parameter> left;
    problem.parameters(left);
    EXPECT_EQ(std::set<Parameter>({u}), left);

    LMISolution solution(SolverResult::SOLVED, 0, 0);
    solution.setValue(p, scalar(5));
    detector.postprocess(solution);
    // The fixed value wins over the 5 that the solution held. Zero is allowed for p, so the
    // solution stays good.
    EXPECT_EQ(scalar(0), solution.value(p));
    EXPECT_TRUE(solution.isGood());

    detector.reset();
    EXPECT_TRUE(detector.fixed().empty());
}

// A strictly positive parameter that a constraint forces to 0 leaves the
// problem without solution: no answer may then count as good, also where no
// validator looks at it (the parameter is gone from the problem).
TEST(LMIZeroDetectorTest, AStrictlyPositiveParameterForcedToZeroRejectsTheAnswer)
{
    LMIZeroDetector detector;
    LMIProblem problem = problemOf({lmi(1, {Term(q, scalar(-1))})});
    detector.preprocess(problem);
    LMISolution solution(SolverResult::SOLVED, 0, 0);
    detector.postprocess(solution);
    EXPECT_EQ(scalar(0), solution.value(q));
    EXPECT_FALSE(solution.isGood());

    detector.reset();
    // reset also forgets the contradiction; otherwise this detector would go on rejecting the
    // answers to later problems.
    LMISolution next(SolverResult::SOLVED, 0, 0);
    detector.postprocess(next);
    EXPECT_TRUE(next.isGood());
}

// Holds a problem and a solution that refine changes together. A test that wants a second run from
// the same start has to restore both.
class ZeroDetectorRefineTest : public ::testing::Test {
protected:
    // Five positive parameters a..e with the given values, each in a
    // constraint of its own.
    void fiveViolations()
    {
        // By size the order is b, e, c, d, a, which differs from the order by name, so the tests
        // can tell which one decides.
        const std::vector<int> tenths = {-1, -5, -3, -2, -4};
        for (std::size_t i = 0; i < tenths.size(); ++i) {
            const Parameter parameter(std::string(1, char('a' + i)), Parameter::POSITIVE);
            // The term with u keeps each constraint from becoming zero once its own parameter is
            // fixed to 0.
            problem.addConstraint(lmi(1, {Term(parameter, scalar(1)), Term(u, scalar(1))}));
            // Dividing as Decimal keeps the value an exact fraction, which is why the messages can
            // show -1/2 or -2/5.
            solution.setValue(parameter, scalar(Decimal(tenths[i]) / Decimal(10)));
        }
        // As an untyped parameter u may take any sign, so it is no violation.
        solution.setValue(u, scalar(1));
    }

    // Runs refine, returning its result and what it wrote on standard error.
    std::pair<bool, std::string> refine(LMIZeroDetector& detector, bool aggressive = false)
    {
        // Has to exist before refine runs, as the messages are written during that call.
        test_support::CapturedStreams streams;
        const bool changed = detector.refine(problem, solution, aggressive);
        EXPECT_EQ("", streams.out());
        return {changed, streams.err()};
    }

    LMIProblem problem;
    LMISolution solution{SolverResult::SOLVED, 0, 0};
};

TEST_F(ZeroDetectorRefineTest, FixesTheMostNegativeFirstUpToTheLimit)
{
    fiveViolations();
    LMIZeroDetector detector;
    const auto [changed, err] = refine(detector);
    EXPECT_TRUE(changed);
    // Without a setting of its own this run fixes three of the five. The message lists them as
    // they were chosen, from -1/2 up to -3/10, while the map below sorts them by name.
    EXPECT_EQ("[ II ] Refine constraint system:\n[ II ] Fixing the following parameters:"
              " b(2):=[0](was-1/2) e(2):=[0](was-2/5) c(2):=[0](was-3/10)\n",
              err);
    EXPECT_EQ("b:=[0] c:=[0] e:=[0] ", fixedText(detector));
    // The solution is corrected along with the problem, here from -1/2 to 0.
    EXPECT_EQ(scalar(0), solution.value(Parameter("b", Parameter::POSITIVE)));
    std::set<Parameter> left;
    problem.parameters(left);
    EXPECT_EQ(3u, left.size()); // a, d and u
}

// Asked to take everything at once, the detector lifts a positive limit
// until the next reset, but fixes nothing where the limit says so.
TEST_F(ZeroDetectorRefineTest, LimitMinusOneOrAllAtOnceFixesAllAndZeroOrBelowFixesNothing)
{
    fiveViolations();
    const LMIProblem fiveProblem = problem;
    const LMISolution fiveSolution = solution;
    // Puts back problem and solution, since the previous refine has substituted parameters in one
    // and overwritten values in the other.
    const auto again = [&] {
        problem = fiveProblem;
        solution = fiveSolution;
    };
    {
        ConfigSetting<int> limit("LMISolver", "MaxRefineVarsPerSolve", -1);
        LMIZeroDetector detector;
        EXPECT_TRUE(refine(detector).first);
        EXPECT_EQ(5u, detector.fixed().size());
        again();
    }
    {
        LMIZeroDetector detector;
        // No setting is changed here, so the usual limit of three is lifted by this call alone.
        // After the reset below it holds again.
        detector.takeAllAtOnce();
        EXPECT_TRUE(refine(detector).first);
        EXPECT_EQ(5u, detector.fixed().size());
        again();
        detector.reset();
        EXPECT_TRUE(refine(detector).first);
        EXPECT_EQ(3u, detector.fixed().size());
        again();
    }
    // A limit that fixes nothing reports no change, so the solve loop ends.
    for (int limit : {0, -2}) {
        ConfigSetting<int> setting("LMISolver", "MaxRefineVarsPerSolve", limit);
        LMIZeroDetector detector;
        // Does not override a limit that forbids fixing: with 0 and -2 refine still leaves
        // everything alone and prints nothing.
        detector.takeAllAtOnce();
        const auto [changed, err] = refine(detector);
        EXPECT_FALSE(changed) << limit;
        EXPECT_EQ("", err) << limit;
        EXPECT_TRUE(detector.fixed().empty());
    }
}

TEST_F(ZeroDetectorRefineTest, WhichParametersAreFixedAndTo)
{
    const Parameter weighted("w", Parameter::POSITIVE, 1.0);
    const Parameter notANumber("n", Parameter::POSITIVE, std::numeric_limits<double>::quiet_NaN());
    const Parameter free("f", Parameter::POSITIVE, 0.0, true);
    const Parameter zeroPositive("z", Parameter::POSITIVE);
    const Parameter tiny("t", Parameter::NONE);
    const Parameter exactZero("x", Parameter::NONE);
    // All three get a clear violation and still must not be fixed: a third argument that is
    // nonzero or not a number, or a fourth argument of true, keeps a parameter out.
    for (const Parameter& parameter : {weighted, notANumber, free}) {
        solution.setValue(parameter, scalar(-1));
    }
    // Zero violates q, which is strictly positive, but not z, which is only positive.
    solution.setValue(q, scalar(0));
    solution.setValue(p, scalar(Decimal(-0.5)));
    solution.setValue(zeroPositive, scalar(0));
    // Untyped and close to zero: a normal run leaves it alone, an aggressive one sets it to 0. The
    // exact zero below has nothing to gain and is not listed even then.
    solution.setValue(tiny, scalar(Decimal(1e-9)));
    solution.setValue(exactZero, scalar(0));

    LMIZeroDetector detector;
    EXPECT_TRUE(refine(detector).first);
    // A strictly positive parameter gets twice the validator's threshold, as
    // the small positive value 1e-9 alone would fail its test (<= 1e-9).
    EXPECT_EQ("p:=[0] q:=[" + text(Decimal(2e-9)) + "] ", fixedText(detector));

    // The first run stored valid values for p and q, so only t is new; what was fixed earlier
    // stays in the list.
    EXPECT_TRUE(refine(detector, true).first);
    EXPECT_EQ("p:=[0] q:=[" + text(Decimal(2e-9)) + "] t:=[0] ", fixedText(detector));

    // refine wrote the fixed values into the solution as well.
    EXPECT_EQ(scalar(Decimal(2e-9)), solution.value(q));
    // The first detector raised q to 2e-9, so it must go back to 0 to be a violation again.
    solution.setValue(q, scalar(0));
    ConfigSetting<double> small("Solver", "SmallPositiveValue", 1e-6);
    // The setting is checked in the constructor, so the detector is created after the change.
    LMIZeroDetector larger;
    refine(larger);
    // The larger candidate is taken: 1e-6 against twice the threshold, 2e-9.
    EXPECT_EQ(scalar(Decimal(1e-6)), larger.fixed().at(q));

    // Twice this threshold is no double any more, but still a number.
    ConfigSetting<double> huge("ParameterValidator", "StrictlyPositiveThreshold", 1e308);
    solution.setValue(q, scalar(0));
    LMIZeroDetector largest;
    refine(largest);
    // The doubling has to happen in Decimal, because 2 * 1e308 as a double would be infinity.
    EXPECT_EQ(scalar(Decimal(2) * Decimal(1e308)), largest.fixed().at(q));
}

TEST(LMIZeroDetectorTest, NonFiniteSettingsAreRefused)
{
    ConfigSetting<double> small("Solver", "SmallPositiveValue", std::numeric_limits<double>::quiet_NaN());
    // The bare constructor call already throws, before any problem is looked at.
    EXPECT_EQ("[Solver] SmallPositiveValue must be a finite number, not nan",
              test_support::messageOf<solver::SolverException>([] { LMIZeroDetector(); }));
}

TEST(LMIDimensionReduzerTest, UntouchedIndicesAndZeroConstraintsGo)
{
    solver::LMIDimensionReduzer reducer;
    // Touches indices 0 and 2 only; the gap loses index 1 as well.
    LMIConstraint sparse = lmi(3, {Term(p, matrix({{1, 0, 2}, {0, 0, 0}, {2, 0, 0}})),
                                   Term(matrix({{0, 0, 0}, {0, 0, 0}, {0, 0, 3}}))},
                               ConstraintNecessity::HARD);
    // The gap has an entry at index 1, but only the expression decides which indices stay.
    sparse.addGapTerm(Term(matrix({{4, 0, 0}, {0, 5, 0}, {0, 0, 6}})));
    LMIConstraint reduced(sparse);
    EXPECT_TRUE(reducer.preprocess(reduced));
    EXPECT_EQ(2u, reduced.dimension());
    EXPECT_TRUE(reduced.isHard());
    // Indices 0 and 2 become 0 and 1: the 2 at (0,2) moves to (0,1), and the gap diagonal 4, 5, 6
    // shrinks to 4, 6.
    EXPECT_EQ("[0, 0; 0, 3]+p*[1, 2; 2, 0] (+ [4, 0; 0, 6]) >= 0", text(reduced));
    EXPECT_EQ(3u, sparse.dimension()); // the copy is untouched

    LMIConstraint full = lmi(2, {Term(q, matrix({{0, 1}, {1, 0}}))});
    // The diagonal is zero, but the entries at (0,1) and (1,0) touch both indices, so nothing can
    // go and the result is false.
    EXPECT_FALSE(reducer.preprocess(full));
    LMIConstraint zero = lmi(2, {});
    // With no expression the constraint counts as zero, and this gap is cleared together with it.
    zero.addGapTerm(Term(matrix({{1, 0}, {0, 1}})));
    EXPECT_TRUE(reducer.preprocess(zero));
    EXPECT_TRUE(zero.expression().isZero());
    EXPECT_TRUE(zero.gap().isZero());

    // The first and last constraints are zero and disappear, one without terms and one with an
    // explicit zero matrix. The two between them keep their order, and only the sparse one
    // shrinks.
    LMIProblem problem = problemOf({lmi(2, {}), sparse, full, lmi(1, {Term(scalar(0))})});
    LMISolution solution(SolverResult::SOLVED, 0, 0);
    EXPECT_TRUE(reducer.refine(problem, solution, false));
    ASSERT_EQ(2u, problem.constraints().size());
    EXPECT_EQ(2u, problem.constraints()[0].dimension());
    EXPECT_EQ(text(full), text(problem.constraints()[1]));
    // A second pass finds nothing more, even when aggressive, so a loop that repeats while refine
    // returns true comes to an end.
    EXPECT_FALSE(reducer.refine(problem, solution, true));

    LMIProblem onlyZero = problemOf({lmi(3, {}), zero});
    reducer.preprocess(onlyZero);
    // A problem may lose all of its constraints this way, so callers must cope with an empty list.
    EXPECT_TRUE(onlyZero.constraints().empty());
}

} // namespace
