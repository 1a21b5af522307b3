/*
 * Turns symbolic pieces (terms, regions, symbols, modes) and whole constraint graphs back into
 * hybrid automaton objects and compares their printed text. The early tests cover single pieces;
 * the later ones build a graph from a HAL text or by hand, convert it to an automaton, or check
 * how the conversion to a graph fails or warns. A Compiler remembers the variables it made for
 * symbols until it is reset, so the tests create their own instance. In these conversions a null
 * guard stands for the whole state space, which is why null and printed results are told apart
 * throughout.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compile_fixtures.h"
#include "compiler/compiler.h"
#include "compiler/exceptions.h"
#include "hybrid_system/automaton.h"
#include "hybrid_system/jump.h"
#include "model/cg_edge.h"
#include "model/cg_mode.h"
#include "model/constraint_graph.h"
#include "model/model_test_helpers.h"
#include "support/captured_streams.h"
#include "support/error_message.h"
#include "support/hal_text.h"
#include "support/stream_text.h"
#include "utils/exception.h"

namespace {

using compiler::Compiler;
using namespace model_test;

hsys::HSExpressionPtr real(const math::Decimal& value)
{
    return hsys::HSValue<math::Decimal, hsys::REAL>::create(value);
}

// Each pair states a polynomial compared with zero, so {X, GE} means x >= 0. A bound such as x >=
// 2 has to be moved to one side first, as x - 2 >= 0. An empty list gives a region without
// constraints.
model::CGRegion region(std::initializer_list<std::pair<Polynomial, math::RelationType>> relations)
{
    model::CGRegion r;
    for (const auto& [p, type] : relations) {
        r.addConstraint(p, type);
    }
    return r;
}

// Mapping a null pointer to a word lets the tests compare a missing expression like any other
// result, without dereferencing it.
std::string printed(const hsys::HSExpressionPtr& e)
{
    return e ? text(*e) : "null";
}

TEST(ReverseCompiler, PolynomialsBecomeSumsOfCoefficientTimesPowers)
{
    Compiler c;
    EXPECT_EQ("(x) ^ (1)", printed(c.toExpression(math::BaseTerm(x, 1))));
    // A coefficient of one is written out and not dropped, just as the power of one is in the line
    // above.
    EXPECT_EQ("(1) * ((x) ^ (2))", printed(c.toExpression(math::Monomial(x, 2, math::Decimal(1)))));
    EXPECT_EQ("(((-1/2) * ((x) ^ (2))) * ((y) ^ (1))) + (3)",
              printed(c.toExpression(X * X * Y * (math::Decimal(-1) / math::Decimal(2)) + num(3))));
    // The zero polynomial has no terms to add up, yet it must give the constant 0 and not a null
    // expression.
    EXPECT_EQ("0", printed(c.toExpression(Polynomial())));
}

// Relations that always hold are left out; "0 > 0" never holds and stays.
TEST(ReverseCompiler, RegionsBecomeConjunctionsOfComparisonsWithZero)
{
    Compiler c;
    using math::RelationType;
    EXPECT_EQ("(((1) * ((x) ^ (1))) >= (0)) AND (((1) * ((y) ^ (1))) > (0))",
              printed(c.toExpression(region({{X, RelationType::GE}, {Y, RelationType::GT}}))));
    EXPECT_EQ("null", printed(c.toExpression(model::CGRegion())));
    // 0 >= 0 and 0 == 0 both hold everywhere, so nothing remains to join and the result is null,
    // the same as for a region without constraints.
    EXPECT_EQ("null", printed(c.toExpression(region({{num(0), RelationType::GE}, {num(0), RelationType::EQ}}))));
    EXPECT_EQ(nullptr, c.toGuard(region({{num(0), RelationType::GE}})));
    // Only 0 >= 0 is dropped here. If 0 > 0 were dropped as well, the guard would become null and
    // a jump that can never be taken would be open everywhere.
    const hsys::HSGuardPtr never = c.toGuard(region({{num(0), RelationType::GT}, {num(0), RelationType::GE}}));
    ASSERT_NE(nullptr, never);
    EXPECT_EQ("(0) > (0)", text(*never));
    // Compiled again, it is not the whole state space.
    const std::vector<model::CGRegion> again = c.toCGRegions(never);
    ASSERT_EQ(1u, again.size());
    // A region without constraints would contain the origin, so this tells the impossible guard
    // from a missing one.
    EXPECT_FALSE(again[0].containsOrigin());
    EXPECT_EQ("((1) * ((x) ^ (1))) == (0)", printed(c.toExpression(region({{X, RelationType::EQ}}))));
}

TEST(ReverseCompiler, SymbolsBecomeRealVariablesOncePerCompiler)
{
    Compiler c;
    const math::Symbol y("y", true, math::SymbolType::STATE);
    // The flag true given to the symbol comes back as convergent, and its type STATE as the
    // modifier. Bounds stay null because a symbol carries none.
    const hsys::HSVariablePtr vy = c.variable(y);
    EXPECT_EQ("y", vy->name());
    EXPECT_TRUE(vy->convergent());
    EXPECT_TRUE(vy->isReal());
    EXPECT_EQ(hsys::STATE, vy->modifier());
    EXPECT_EQ(nullptr, vy->bounds());
    // This compares pointers: asking again for the same symbol must return the same object, so
    // that expressions built separately refer to one variable.
    EXPECT_EQ(vy, c.variable(y));
    // The way back finds the symbol the variable was made for.
    EXPECT_TRUE(c.variable(vy) == y);
    EXPECT_EQ(hsys::INPUT, c.variable(math::Symbol("u", false, math::SymbolType::INPUT))->modifier());
    EXPECT_EQ(hsys::OUTPUT, c.variable(math::Symbol("o", false, math::SymbolType::OUTPUT))->modifier());
    EXPECT_EQ("run into symbol with type NONE", test_support::messageOf<utils::InternalError>([&] {
                  c.variable(math::Symbol("n", false, math::SymbolType::NONE));
              }));
    // Reset forgets the variables made so far. The old one is still held by vy, so its address
    // cannot be reused and differing pointers prove that a new object was made.
    c.reset();
    EXPECT_NE(vy, c.variable(y));
}

TEST(ReverseCompiler, RealConstants)
{
    using hsys::HSBinaryMathOperation;
    using math::BinaryMathOperator;
    const auto op = [](const hsys::HSExpressionPtr& a, BinaryMathOperator o, const hsys::HSExpressionPtr& b) {
        return HSBinaryMathOperation::create(a, o, b);
    };
    const hsys::HSExpressionPtr half = real((math::Decimal(1) / math::Decimal(2)));
    const hsys::HSExpressionPtr three = real(math::Decimal(3));
    struct Case {
        hsys::HSExpressionPtr expression;
        std::string value;
    };
    // Results are exact fractions, not rounded decimals: 1/2 - 3 is -5/2, 1/2 divided by 3 is 1/6,
    // and (1/2)^3 is 1/8.
    const std::vector<Case> cases = {
        {half, "1/2"},
        {op(half, BinaryMathOperator::ADD, three), "7/2"},
        {op(half, BinaryMathOperator::SUB, three), "-5/2"},
        {op(half, BinaryMathOperator::MUL, three), "3/2"},
        {op(half, BinaryMathOperator::DIV, three), "1/6"},
        {op(half, BinaryMathOperator::POW, three), "1/8"},
        {hsys::HSUnaryMathOperation::create(math::UnaryMathOperator::NEG, three), "-3"},
    };
    Compiler c;
    for (const Case& k : cases) {
        EXPECT_EQ(k.value, text(c.toReal(k.expression)));
    }

    const auto state = hsys::HSVariable::create("x", false, nullptr, nullptr, hsys::REAL, hsys::STATE);
    // An integer literal is refused although it is constant; the accepted cases above are built
    // from REAL literals only.
    const auto integer = hsys::HSValue<math::Integer, hsys::INT>::create(math::Integer(2));
    EXPECT_EQ("null pointer expression in model",
              test_support::messageOf<compiler::CompilerException>([&] { c.toReal(nullptr); }));
    EXPECT_EQ("can not convert non-const non-real expression to real: x",
              test_support::messageOf<compiler::CompilerException>([&] { c.toReal(state); }));
    EXPECT_EQ("can not convert non-const non-real expression to real: 2",
              test_support::messageOf<compiler::CompilerException>([&] { c.toReal(integer); }));
}

// Every sub-mode adds its flow and its region to the union; one on the whole
// state space makes the union the whole space.
TEST(ReverseCompiler, ModesJoinTheirSubModes)
{
    Compiler c;
    const hsys::HSModePtr a = hsys::HSMode::create("A");
    const hsys::HSModePtr b = hsys::HSMode::create("B");
    model::CGDynamic flow;
    flow.addDynamic(x, -X);
    model::CGNormalMode mode;
    // The two regions are x >= 0 and -x > 0, that is x < 0. Together they cover every x, but the
    // union is not simplified and stays an OR of both.
    mode.addSubmode(model::CGSubMode(a, flow, region({{X, math::RelationType::GE}})));
    mode.addSubmode(model::CGSubMode(b, model::CGDynamic(), region({{-X, math::RelationType::GT}})));
    const hsys::HSModePtr joined = c.toMode(mode);
    EXPECT_EQ("AB", joined->name());
    // The second flow is empty and still counts as a dynamic of its own.
    EXPECT_EQ(2u, joined->dynamics().size());
    ASSERT_NE(nullptr, joined->guard());
    EXPECT_EQ("(((1) * ((x) ^ (1))) >= (0)) OR (((-1) * ((x) ^ (1))) > (0))", text(*joined->guard()));

    // A region without constraints joins the two already there. The OR must then collapse to no
    // guard at all, as the other parts no longer restrict anything.
    mode.addSubmode(model::CGSubMode(a, flow, model::CGRegion()));
    EXPECT_EQ(nullptr, c.toMode(mode)->guard());

    // Without sub-modes the guard is null too, so only the missing dynamics distinguish this mode
    // from one that flows on the whole state space.
    const hsys::HSModePtr empty = c.toMode(model::CGNormalMode());
    EXPECT_EQ("", empty->name());
    EXPECT_FALSE(empty->hasDynamics());
    EXPECT_EQ(nullptr, empty->guard());

    model::CGUpdate none;
    // An update that assigns nothing becomes a null pointer, not an empty update object.
    EXPECT_EQ(nullptr, c.toUpdate(none));
}

// Covers the forms a jump can take: guard with reset, a guard with "or", and neither guard nor
// reset. As "and" binds tighter than "or", the second jump has two regions: x >= 2 with y <= 1,
// and x >= 3.
const std::string twoModes =
    "DECL\n"
    "  REAL x;\n"
    "  REAL y;\n"
    "MODES\n"
    "  IN a LET x' := -x + y; y' := -y WHILE x >= 0\n"
    "  IN b LET x' := -2 x; y' := -y\n"
    "JUMPS\n"
    "  FROM b IF x > 1 SET x := 0 GOTO a\n"
    "  FROM a IF x >= 2 and y <= 1 or x >= 3 SET y := 2 * y GOTO b\n"
    "  FROM a GOTO b\n";

TEST(ReverseCompiler, RoundTripThroughTheConstraintGraph)
{
    const hsys::HSAutomatonPtr automaton = test_support::readHALText(twoModes);
    Compiler c;
    model::ConstraintGraph graph;
    const model::ConstraintGraph filled = c.toConstraintGraph(automaton, graph);
    // The graph passed in is filled in place, and the returned one must agree with it; the checks
    // below go on with the argument.
    EXPECT_EQ(graph.graph(), filled.graph());
    EXPECT_EQ((std::set<math::Symbol>{x, y}), graph.data().variables());
    // Each mode with its edges in, then out; one sub-edge per guard region.
    EXPECT_EQ("{ a }\n"
              "([+x-1 > 0]; 1; x := +0)\n"
              "([+x-3 >= 0]; 1; y := +2*y)\n([+x-2 >= 0, -y+1 >= 0]; 1; y := +2*y)\n"
              "(; 1; )\n"
              "{ b }\n"
              "([+x-3 >= 0]; 1; y := +2*y)\n([+x-2 >= 0, -y+1 >= 0]; 1; y := +2*y)\n"
              "(; 1; )\n"
              "([+x-1 > 0]; 1; x := +0)\n",
              text(graph));

    // One jump per sub-edge: the disjunctive guard comes back as two jumps.
    const hsys::HSAutomatonPtr back = c.toAutomata(graph);
    // Each comparison returns with everything on the left side, so x > 1 reads x - 1 > 0. Mode b
    // has no WHILE and the last jump no IF, because their regions have no constraints.
    EXPECT_EQ("DECL\n\tREAL x;\n\tREAL y;\n\n"
              "MODES\n"
              "\tIN a\n"
              "\tLET x' := ((1) * ((y) ^ (1))) + ((-1) * ((x) ^ (1))); y' := (-1) * ((y) ^ (1))\n"
              "\tWHILE ((1) * ((x) ^ (1))) >= (0)\n\n"
              "\tIN b\n"
              "\tLET x' := (-2) * ((x) ^ (1)); y' := (-1) * ((y) ^ (1))\n\n"
              "JUMPS\n"
              "\tFROM b IF (((1) * ((x) ^ (1))) + (-1)) > (0) \n"
              "\tSET x := 0 GOTO a\n\n"
              "\tFROM a IF (((1) * ((x) ^ (1))) + (-3)) >= (0) \n"
              "\tSET y := (2) * ((y) ^ (1)) GOTO b\n\n"
              "\tFROM a IF ((((1) * ((x) ^ (1))) + (-2)) >= (0)) AND ((((-1) * ((y) ^ (1))) + (1)) >= (0)) \n"
              "\tSET y := (2) * ((y) ^ (1)) GOTO b\n\n"
              "\tFROM a \n"
              "\tGOTO b\n\n",
              text(*back));

    // Compiled again, the automaton has the flows, invariants, guards and
    // resets of the one read.
    Compiler fresh;
    std::string expected = compiler_test::compileAll(*automaton, fresh);
    // This line is the one expected difference: the guard with two regions has been split into two
    // jumps.
    const std::string disjunction = "JUMP from a if [+x-3 >= 0] | [+x-2 >= 0, -y+1 >= 0]\n";
    // Must come before the replacement, since std::string::replace throws when given npos as its
    // position.
    ASSERT_NE(std::string::npos, expected.find(disjunction));
    // Only the JUMP line is replaced. The inserted text brings the target line for the first jump,
    // while the target line already following in the text now completes the second.
    expected.replace(expected.find(disjunction), disjunction.size(),
                     "JUMP from a if [+x-3 >= 0]\n  to b with 1 set y := +2*y\n"
                     "JUMP from a if [+x-2 >= 0, -y+1 >= 0]\n");
    EXPECT_EQ(expected, compiler_test::compileAll(*back, fresh));
}

// One sub-mode per flow and invariant region, flow by flow.
TEST(ReverseCompiler, ModesBecomeNodesOfSubModes)
{
    // Mode a has two flows and two invariant regions, which gives 2 * 2 = 4 sub-modes, each named
    // a. Mode b has one flow and no invariant, so one sub-mode, whose region prints as true.
    const hsys::HSAutomatonPtr automaton = test_support::readHALText(
        "DECL\n  REAL x;\nMODES\n"
        "  IN a LET CONVEX({ x' := -x, x' := -2 x }) WHILE x < 0 or x > 1\n"
        "  IN b LET x' := -x\n");
    Compiler c;
    model::ConstraintGraph graph;
    c.toConstraintGraph(automaton, graph);
    std::string pieces;
    for (const model::CGModePtr& node : graph.nodes()) {
        pieces += text(*node) + ":";
        for (const model::CGSubMode& s : node->submodes()) {
            pieces += " " + text(s);
        }
        pieces += "\n";
    }
    EXPECT_EQ("{ a a a a }: (x' := -x; [-x > 0]) (x' := -x; [+x-1 > 0])"
              " (x' := -2*x; [-x > 0]) (x' := -2*x; [+x-1 > 0])\n"
              "{ b }: (x' := -x; true)\n",
              pieces);
}

TEST(ReverseCompiler, GraphsKeepModesWithoutEdgesAndSelfLoops)
{
    model::ConstraintGraph graph;
    // No automaton was read to fill the graph's data, so x is entered by hand; the DECL section
    // expected below lists it.
    graph.data().variables().insert(x);
    model::CGDynamic decay;
    decay.addDynamic(x, -X);
    const auto lonely = model::CGNormalMode::create();
    lonely->addSubmode(model::CGSubMode(hsys::HSMode::create("lonely"), decay, model::CGRegion()));
    const auto looping = model::CGNormalMode::create();
    looping->addSubmode(model::CGSubMode(hsys::HSMode::create("looping"), decay, model::CGRegion()));
    model::CGUpdate halve;
    halve.addUpdate(x, X * (math::Decimal(1) / math::Decimal(2)));
    // The loop is stored on the mode, not as an edge added to the graph. It must come back as a
    // jump from looping to itself, a kind of jump that toConstraintGraph refuses.
    looping->addSelfloop(model::CGSubEdge(math::Decimal(1), region({{X, math::RelationType::GT}}), halve));
    graph.addNode(lonely);
    graph.addNode(looping);
    Compiler c;
    EXPECT_EQ("DECL\n\tREAL x;\n\n"
              "MODES\n"
              "\tIN lonely\n\tLET x' := (-1) * ((x) ^ (1))\n\n"
              "\tIN looping\n\tLET x' := (-1) * ((x) ^ (1))\n\n"
              "JUMPS\n"
              "\tFROM looping IF ((1) * ((x) ^ (1))) > (0) \n"
              "\tSET x := (1/2) * ((x) ^ (1)) GOTO looping\n\n",
              text(*c.toAutomata(graph)));
}

// The automaton is given as a function, so each case builds its own when its turn comes and jumps
// added in one case cannot reach another.
struct BuildError {
    const char* name;
    std::function<hsys::HSAutomatonPtr()> automaton;
    std::string message;
};

TEST(ReverseCompiler, AutomataThatMakeNoGraph)
{
    const auto modeA = hsys::HSMode::create("A");
    const auto modeB = hsys::HSMode::create("B");
    // Each call makes a new automaton, but the two mode objects are captured as pointers and
    // shared by all cases.
    const auto withModes = [=] {
        auto a = hsys::HSAutomaton::create();
        a->addMode(modeA);
        a->addMode(modeB);
        return a;
    };
    const std::vector<BuildError> cases = {
        {"null automaton", [] { return hsys::HSAutomatonPtr(); }, "NullPointer"},
        {"jump to its own mode",
         [=] {
             auto a = withModes();
             a->addJump(hsys::HSJump::create(modeA, nullptr, nullptr, modeA));
             return a;
         },
         "Selfloops are not yet implemented"},
        {"jump from an interface entry",
         [=] {
             auto a = withModes();
             const auto interface = hsys::HSInterface::create("i", nullptr, nullptr, nullptr);
             const auto entry = hsys::HSInterfacePort::create("e");
             a->addJump(hsys::HSJump::create(hsys::HSJumpSource::create(interface, entry, nullptr),
                                             hsys::HSJumpTarget::create(modeA, nullptr, math::Decimal(1))));
             return a;
         },
         "Malformed automaton: Found a none-mode but mode expected"},
        {"jump to an interface exit",
         [=] {
             auto a = withModes();
             const auto interface = hsys::HSInterface::create("i", nullptr, nullptr, nullptr);
             const auto exit = hsys::HSInterfacePort::create("x");
             a->addJump(hsys::HSJump::create(hsys::HSJumpSource::create(modeA, nullptr),
                                             hsys::HSJumpTarget::create(interface, exit)));
             return a;
         },
         "Malformed automaton: Found a none-mode but mode expected"},
    };
    // Compiler and graph are created anew for each case, so a conversion that stopped halfway
    // leaves nothing behind for the next.
    for (const BuildError& k : cases) {
        SCOPED_TRACE(k.name);
        Compiler c;
        model::ConstraintGraph graph;
        try {
            c.toConstraintGraph(k.automaton(), graph);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const utils::Exception& e) {
            EXPECT_EQ(k.message, e.what());
        }
    }
}

TEST(ReverseCompiler, ProbabilitiesNotSummingToOneAreReportedPerIncomingEdge)
{
    const auto a = hsys::HSMode::create("A");
    const auto b = hsys::HSMode::create("B");
    auto automaton = hsys::HSAutomaton::create();
    automaton->addMode(a);
    automaton->addMode(b);
    const auto targets = hsys::HSJumpTargetSet::create();
    // The only target has probability 1/2, so the sum falls short of 1. This is reported as a
    // warning, and the graph is still built.
    targets->addTarget(b, nullptr, (math::Decimal(1) / math::Decimal(2)));
    automaton->addJump(hsys::HSJump::create(hsys::HSJumpSource::create(a, nullptr), targets));
    Compiler c;
    model::ConstraintGraph graph;
    // Has to exist before the conversion starts, or the warning would not be captured.
    test_support::CapturedStreams streams;
    c.toConstraintGraph(automaton, graph);
    EXPECT_EQ("Warning: an edge, which probabilities do not sum up to 1.0 has been encountered. "
              " The edge starts at A\n",
              streams.err());
    // Neither mode has a flow, so they have no sub-modes and print as empty braces. The single
    // edge appears twice, once leaving A and once entering B, although the warning came only once.
    EXPECT_EQ("{ }\n(; 1/2; )\n{ }\n(; 1/2; )\n", text(graph));
}

} // namespace
