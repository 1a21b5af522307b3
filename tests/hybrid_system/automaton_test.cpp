/*
 * Builds hybrid automata in memory and checks the text they print and the graph of vertices and
 * edges behind it. A jump is stored as a branch vertex, one update edge per target and then a
 * guard edge from the source, and printing rebuilds the FROM and GOTO lines from these. Variables
 * and submodules come out in name order but modes in creation order, so the order in which a test
 * creates objects matters as well as their names. Error tests compare exact messages, and some
 * also check what was written or stored before the throw.
 */
#include "hybrid_system/automaton.h"
#include "hybrid_system/hs_exception.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "hs_test_helpers.h"
#include "utils/exception.h"

using namespace hs_test;
using math::BinaryMathOperator;
using math::Comparator;

namespace {

// An exception from the printer passes straight through and the partial text is lost with the
// local stream; a test that needs that text has to keep its own stream.
std::string printed(const HSAutomaton& automaton)
{
    std::ostringstream os;
    os << automaton;
    return os.str();
}

// Copies a range into a vector so that a test can index it and compare whole sequences. For
// pointer elements the copy refers to the same objects, so comparing two vectors checks identity
// as well as order.
template<class Range>
std::vector<typename Range::iterator::value_type> collect(const Range& range)
{
    std::vector<typename Range::iterator::value_type> result;
    for (const auto& element : range) {
        result.push_back(element);
    }
    return result;
}

// The mode has no flow and no invariant, so it prints as its IN line alone. Two calls with one
// name give two distinct modes, which the duplicate test relies on.
HSModePtr plainMode(const std::string& name)
{
    return HSMode::create(name);
}

HSGuardPtr guardOf(const HSExpressionPtr& e)
{
    return HSGuard::create(e);
}

} // namespace

// The DECL heading and the blank line after it are written even without variables, whereas the
// MODES and JUMPS headings are left out when there is nothing to list.
TEST(HSAutomatonPrint, EmptyAutomaton)
{
    EXPECT_EQ("DECL\n\n", printed(*HSAutomaton::create()));
}

// Pins the full layout, including tabs, blank lines and the space that follows a guard, so a
// change in spacing alone breaks it.
TEST(HSAutomatonPrint, ExampleByteForByte)
{
    const auto automaton = HSAutomaton::create();
    const auto x = stateVar("x");
    const auto p = HSVariable::create("p", HSInterval::create(intLit(1), true, intLit(2), true));
    automaton->addVariable(x);
    automaton->addVariable(p);

    auto flow1 = HSDynamic::create();
    flow1->setDynamic(x, neg(x));
    const auto m1 = HSMode::create("m1", flow1, guardOf(cmp(x, Comparator::GT, intLit(0))));
    auto flow2 = HSDynamic::create();
    flow2->setDynamic(x, bin(p, BinaryMathOperator::MUL, x));
    const auto m2 = HSMode::create("m2", flow2, HSGuardPtr());
    EXPECT_TRUE(automaton->addMode(m1));
    EXPECT_TRUE(automaton->addMode(m2));

    const auto source = HSJumpSource::create(m1, guardOf(cmp(x, Comparator::LE, intLit(1))));
    // A probability of exactly 1 is not printed: the target line starts at SET rather than with
    // WITH PROB.
    const auto target =
        HSJumpTarget::create(m2, HSUpdate::create(x, bin(intLit(2), BinaryMathOperator::MUL, x)), math::Decimal(1));
    automaton->addJump(HSJump::create(source, target));

    const std::string expected = "DECL\n"
                                 "\tPARAM REAL p IN [1,2];\n"
                                 "\tREAL x;\n"
                                 "\n"
                                 "MODES\n"
                                 "\tIN m1\n"
                                 "\tLET x' := -(x)\n"
                                 "\tWHILE (x) > (0)\n"
                                 "\n"
                                 "\tIN m2\n"
                                 "\tLET x' := (p) * (x)\n"
                                 "\n"
                                 "JUMPS\n"
                                 "\tFROM m1 IF (x) <= (1) \n"
                                 "\tSET x := (2) * (x) GOTO m2\n"
                                 "\n";
    EXPECT_EQ(expected, printed(*automaton));
    // The same automaton prints the same text every time.
    EXPECT_EQ(expected, printed(*automaton));
}

// Flows, resets, the systems of a mode, modes, jump targets and branches all
// print in creation order, whatever their names and the order they were added in.
TEST(HSAutomatonPrint, IdentityKeyedPartsInCreationOrder)
{
    // z is created before a, so the two orders can be told apart: DECL sorts by name and gives a,
    // z, while the flows and the reset below give z, a.
    const auto z = stateVar("z");
    const auto a = stateVar("a");
    const auto automaton = HSAutomaton::create();
    automaton->addVariable(z);
    automaton->addVariable(a);

    auto first = HSDynamic::create();
    first->setDynamic(a, intLit(1));
    first->setDynamic(z, intLit(2));
    auto second = HSDynamic::create();
    second->setDynamic(z, intLit(0));
    // The set starts with second and gets first afterwards, but first was created earlier and its
    // line leads inside CONVEX. The CONVEX wrapper appears because the mode has two systems; m1 in
    // the previous test, with one, prints a bare LET.
    auto systems = HSDynamicSet::create(second);
    systems->addDynamic(first);
    const auto zeta = HSMode::create("zeta", systems, HSGuardPtr());
    const auto alpha = plainMode("alpha");
    automaton->addMode(alpha);
    automaton->addMode(zeta);

    auto reset = HSUpdate::create();
    reset->update(a, intLit(1));
    reset->update(z, intLit(2));
    // Created first but added to the set last, so its line is expected first. The probability 0.5
    // is printed as the fraction 1/2.
    const auto toZeta = HSJumpTarget::create(zeta, reset, math::Decimal(0.5));
    const auto toAlpha = HSJumpTarget::create(alpha, nullptr, math::Decimal(0.5));
    auto targets = HSJumpTargetSet::create();
    targets->addTarget(toAlpha);
    targets->addTarget(toZeta);
    automaton->addJump(HSJump::create(HSJumpSource::create(alpha, HSGuardPtr()), targets));
    automaton->addJump(HSJump::create(zeta, HSGuardPtr(), HSUpdatePtr(), alpha));

    EXPECT_EQ("DECL\n"
              "\tREAL a;\n"
              "\tREAL z;\n"
              "\n"
              "MODES\n"
              "\tIN zeta\n"
              "\tLET CONVEX( { \n"
              "\t\tz' := 2; a' := 1,\n"
              "\t\tz' := 0 } )\n"
              "\n"
              "\tIN alpha\n"
              "\n"
              "JUMPS\n"
              "\tFROM alpha \n"
              "\tWITH PROB 1/2 SET z := 2a := 1 GOTO zeta\n"
              "\tWITH PROB 1/2 GOTO alpha\n"
              "\n"
              "\tFROM zeta \n"
              "\tGOTO alpha\n"
              "\n",
              printed(*automaton));
}

TEST(HSAutomatonPrint, InterfaceSubmodulesAndProbabilisticJumps)
{
    const auto automaton = HSAutomaton::create();
    const auto x = stateVar("x");
    automaton->addVariable(x);
    auto used = HSInterfaceVariables::create();
    used->addVariable(x);
    auto entries = HSInterfacePorts::create();
    const auto in = HSInterfacePort::create("in");
    entries->addPort(in);
    const auto interface = HSInterface::create("i", used, entries, nullptr);
    automaton->setInterface(interface);

    auto subEntries = HSSubmodulePorts::create();
    const auto subIn = HSSubmodulePort::create("e", nullptr, nullptr);
    subEntries->addPort(subIn);
    const auto s = HSSubmodule::create("s", subEntries, nullptr);
    EXPECT_TRUE(automaton->addSubmodule(s));

    const auto a = plainMode("a");
    const auto b = plainMode("b");
    automaton->addMode(a);
    automaton->addMode(b);

    // entry port -> mode a, no guard
    automaton->addJump(HSJump::create(HSJumpSource::create(interface, in, HSGuardPtr()),
                                      HSJumpTarget::create(a, nullptr, math::Decimal(1))));
    // a -> b or submodule entry, probabilistic
    auto targets = HSJumpTargetSet::create();
    targets->addTarget(HSJumpTarget::create(b, HSUpdate::create(x, intLit(0)), math::Decimal(0.5)));
    // This target is created without a probability and its line prints none, so the targets of one
    // jump can differ in form: WITH PROB 1/2 for b, plain GOTO here.
    targets->addTarget(HSJumpTarget::create(s, subIn, nullptr));
    automaton->addJump(HSJump::create(HSJumpSource::create(a, HSGuardPtr()), targets));

    EXPECT_EQ("DECL\n"
              "\tREAL x;\n"
              "\n"
              "INTERFACE i\n"
              "\tUSES x;\n"
              "\tENTRY in;\n"
              "\n"
              "\n"
              "SUBMODULES\n"
              "\tSUBMODULE s\n"
              "\t\tENTRY e;\n"
              "\n"
              "MODES\n"
              "\tIN a\n"
              "\n"
              "\tIN b\n"
              "\n"
              "JUMPS\n"
              "\tFROM ::in \n"
              "\tGOTO a\n"
              "\n"
              "\tFROM a \n"
              "\tWITH PROB 1/2 SET x := 0 GOTO b\n"
              "\tGOTO s::e\n"
              "\n",
              printed(*automaton));

    EXPECT_EQ(std::vector<HSInterfacePortPtr>{in}, collect(automaton->interfacePorts()));
    EXPECT_EQ(std::vector<HSSubmodulePortPtr>{subIn}, collect(automaton->submodulePorts()));
}

// Edges are added by hand because addJump creates exactly one guard edge per branch and could not
// produce this state. The printer needs that single incoming edge to know where a jump starts, so
// it refuses zero sources as well as two.
TEST(HSAutomatonPrint, BranchWithoutGuardEdgeIsAnError)
{
    const auto automaton = HSAutomaton::create();
    const auto m = plainMode("m");
    automaton->addMode(m);
    const auto branch = HSBranch::create();
    EXPECT_TRUE(automaton->addBranch(branch));
    automaton->addEdge(graph::Edge<HSVertex, HSEdgeLabel>::create(automaton->vertex(branch), automaton->vertex(m),
                                                                   HSUpdatePtr(), math::Decimal(1)));
    std::ostringstream os;
    try {
        os << *automaton;
        FAIL();
    } catch (const HSException& e) {
        EXPECT_STREQ("Automaton containts a branch vertex with 0 source nodes", e.what());
    }
    // The modes and the JUMPS heading are out before the branch is reached: the graph is not
    // checked up front, so an error leaves partial output.
    EXPECT_EQ("DECL\n\nMODES\n\tIN m\n\nJUMPS\n", os.str());

    // A second guard edge into the same branch makes two source nodes.
    automaton->addEdge(graph::Edge<HSVertex, HSEdgeLabel>::create(automaton->vertex(m), automaton->vertex(branch),
                                                                   HSGuardPtr()));
    // Both guard edges start at m, so the count in the message is of incoming edges and not of
    // distinct modes.
    automaton->addEdge(graph::Edge<HSVertex, HSEdgeLabel>::create(automaton->vertex(m), automaton->vertex(branch),
                                                                   HSGuardPtr()));
    EXPECT_EQ("Automaton containts a branch vertex with 2 source nodes",
              errorOf<HSException>([&] { printed(*automaton); }));
}

// A taken name is treated differently by kind: the second variable is refused, whereas the second
// mode is kept in the graph and printed, although addMode returns false and the lookup by name
// stays with the first.
TEST(HSAutomatonTables, DuplicateNames)
{
    const auto automaton = HSAutomaton::create();
    const auto x1 = stateVar("x");
    const auto x2 = HSVariable::create("x", false, nullptr, nullptr, REAL, INPUT);
    EXPECT_TRUE(automaton->addVariable(x1));
    EXPECT_FALSE(automaton->addVariable(x2));
    EXPECT_EQ(x1, automaton->variable("x"));
    EXPECT_TRUE(automaton->hasVariables());
    // An unknown variable name raises an error, while unknown mode and submodule names below
    // return null, so callers have to handle them differently.
    EXPECT_EQ("No such variable: y", errorOf<HSException>([&] { automaton->variable("y"); }));

    const auto first = plainMode("m");
    const auto second = plainMode("m");
    EXPECT_FALSE(automaton->hasModes());
    EXPECT_TRUE(automaton->addMode(first));
    EXPECT_FALSE(automaton->addMode(second));
    EXPECT_EQ(first, automaton->mode("m"));
    EXPECT_EQ(nullptr, automaton->mode("n"));
    EXPECT_EQ((std::vector<HSModePtr>{first, second}), collect(automaton->modes()));
    EXPECT_NE(nullptr, automaton->vertex(second));
    EXPECT_EQ("DECL\n\tREAL x;\n\nMODES\n\tIN m\n\n\tIN m\n\n", printed(*automaton));

    const auto s1 = HSSubmodule::create("s", nullptr, nullptr);
    EXPECT_TRUE(automaton->addSubmodule(s1));
    EXPECT_FALSE(automaton->addSubmodule(HSSubmodule::create("s", nullptr, nullptr)));
    EXPECT_EQ(s1, automaton->submodule("s"));
    EXPECT_EQ(nullptr, automaton->submodule("t"));
    EXPECT_EQ("Will not add an null pointer as submodule to the automaton",
              errorOf<HSException>([&] { automaton->addSubmodule(nullptr); }));
}

TEST(HSAutomatonTables, NamesInNameOrderModesInCreationOrder)
{
    const auto automaton = HSAutomaton::create();
    automaton->addVariable(stateVar("b"));
    // Name order is by character code, so the capital B comes before a and b.
    automaton->addVariable(stateVar("B"));
    automaton->addVariable(stateVar("a"));
    const auto zeta = plainMode("zeta");
    const auto alpha = plainMode("alpha");
    automaton->addMode(zeta);
    automaton->addMode(alpha);
    automaton->addSubmodule(HSSubmodule::create("t", nullptr, nullptr));
    automaton->addSubmodule(HSSubmodule::create("s", nullptr, nullptr));
    std::vector<std::string> names;
    for (const auto& v : automaton->variables()) {
        names.push_back(v->name());
    }
    for (const auto& m : automaton->modes()) {
        names.push_back(m->name());
    }
    for (const auto& s : automaton->submodules()) {
        names.push_back(s->name());
    }
    EXPECT_EQ((std::vector<std::string>{"B", "a", "b", "zeta", "alpha", "s", "t"}), names);
}

// HSAutomaton is a handle to shared state: copying it copies no variables or modes. Changes made
// through one copy are visible through the other, so a copy cannot serve as a snapshot.
TEST(HSAutomatonTables, CopiesOfTheHandleAreTheSameAutomaton)
{
    const auto automaton = HSAutomaton::create();
    HSAutomaton copy = *automaton;
    copy.addVariable(stateVar("x"));
    copy.setInterface(HSInterface::create("i", nullptr, nullptr, nullptr));
    EXPECT_TRUE(automaton->hasVariables());
    EXPECT_TRUE(automaton->hasInterface());
    EXPECT_EQ("i", automaton->interface()->name());
}

// Follows the graph that addJump builds, edge by edge. The first jump goes from a to b twice, the
// second from a back to a, which should give two branches, two guard edges leaving a, and three
// update edges in all.
TEST(HSAutomatonJumps, OneBranchPerJumpTargetEdgesBeforeTheGuardEdge)
{
    const auto automaton = HSAutomaton::create();
    const auto a = plainMode("a");
    const auto b = plainMode("b");
    automaton->addMode(a);
    automaton->addMode(b);
    const auto guard = guardOf(boolLit(true));

    auto targets = HSJumpTargetSet::create();
    targets->addTarget(HSJumpTarget::create(b, nullptr, math::Decimal(0.5)));
    // Two targets with the same mode, reset and probability stay separate; merging them would lose
    // half of the probability.
    targets->addTarget(HSJumpTarget::create(b, nullptr, math::Decimal(0.5)));
    automaton->addJump(HSJump::create(HSJumpSource::create(a, guard), targets));
    automaton->addJump(HSJump::create(a, HSGuardPtr(), HSUpdatePtr(), a));

    const auto branches = collect(automaton->branches());
    ASSERT_EQ(2u, branches.size());
    EXPECT_TRUE(automaton->hasBranches());

    const auto guardEdges = collect(automaton->outgoing(a));
    ASSERT_EQ(2u, guardEdges.size());
    for (const auto& e : guardEdges) {
        EXPECT_TRUE(e->isGuard());
        EXPECT_TRUE(e->to()->isBranch());
        EXPECT_TRUE(e->probability() == math::Decimal(1));
        EXPECT_EQ(nullptr, e->update());
    }
    EXPECT_EQ(guard, guardEdges[0]->guard()); // the source's guard object itself
    EXPECT_EQ(nullptr, guardEdges[1]->guard());

    // First branch: two parallel update edges to b, both made before the guard edge.
    const auto& branch = guardEdges[0]->to()->branch();
    EXPECT_EQ(branches[0], branch);
    const auto incoming = collect(automaton->incoming(branch));
    ASSERT_EQ(1u, incoming.size());
    EXPECT_EQ(guardEdges[0], incoming[0]);
    const auto updates = collect(automaton->outgoing(branch));
    ASSERT_EQ(2u, updates.size());
    for (const auto& e : updates) {
        EXPECT_TRUE(e->isUpdate());
        EXPECT_EQ(automaton->vertex(b), e->to());
        EXPECT_EQ(automaton->vertex(branch), e->from());
        EXPECT_EQ(nullptr, e->guard());
        EXPECT_TRUE(e->probability() == math::Decimal(0.5));
        // Serial numbers grow with creation, so a smaller one shows that the update edge was made
        // before the guard edge.
        EXPECT_LT(e->serial(), guardEdges[0]->serial());
    }
    EXPECT_EQ(2u, collect(automaton->incoming(b)).size());

    // Second branch: a self jump.
    const auto selfUpdates = collect(automaton->outgoing(guardEdges[1]->to()->branch()));
    ASSERT_EQ(1u, selfUpdates.size());
    EXPECT_EQ(automaton->vertex(a), selfUpdates[0]->to());
    // Just the update edge of the self jump ends at a. The two guard edges leave a and end at
    // branches, so they do not count here.
    EXPECT_EQ(1u, collect(automaton->incoming(a)).size());
}

// A jump has a single guard edge, so the guards of the entry ports it targets have to move onto
// that edge. They are appended to the source's guard with AND, which means the jump needs the
// conditions of all its entry ports at once.
TEST(HSAutomatonJumps, SubmoduleEntryGuardsAreJoinedWithAnd)
{
    const auto x = stateVar("x");
    const auto g = guardOf(cmp(x, Comparator::GT, intLit(0)));
    const auto p1 = guardOf(cmp(x, Comparator::LT, intLit(1)));
    const auto p2 = guardOf(cmp(x, Comparator::LT, intLit(2)));
    auto entries = HSSubmodulePorts::create();
    const auto e1 = HSSubmodulePort::create("e1", nullptr, p1);
    const auto e2 = HSSubmodulePort::create("e2", nullptr, p2);
    const auto open = HSSubmodulePort::create("e3", nullptr, nullptr);
    entries->addPort(e1);
    entries->addPort(e2);
    entries->addPort(open);
    const auto s = HSSubmodule::create("s", entries, nullptr);
    const auto m = plainMode("m");

    {
        const auto automaton = HSAutomaton::create();
        automaton->addMode(m);
        automaton->addJump(HSJump::create(HSJumpSource::create(m, g), HSJumpTarget::create(s, e1, nullptr)));
        const auto edges = collect(automaton->outgoing(m));
        ASSERT_EQ(1u, edges.size());
        EXPECT_EQ("((x) > (0)) AND ((x) < (1))", text(*edges[0]->guard()));
        EXPECT_EQ("(x) > (0)", text(*g)); // the source's guard is left alone
    }
    {
        const auto automaton = HSAutomaton::create();
        // m was not added to this automaton beforehand: addJump itself creates the vertices it
        // needs.
        automaton->addJump(HSJump::create(HSJumpSource::create(m, HSGuardPtr()), HSJumpTarget::create(s, e1, nullptr)));
        // With one guard there is nothing to join, so the edge holds the port's own guard object
        // and no wrapper.
        EXPECT_EQ(p1, collect(automaton->outgoing(m))[0]->guard());
    }
    {
        const auto automaton = HSAutomaton::create();
        auto targets = HSJumpTargetSet::create();
        // The open port sits between the guarded ones to show that it is skipped. Starting from
        // (x) > (0), e1 adds (x) < (1) and e2 wraps the result again with (x) < (2), so the
        // nesting leans left.
        targets->addTarget(HSJumpTarget::create(s, e1, nullptr));
        targets->addTarget(HSJumpTarget::create(s, open, nullptr));
        targets->addTarget(HSJumpTarget::create(s, e2, nullptr));
        automaton->addJump(HSJump::create(HSJumpSource::create(m, g), targets));
        EXPECT_EQ("(((x) > (0)) AND ((x) < (1))) AND ((x) < (2))", text(*collect(automaton->outgoing(m))[0]->guard()));
        // s was not registered with addSubmodule, so these three ports are known through their
        // vertices, one per target.
        EXPECT_EQ(3u, collect(automaton->submodulePorts()).size());
    }
}

// For a jump leaving a submodule, the guard may come from the exit port or from the jump, but not
// from both. Entry guards, by contrast, are joined with the source's.
TEST(HSAutomatonJumps, SubmoduleExitSources)
{
    const auto x = stateVar("x");
    const auto exitGuard = guardOf(cmp(x, Comparator::GT, intLit(0)));
    auto exits = HSSubmodulePorts::create();
    const auto guarded = HSSubmodulePort::create("q", nullptr, exitGuard);
    const auto free = HSSubmodulePort::create("r", nullptr, nullptr);
    exits->addPort(guarded);
    exits->addPort(free);
    const auto s = HSSubmodule::create("s", nullptr, exits);
    const auto m = plainMode("m");

    const auto automaton = HSAutomaton::create();
    automaton->addMode(m);
    automaton->addJump(HSJump::create(HSJumpSource::create(s, free), HSJumpTarget::create(m, nullptr, 1)));
    automaton->addJump(HSJump::create(HSJumpSource::create(s, guarded), HSJumpTarget::create(m, nullptr, 1)));
    const auto fromFree = collect(automaton->outgoing(free));
    ASSERT_EQ(1u, fromFree.size());
    EXPECT_EQ(nullptr, fromFree[0]->guard());
    EXPECT_EQ(exitGuard, collect(automaton->outgoing(guarded))[0]->guard());
    // There is no SUBMODULES section because s is used by the jumps but was not added to the
    // automaton.
    EXPECT_EQ("DECL\n\nMODES\n\tIN m\n\nJUMPS\n"
              "\tFROM s::r \n\tGOTO m\n\n"
              "\tFROM s::q IF (x) > (0) \n\tGOTO m\n\n",
              printed(*automaton));

    // A guard on the jump as well as on the exit port cannot be combined.
    const auto withGuard = std::make_shared<HSJumpSource>(2, nullptr, nullptr, nullptr, s, guarded,
                                                          guardOf(boolLit(true)));
    const auto other = HSAutomaton::create();
    EXPECT_EQ("A transition where the source is a submodule exit can not have a guard",
              errorOf<HSException>(
                  [&] { other->addJump(HSJump::create(withGuard, HSJumpTarget::create(m, nullptr, 1))); }));
    EXPECT_NE(nullptr, other->vertex(guarded)); // made before the error
    // The guard conflict is detected before the branch is created. A branch left behind without a
    // guard edge would make the automaton impossible to print.
    EXPECT_FALSE(other->hasBranches());
    // Without a guard on the port the jump's own guard is kept.
    const auto keepsOwn = std::make_shared<HSJumpSource>(2, nullptr, nullptr, nullptr, s, free, exitGuard);
    other->addJump(HSJump::create(keepsOwn, HSJumpTarget::create(m, nullptr, 1)));
    EXPECT_EQ(exitGuard, collect(other->outgoing(free))[0]->guard());
}

// Lookups give null or empty ranges for objects that have no vertex, adding twice returns the same
// vertex, and a null pointer is an error rather than a miss.
TEST(HSAutomatonVertices, LookupsAndNullMessages)
{
    const auto automaton = HSAutomaton::create();
    const auto m = plainMode("m");
    EXPECT_EQ(nullptr, automaton->vertex(m));
    EXPECT_EQ(0, automaton->incoming(m).size());
    EXPECT_EQ(0, automaton->outgoing(m).size());
    const auto v = automaton->addVertex(m);
    EXPECT_EQ(v, automaton->addVertex(m));
    EXPECT_EQ(v, automaton->vertex(m));
    EXPECT_TRUE(v->isMode());
    EXPECT_EQ(m, v->mode());
    EXPECT_EQ(0, automaton->outgoing(m).size()); // a mode without jumps has no edges

    using NPE = utils::NullPointerException;
    const std::string prefix = "Will not search the vertex of a Null Pointer ";
    // Adding null reports the text of a failed search, so adding and looking up share one message
    // and the suffix tells which pointer was null.
    EXPECT_EQ(prefix + "(mode)", errorOf<NPE>([&] { automaton->addMode(nullptr); }));
    EXPECT_EQ(prefix + "(mode)", errorOf<NPE>([&] { automaton->vertex(HSModePtr()); }));
    EXPECT_EQ(prefix + "(branch)", errorOf<NPE>([&] { automaton->addBranch(nullptr); }));
    EXPECT_EQ(prefix + "(branch)", errorOf<NPE>([&] { automaton->outgoing(HSBranchPtr()); }));
    const auto interface = HSInterface::create("i", nullptr, nullptr, nullptr);
    const auto port = HSInterfacePort::create("p");
    EXPECT_EQ(prefix + "(interface)", errorOf<NPE>([&] { automaton->addVertex(HSInterfacePtr(), port); }));
    EXPECT_EQ(prefix + "(interface port)",
              errorOf<NPE>([&] { automaton->addVertex(interface, HSInterfacePortPtr()); }));
    EXPECT_EQ(prefix + "(interface port)", errorOf<NPE>([&] { automaton->vertex(HSInterfacePortPtr()); }));
    const auto s = HSSubmodule::create("s", nullptr, nullptr);
    const auto sp = HSSubmodulePort::create("q", nullptr, nullptr);
    EXPECT_EQ(prefix + "(submodule)", errorOf<NPE>([&] { automaton->addVertex(HSSubmodulePtr(), sp); }));
    EXPECT_EQ(prefix + "(submodule port)", errorOf<NPE>([&] { automaton->addVertex(s, HSSubmodulePortPtr()); }));
    EXPECT_EQ(prefix + "(submodule port)", errorOf<NPE>([&] { automaton->incoming(HSSubmodulePortPtr()); }));

    // The earlier call with a null interface passed this same port; it failed without leaving a
    // vertex behind.
    EXPECT_EQ(nullptr, automaton->vertex(port));
    const auto pv = automaton->addVertex(interface, port);
    EXPECT_TRUE(pv->isInterfacePort());
    // The port alone is the key for the lookup, although the vertex was added with its interface.
    EXPECT_EQ(pv, automaton->vertex(port));
    const auto sv = automaton->addVertex(s, sp);
    EXPECT_TRUE(sv->isSubmodulePort());
    EXPECT_EQ(s, sv->submodule());
}

// Vertices are created here without an automaton. Creation accepts null pointers and the error
// comes when the vertex is printed, unlike the automaton's own functions, which refuse null at
// once.
TEST(HSVertexTest, PrintedFormsAndClones)
{
    const auto m = plainMode("m");
    const auto v = graph::Vertex<HSVertex>::create(m);
    EXPECT_EQ("m", text(*v));
    EXPECT_EQ("branch", text(*graph::Vertex<HSVertex>::create(HSBranch::create())));
    EXPECT_EQ("::p", text(*graph::Vertex<HSVertex>::create(HSInterface::create("i", nullptr, nullptr, nullptr),
                                                            HSInterfacePort::create("p"))));
    EXPECT_EQ("s::q", text(*graph::Vertex<HSVertex>::create(HSSubmodule::create("s", nullptr, nullptr),
                                                             HSSubmodulePort::create("q", nullptr, nullptr))));

    const auto copy = v->clone();
    EXPECT_NE(v, copy);
    // The clone gets a serial of its own, so it sorts separately from v, while the mode it refers
    // to is shared.
    EXPECT_NE(v->serial(), copy->serial());
    EXPECT_EQ(m, copy->mode());

    using NPE = utils::NullPointerException;
    const std::string prefix = "Automaton contains null pointer as ";
    EXPECT_EQ(prefix + "mode", errorOf<NPE>([] { text(*graph::Vertex<HSVertex>::create(HSModePtr())); }));
    EXPECT_EQ(prefix + "branch", errorOf<NPE>([] { text(*graph::Vertex<HSVertex>::create(HSBranchPtr())); }));
    // Owner and port are both null here, and the owner is the one reported: it is checked first.
    // The next check supplies the interface so that the port is reached.
    EXPECT_EQ(prefix + "interface", errorOf<NPE>([] {
                  text(*graph::Vertex<HSVertex>::create(HSInterfacePtr(), HSInterfacePortPtr()));
              }));
    EXPECT_EQ(prefix + "interface port", errorOf<NPE>([] {
                  text(*graph::Vertex<HSVertex>::create(HSInterface::create("i", nullptr, nullptr, nullptr),
                                                        HSInterfacePortPtr()));
              }));
    EXPECT_EQ(prefix + "submodule", errorOf<NPE>([] {
                  text(*graph::Vertex<HSVertex>::create(HSSubmodulePtr(), HSSubmodulePortPtr()));
              }));
    EXPECT_EQ(prefix + "submodule port", errorOf<NPE>([] {
                  text(*graph::Vertex<HSVertex>::create(HSSubmodule::create("s", nullptr, nullptr),
                                                        HSSubmodulePortPtr()));
              }));
}

// The arguments choose the type of an edge: a guard makes a MODE2BRANCH edge, an update with a
// probability makes a BRANCH2MODE edge. Plain text gives the body alone; the declaration adds FROM
// with the source or GOTO with the target.
TEST(HSEdgeLabelTest, BodiesDeclarationsAndTypeWords)
{
    const auto from = graph::Vertex<HSVertex>::create(plainMode("m"));
    const auto branch = graph::Vertex<HSVertex>::create(HSBranch::create());
    const auto x = stateVar("x");

    const auto guarded = graph::Edge<HSVertex, HSEdgeLabel>::create(from, branch, guardOf(cmp(x, Comparator::GT, intLit(0))));
    EXPECT_EQ(HSEdgeLabel::MODE2BRANCH, guarded->type());
    EXPECT_EQ("IF (x) > (0) ", text(*guarded));
    EXPECT_EQ("FROM m IF (x) > (0) ", declared(*guarded));
    // The typed null pointer selects the guard form; the edge then has an empty body, and its
    // declaration keeps the space after the mode name.
    const auto unguarded = graph::Edge<HSVertex, HSEdgeLabel>::create(from, branch, HSGuardPtr());
    EXPECT_EQ("", text(*unguarded));
    EXPECT_EQ("FROM m ", declared(*unguarded));

    // The body is the probability, then the update, each followed by a space, so that GOTO can be
    // appended directly. 0.75 is written as 3/4.
    const auto update = graph::Edge<HSVertex, HSEdgeLabel>::create(branch, from, HSUpdate::create(x, intLit(1)),
                                                                    math::Decimal(0.75));
    EXPECT_EQ(HSEdgeLabel::BRANCH2MODE, update->type());
    EXPECT_EQ("WITH PROB 3/4 SET x := 1 ", text(*update));
    EXPECT_EQ("WITH PROB 3/4 SET x := 1 GOTO m", declared(*update));
    const auto plain = graph::Edge<HSVertex, HSEdgeLabel>::create(branch, from, HSUpdatePtr(), math::Decimal(1));
    EXPECT_EQ("GOTO m", declared(*plain));

    // Cloning an edge makes a new edge but keeps the same end vertex and the same update object.
    const auto copy = update->clone();
    EXPECT_NE(update, copy);
    EXPECT_EQ(update->update(), copy->update());
    EXPECT_EQ(update->to(), copy->to());

    EXPECT_EQ("MODE2BRANCH", text(HSEdgeLabel::MODE2BRANCH));
    EXPECT_EQ("BRANCH2MODE", text(HSEdgeLabel::BRANCH2MODE));
    // 7 matches neither named type and gets the fallback word instead of raising an error.
    EXPECT_EQ("(unnamed)", text(static_cast<HSEdgeLabel::Type>(7)));
}
