#include "compiler/simplifier/simplifier.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/exceptions.h"
#include "hybrid_system/hs_test_helpers.h"
#include "parser/hal/hal_reader.h"
#include "parser/hal/scanner.h"
#include "support/error_message.h"
#include "utils/exception.h"

using compiler::Simplifier;
using compiler::SimplifierException;
using hs_test::text;

namespace {

// The automaton a HAL text describes. The scanner keeps its state in
// globals, so every read starts from a fresh one.
hsys::HSAutomatonPtr read(const std::string& hal)
{
    char path[] = "/tmp/simplifier_test_XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(static_cast<ssize_t>(hal.size()), write(fd, hal.data(), hal.size()));
    close(fd);
    HALlex_destroy();
    loc = parser::location();
    parser::HALReader reader(path, false);
    hsys::HSAutomatonPtr automaton;
    try {
        automaton = reader.read(hsys::HSAutomaton::create());
    } catch (const utils::Exception& e) {
        ADD_FAILURE() << "cannot read the HAL text: " << e.what();
        std::fclose(HALin);
        automaton = hsys::HSAutomaton::create();
    }
    HALin = nullptr;
    unlink(path);
    return automaton;
}

// The simplified automaton's MODES and JUMPS sections.
std::string simplifiedModes(const std::string& hal)
{
    const std::string printed = text(*Simplifier().simplify(*read(hal)));
    const std::size_t modes = printed.find("MODES\n");
    return modes == std::string::npos ? printed : printed.substr(modes);
}

// What simplifying the automaton raises, as "<kind>: <message>"; the input
// stays as it was read.
std::string refusal(const std::string& hal)
{
    const hsys::HSAutomatonPtr automaton = read(hal);
    const std::string before = text(*automaton);
    std::string outcome = "no error";
    try {
        Simplifier().simplify(*automaton);
    } catch (const SimplifierException& e) {
        outcome = std::string("SimplifierException: ") + e.what();
    } catch (const utils::NotYetImplementedException& e) {
        outcome = std::string("NotYetImplementedException: ") + e.what();
    } catch (const utils::Exception& e) {
        outcome = std::string("other: ") + e.what();
    }
    EXPECT_EQ(before, text(*automaton));
    return outcome;
}

struct Case {
    const char* name;
    std::string hal;
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

const std::string boundedInput = "DECL REAL x; INPUT REAL u IN [-1, 1];\nMODES IN m LET x' := ";

} // namespace

// Without anything to rewrite, the new automaton reads like the old one and
// shares every object that is not rewritten, while modes, dynamics, guards,
// edges and every operation node are new. Simplifying twice gives two
// independent, equal automata.
TEST(SimplifierTest, CopiesWhatIsNotRewrittenAndSharesItsLeaves)
{
    const hsys::HSAutomatonPtr input = read(
        "DECL REAL x; REAL y; PARAM REAL p IN [1, 2];\n"
        "INTERFACE i USES x; ENTRY a; EXIT b;\n"
        "SUBMODULES SUBMODULE s ENTRY e IS x^2 IF x > 0; EXIT f IS x IF true;\n"
        "MODES IN m1 LET x' := -x + y; y' := -y WHILE x > 0\n"
        "      IN m2 LET CONVEX({ x' := -x, x' := -2 x })\n"
        "JUMPS FROM m1 IF x <= p SET x := 2 * x GOTO m2\n"
        "      FROM m2 WITH PROB 0.5 GOTO m1 WITH PROB 0.5 GOTO m2\n"
        "      FROM m2 IF x < 0 GOTO s::e\n"
        "      FROM ::a GOTO m1 FROM s::f GOTO ::b\n");
    const std::string printed = text(*input);
    const hsys::HSAutomatonPtr first = Simplifier().simplify(*input);
    const hsys::HSAutomatonPtr second = Simplifier().simplify(*input);
    EXPECT_EQ(printed, text(*input));
    EXPECT_EQ(printed, text(*first));
    EXPECT_EQ(printed, text(*second));

    EXPECT_EQ(input->variable("x"), first->variable("x"));
    EXPECT_EQ(input->interface()->inportsContainer(), first->interface()->inportsContainer());
    EXPECT_NE(input->interface(), first->interface());
    EXPECT_NE(input->submodule("s"), first->submodule("s"));
    EXPECT_NE(input->submodule("s")->inport("e"), first->submodule("s")->inport("e"));

    const hsys::HSModePtr old = input->mode("m1");
    const hsys::HSModePtr fresh = first->mode("m1");
    ASSERT_NE(old, fresh);
    EXPECT_NE(old->guard(), fresh->guard());
    const hsys::HSDynamicPtr oldDynamic = *old->dynamics().begin();
    const hsys::HSDynamicPtr newDynamic = *fresh->dynamics().begin();
    EXPECT_NE(oldDynamic, newDynamic);
    const auto oldFlow =
        std::dynamic_pointer_cast<hsys::HSComparison>(old->guard()->expression());
    const auto newFlow =
        std::dynamic_pointer_cast<hsys::HSComparison>(fresh->guard()->expression());
    ASSERT_TRUE(oldFlow && newFlow);
    EXPECT_NE(oldFlow, newFlow);
    EXPECT_EQ(oldFlow->expression1(), newFlow->expression1());
    EXPECT_EQ(oldFlow->expression2(), newFlow->expression2());

    std::vector<hsys::HSBranchPtr> oldBranches;
    for (const hsys::HSBranchPtr& branch : input->branches()) {
        oldBranches.push_back(branch);
    }
    std::vector<hsys::HSBranchPtr> newBranches;
    for (const hsys::HSBranchPtr& branch : first->branches()) {
        newBranches.push_back(branch);
        EXPECT_NE(*input->incoming(branch).begin(), *first->incoming(branch).begin());
    }
    EXPECT_EQ(oldBranches, newBranches);

    // A mode walk reaches the new objects only.
    for (const hsys::HSEdgeLabelPtr& edge : first->outgoing(fresh)) {
        EXPECT_EQ(fresh, edge->from()->mode());
    }
    EXPECT_NE(first->mode("m2"), second->mode("m2"));
}

// A parameter or input that splitting took out of every flow is no longer a
// variable of the system; one that an invariant, a guard, a reset, the
// interface or a flow still uses stays, as does one without bounds.
TEST(SimplifierTest, DropsBoundedQuantitiesThatSplittingTookOutOfEveryFlow)
{
    const std::string decl = "DECL REAL x; PARAM REAL c IN [1, 2]; INPUT REAL u IN [-1, 1];\n";
    const Case cases[] = {
        {"split away", decl + "MODES IN m LET x' := -c * x + u\n", "x"},
        {"in an invariant", decl + "MODES IN m LET x' := -c * x + u WHILE x < c\n", "c x"},
        {"in a guard and a reset",
         decl + "MODES IN m LET x' := -c * x + u\nJUMPS FROM m IF x > c SET x := u GOTO m\n", "c u x"},
        {"in the interface", decl + "INTERFACE i USES u; ENTRY a;\nMODES IN m LET x' := -c * x + u\n", "u x"},
        {"unbounded", "DECL REAL x; INPUT REAL u;\nMODES IN m LET x' := -x + u\n", "u x"},
    };
    for (const Case& c : cases) {
        const hsys::HSAutomatonPtr simplified = Simplifier().simplify(*read(c.hal));
        std::string names;
        for (const hsys::HSVariablePtr& variable : simplified->variables()) {
            names += (names.empty() ? "" : " ") + variable->name();
        }
        EXPECT_EQ(c.expected, names) << c.name;
    }
}

using SimplifierPrintTest = ::testing::TestWithParam<Case>;

TEST_P(SimplifierPrintTest, PrintsTheSimplifiedModes)
{
    EXPECT_EQ(GetParam().expected, simplifiedModes(GetParam().hal));
}

// Splitting happens only in dynamics that use a bounded quantity without a
// flow for it; corners multiply over several quantities, also where a flow
// uses each of them affinely but their product (multilinear).
INSTANTIATE_TEST_SUITE_P(
    Cases, SimplifierPrintTest,
    ::testing::Values(
        Case{"BoundedStateWithItsOwnFlowIsNotSplit",
             "DECL REAL x IN [0, 1]; REAL y;\n"
             "MODES IN m LET CONVEX({ x' := -x; y' := x - y, y' := x - y })\n",
             "MODES\n\tIN m\n\tLET CONVEX( { \n\t\tx' := -(x); y' := (x) - (y),\n"
             "\t\ty' := (0) - (y),\n\t\ty' := (1) - (y) } )\n\n"},
        Case{"TwoQuantitiesGiveFourCorners",
             "DECL REAL x; INPUT REAL u IN [-1, 1]; INPUT REAL w IN [0, 2];\n"
             "MODES IN m LET x' := u * w * x\n",
             "MODES\n\tIN m\n\tLET CONVEX( { \n\t\tx' := ((-1) * (0)) * (x),\n"
             "\t\tx' := ((-1) * (2)) * (x),\n\t\tx' := ((1) * (0)) * (x),\n"
             "\t\tx' := ((1) * (2)) * (x) } )\n\n"},
        Case{"ParameterBoundsSplitAndConvergentBoundsOnlyWithoutEquilibrium",
             "DECL PARAM REAL p IN [1, 2]; CONVERGENT REAL x; REAL v IN [0, 1] CONVERGENT TO 1;\n"
             "CONVERGENT REAL y IN [3, 4];\n"
             "MODES IN m LET x' := -p * x + v - y\n",
             "MODES\n\tIN m\n\tLET CONVEX( { \n"
             "\t\tx' := (((-(1)) * (x)) + ((v) + (1))) - (3),\n"
             "\t\tx' := (((-(1)) * (x)) + ((v) + (1))) - (4),\n"
             "\t\tx' := (((-(2)) * (x)) + ((v) + (1))) - (3),\n"
             "\t\tx' := (((-(2)) * (x)) + ((v) + (1))) - (4) } )\n\n"},
        Case{"IntervalConstantSplitsDynamicsOnly",
             "DECL REAL x; CONST REAL k IN [1, 2];\n"
             "MODES IN m LET x' := -k * x WHILE x < k\n"
             "JUMPS FROM m IF x > k SET x := k GOTO m\n",
             "MODES\n\tIN m\n\tLET CONVEX( { \n\t\tx' := (-(1)) * (x),\n\t\tx' := (-(2)) * (x) } )\n"
             "\tWHILE (x) < (k)\n\nJUMPS\n\tFROM m IF (x) > (k) \n\tSET x := k GOTO m\n\n"}),
    caseName);

using SimplifierRefusalTest = ::testing::TestWithParam<Case>;

TEST_P(SimplifierRefusalTest, RefusesWhatItCannotRewriteSoundly)
{
    EXPECT_EQ(GetParam().expected, refusal(GetParam().hal));
}

// Splitting at the corners is sound only where every flow is affine in the
// quantity split: degree 1 for the quantity, the maximum over sums, the sum
// over products, the numerator's over a divisor free of it, n times the
// base's under an integer literal power n.
INSTANTIATE_TEST_SUITE_P(
    Affine, SimplifierRefusalTest,
    ::testing::Values(
        Case{"Products", boundedInput + "u * x + (x + 1) * (u - x) + x * x", "no error"},
        Case{"QuotientByFreeDivisor", boundedInput + "(u * x * x) / (2 * x) - u / 2", "no error"},
        Case{"PowersOneAndZero", boundedInput + "u^1 * x + u^0 + x^2 * u", "no error"},
        Case{"Negation", boundedInput + "-(u * x)", "no error"},
        Case{"SquareHiddenInAProduct", boundedInput + "x - 2 * x * u * u",
             "SimplifierException: Cannot split the dynamics of mode m at the bounds of u: "
             "the flow of x is not affine in u"},
        Case{"ProductOfTwoAffineFactors", boundedInput + "(u + x) * (u - x)",
             "SimplifierException: Cannot split the dynamics of mode m at the bounds of u: "
             "the flow of x is not affine in u"},
        Case{"Power", boundedInput + "-x + u^2",
             "SimplifierException: Cannot split the dynamics of mode m at the bounds of u: "
             "the flow of x is not affine in u"},
        Case{"DivisorUsesTheQuantity", boundedInput + "(u * x) / u",
             "SimplifierException: Cannot split the dynamics of mode m at the bounds of u: "
             "the flow of x is not affine in u"},
        Case{"QuantityInTheExponent", boundedInput + "2^u - x",
             "SimplifierException: Cannot split the dynamics of mode m at the bounds of u: "
             "the flow of x is not affine in u"},
        Case{"ThroughAConstant",
             "DECL REAL x; CONST REAL k IN [1, 2]; CONST REAL k2 := k * k;\nMODES IN m LET x' := -k2 * x",
             "SimplifierException: Cannot split the dynamics of mode m at the bounds of k: "
             "the flow of x is not affine in k"},
        Case{"AnyFlowOfTheDynamic",
             "DECL REAL x; REAL y; INPUT REAL u IN [-1, 1];\nMODES IN m LET x' := u * x; y' := u * u * y",
             "SimplifierException: Cannot split the dynamics of mode m at the bounds of u: "
             "the flow of y is not affine in u"}),
    caseName);

// A convergent variable is shifted by its equilibrium as if that were
// constant in time, which holds only for numbers and constants.
INSTANTIATE_TEST_SUITE_P(
    Equilibrium, SimplifierRefusalTest,
    ::testing::Values(
        Case{"Constants",
             "DECL CONST REAL c := 2; CONST REAL k IN [1, 2]; REAL x CONVERGENT TO c * 3 - k;\n"
             "MODES IN m LET x' := -x",
             "no error"},
        Case{"StateVariable", "DECL REAL z; REAL x CONVERGENT TO z;",
             "SimplifierException: Cannot shift the convergent variable x: its equilibrium uses z, "
             "which is not a constant"},
        Case{"Input", "DECL INPUT REAL u; REAL x CONVERGENT TO 1 + u;",
             "SimplifierException: Cannot shift the convergent variable x: its equilibrium uses u, "
             "which is not a constant"},
        Case{"Parameter", "DECL PARAM REAL p IN [0, 1]; REAL x CONVERGENT TO 2 * p;",
             "SimplifierException: Cannot shift the convergent variable x: its equilibrium uses p, "
             "which is not a constant"},
        // An output merged with a number passes for a constant by its modifier.
        Case{"Output", "DECL OUTPUT REAL y; REAL x CONVERGENT TO y + 1;",
             "SimplifierException: Cannot shift the convergent variable x: its equilibrium uses y, "
             "which is not a constant"}),
    caseName);

// An update can keep neither a constant nor a shifted variable as it is.
INSTANTIATE_TEST_SUITE_P(
    Updates, SimplifierRefusalTest,
    ::testing::Values(
        Case{"OfAShiftedVariable",
             "DECL REAL x CONVERGENT TO 1;\nMODES IN m LET x' := 1 - x\nJUMPS FROM m SET x := 0 GOTO m\n",
             "NotYetImplementedException: replacements of variable on left hand side of update not implemented"},
        Case{"OfAConstant",
             "DECL REAL x; CONST REAL c := 1;\nMODES IN m LET x' := -x\nJUMPS FROM m SET c := 0 GOTO m\n",
             "NotYetImplementedException: replacements of variable on left hand side of update not implemented"}),
    caseName);

namespace {

// n bounded inputs u1 ... un and a flow that uses all of them.
std::string boundedInputs(int n, int dynamics)
{
    std::string hal = "DECL REAL x;";
    std::string flow = "-x";
    for (int i = 1; i <= n; ++i) {
        hal += " INPUT REAL u" + std::to_string(i) + " IN [0, 1];";
        flow += " + u" + std::to_string(i);
    }
    hal += "\nMODES IN m LET CONVEX({ x' := " + flow;
    for (int i = 1; i < dynamics; ++i) {
        hal += ", x' := 2 * (" + flow + ")";
    }
    return hal + " })\n";
}

// c1 := 2 and every further constant the square of the one before.
std::string squares(int n)
{
    std::string hal = "DECL REAL x; CONST REAL c1 := 2;";
    for (int i = 2; i <= n; ++i) {
        hal += " CONST REAL c" + std::to_string(i) + " := c" + std::to_string(i - 1) + " * c" +
               std::to_string(i - 1) + ";";
    }
    return hal + "\nMODES IN m LET x' := -c" + std::to_string(n) + " * x\n";
}

} // namespace

// One mode takes at most 4096 corner copies, counted over all its dynamics.
INSTANTIATE_TEST_SUITE_P(
    Copies, SimplifierRefusalTest,
    ::testing::Values(Case{"TwelveQuantities", boundedInputs(12, 1), "no error"},
                      Case{"ThirteenQuantities", boundedInputs(13, 1),
                           "SimplifierException: Cannot split the dynamics of mode m at the bounds of u13: "
                           "more than 4096 copies"},
                      Case{"TwoDynamicsOfTwelve", boundedInputs(12, 2),
                           "SimplifierException: Cannot split the dynamics of mode m at the bounds of u1: "
                           "more than 4096 copies"}),
    caseName);

// Substituting constants rebuilds a definition at every use: the 2^19 - 1
// products that c20 stands for fit into one simplification (each call has a
// budget of its own), the doubling for c21 does not, and neither does c40,
// which would take about 10^12.
INSTANTIATE_TEST_SUITE_P(
    Budget, SimplifierRefusalTest,
    ::testing::Values(Case{"JustBelow", squares(20), "no error"},
                      Case{"JustAbove", squares(21),
                           "SimplifierException: Simplifying mode m needs more than 1000000 expression nodes "
                           "(substituting c21)"},
                      Case{"FortyLines", squares(40),
                           "SimplifierException: Simplifying mode m needs more than 1000000 expression nodes "
                           "(substituting c40)"}),
    caseName);

// Contexts built by hand may chain substitutions without any node between
// them, or even in a circle; the descent is bounded by the model's depth
// limit all the same, and reaches the end of a chain within it.
TEST(SimplifierTest, DescentIsBoundedByTheDepthLimit)
{
    const std::size_t limit = hsys::HSExpression::MAX_DEPTH;
    std::vector<hsys::HSVariablePtr> chain;
    for (std::size_t i = 0; i <= 2 * limit; ++i) {
        chain.push_back(hs_test::stateVar("v" + std::to_string(i)));
    }
    const Simplifier simplifier;
    {
        Simplifier::Context context;
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            context.substitutions.emplace(chain[i], chain[i + 1]);
        }
        EXPECT_EQ(chain[2 * limit], simplifier.simplify(context, chain[limit]));
        EXPECT_EQ(chain[2 * limit], simplifier.simplify(context, chain[limit]));
        try {
            simplifier.simplify(context, chain[0]);
            FAIL();
        } catch (const SimplifierException& e) {
            EXPECT_EQ("Simplifying nests expressions more than 10000 levels deep (substituting v0)",
                      std::string(e.what()));
        }
    }
    {
        Simplifier::Context context;
        context.tally->place = "mode m";
        context.substitutions.emplace(chain[0], hs_test::bin(chain[0], math::BinaryMathOperator::ADD,
                                                             hs_test::intLit(1)));
        EXPECT_THROW(simplifier.simplify(context, chain[0]), SimplifierException);
    }
}

TEST(SimplifierTest, RefusesUnknownNodesAndAMissingDynamicSet)
{
    const Simplifier simplifier;
    const Simplifier::Context context;
    const auto interval = hsys::HSInterval::create(hs_test::intLit(0), true, hsys::HSMaxValue::create(), false);
    EXPECT_EQ("unhandled expression type: [0,INF)",
              test_support::messageOf<SimplifierException>([&] { simplifier.simplify(context, interval); }));
    EXPECT_EQ("makeInclusion called with null pointer dynamics",
              test_support::messageOf<SimplifierException>([&] { simplifier.makeInclusion(context, hsys::HSDynamicSetPtr()); }));
}
