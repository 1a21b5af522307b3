/*
 * Checks the decomposition scheme that proves stability of a hybrid automaton by turning it into a
 * constraint graph, splitting it into components and reducing their cycles. Automata are written
 * as HAL text, simplified and handed to the scheme, while a fake solver chain answers with a
 * preset result and records the problems it receives. Tests therefore judge the control flow
 * around the solver: the answer, the warnings, the snapshot files and the number of problems.
 * Later tests build graphs by hand to reach the size limits and the storing of solutions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compiler/simplifier/simplifier.h"
#include "fake_chain.h"
#include "graph/subgraph.h"
#include "methods/exceptions.h"
#include "methods/sos_decomposition.h"
#include "methods/vertex_selector.h"
#include "model/cg_edge.h"
#include "model/cg_mode.h"
#include "model/constraint_graph.h"
#include "optimization/stability_problem.h"
#include "solver/solver_test_helpers.h"
#include "solver/stability/stability_solution.h"
#include "support/captured_streams.h"
#include "support/error_message.h"
#include "support/hal_text.h"
#include "support/scratch_directory.h"
#include "support/stream_text.h"

namespace {

using methods::SOSDecomposition;
using methods_test::Chain;
using methods_test::fakeSolver;
using model::CGModePtr;
using model::ConstraintGraph;
using model::ConstraintGraphView;
using solver_test::ConfigSetting;
using test_support::ScratchDirectory;
using test_support::text;

hsys::HSAutomatonPtr simplified(const std::string& hal)
{
    return compiler::Simplifier().simplify(*test_support::readHALText(hal));
}

// The fake solver records into the caller's chain, which must therefore outlive the scheme. Tests
// set chain.result before a run and read chain.problems after it.
std::shared_ptr<SOSDecomposition> scheme(Chain& chain,
                                         const methods::VertexSelectorPtr& selector =
                                             methods::VertexZipperSelector::create())
{
    return SOSDecomposition::create(fakeSolver(chain), selector);
}

// The modes m0 ... m(n-1), each with x' := -x, and the given jumps.
std::string modes(int n, const std::string& jumps)
{
    // x is declared convergent and y is not, a difference the tests on resets depend on. The jumps
    // are appended as they are and may be empty.
    std::string hal = "DECL\n  CONVERGENT REAL x;\n  REAL y;\nMODES\n";
    for (int i = 0; i < n; ++i) {
        hal += "  IN m" + std::to_string(i) + " LET x' := -x; y' := -y\n";
    }
    return hal + "JUMPS\n" + jumps;
}

// What one run leaves behind: the answer, the text on both output streams and the names of the
// files written.
struct Proof {
    bool stable = false;
    std::string out;
    std::string err;
    std::vector<std::string> files;
};

Proof prove(const std::shared_ptr<SOSDecomposition>& prover, const std::string& hal)
{
    // This runs before the streams are captured, so out and err hold just what the proof itself
    // prints.
    const hsys::HSAutomatonPtr automaton = simplified(hal);
    // The fake's answers need no validation to count.
    ConfigSetting<bool> validate("SOSSolver", "ValidateSolution", false);
    ScratchDirectory directory;
    test_support::CapturedStreams streams;
    Proof run;
    // An exception from the scheme passes through to the caller, and no Proof is returned then.
    run.stable = prover->isStable(automaton);
    run.out = streams.out();
    run.err = streams.err();
    run.files = directory.files();
    return run;
}

unsigned count(const std::string& text, const std::string& what)
{
    unsigned n = 0;
    // The search goes on one character after the last hit, so overlapping hits count too: "aa"
    // occurs twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(Decomposition, GraphKeepsJumpsBackToTheSameModeAsSelfLoops)
{
    Chain chain;
    ConstraintGraph graph;
    scheme(chain)->generateConstraints(simplified(modes(2, "  FROM m0 IF x >= 1 SET x := 0.5 x GOTO m0\n"
                                                           "  FROM m0 GOTO m1\n"
                                                           "  FROM m0 IF x <= 0 or y <= 0 GOTO m1\n"
                                                           "  FROM m1 WITH PROB 0.5 GOTO m0 WITH PROB 0.5 GOTO m1\n")),
                                       graph);
    const std::vector<CGModePtr> nodes(graph.nodes().begin(), graph.nodes().end());
    ASSERT_EQ(nodes.size(), 2u);
    // The guarded jump from m0 to itself becomes a self-loop and no edge. Its text gives guard,
    // probability and reset, with x >= 1 rewritten as x - 1 >= 0; a part that has nothing to say
    // is left empty.
    ASSERT_EQ(nodes[0]->selfloops().size(), 1u);
    EXPECT_EQ(text(nodes[0]->selfloops()[0]), "([+x-1 >= 0]; 1; x := +1/2*x)");
    // The last jump of m1 is divided: the half that returns to m1 becomes a self-loop and the half
    // that goes to m0 an edge, both with probability 1/2.
    ASSERT_EQ(nodes[1]->selfloops().size(), 1u);
    EXPECT_EQ(text(nodes[1]->selfloops()[0]), "(; 1/2; )");
    // Two jumps make two parallel edges; a disjunctive guard, two pieces.
    std::vector<std::string> edges;
    for (const CGModePtr& node : nodes) {
        for (const model::CGEdgePtr& edge : graph.outgoing(node)) {
            edges.push_back(text(*edge));
        }
    }
    EXPECT_EQ(edges, (std::vector<std::string>{"(; 1; )", "([-x >= 0]; 1; )\n([-y >= 0]; 1; )", "(; 1/2; )"}));

    EXPECT_EQ(test_support::messageOf<methods::ModelException>([&chain] {
                  // A jump to an exit of the interface has no mode as its target. The text from
                  // modes is cut at MODES so that a header declaring the interface can take the
                  // place of the usual one.
                  const auto interface = modes(1, "  FROM m0 GOTO ::out\n");
                  ConstraintGraph g;
                  scheme(chain)->generateConstraints(
                      simplified("DECL\n  CONVERGENT REAL x;\n  REAL y;\nINTERFACE i\n  USES x;\n  EXIT out;\n" +
                                 interface.substr(interface.find("MODES"))),
                      g);
              }),
              "Malformed automaton: Found a none-mode but mode expected");
}

// A run takes each jump between two components at most once, so a proof of
// each component carries over only across resets that keep the origin and
// stretch the state by a bounded factor: x must converge, y need not, so
// nothing bounds y and x may not be reset from it.
TEST(Decomposition, JumpsBetweenComponentsMustResetLinearlyWithoutConstant)
{
    const struct {
        const char* jumps;
        bool stable;
        const char* warning;
    } cases[] = {
        {"  FROM m0 GOTO m1\n", true, ""},
        {"  FROM m0 SET x := -2 x; y := y + 1 GOTO m1\n", true, ""},
        {"  FROM m0 SET x := 1 GOTO m1\n", false, "(; 1; x := +1)"},
        {"  FROM m0 SET x := x + 1 GOTO m1\n", false, "(; 1; x := +x+1)"},
        {"  FROM m0 SET x := x * x GOTO m1\n", false, "(; 1; x := +x^2)"},
        {"  FROM m0 SET x := 2 x - y GOTO m1\n", false, "(; 1; x := -y+2*x)"},
        {"  FROM m0 IF x >= 0 or y >= 0 SET x := 2 x GOTO m1\n", true, ""},
        // The bad bridge lies downstream of a good one.
        {"  FROM m0 SET x := 2 x GOTO m1\n  FROM m1 IF x >= 1 SET x := x * y GOTO m2\n", false,
         "([+x-1 >= 0]; 1; x := +x*y)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jumps);
        Chain chain;
        // There are three modes in each case, so m2 is isolated in all but the last one. Without
        // cycles each mode is a component of its own, which gives the three problems counted below
        // for a stable run.
        const Proof run = prove(scheme(chain), modes(3, c.jumps));
        EXPECT_EQ(run.stable, c.stable);
        const std::string warning =
            std::string("Warning sublinearity check not implemented. Please check this edge manually: ") +
            c.warning + "\n";
        EXPECT_EQ(count(run.out, warning), c.stable ? 0u : 1u) << run.out;
        // A bad bridge is found before anything is solved.
        EXPECT_EQ(chain.problems.size(), c.stable ? 3u : 0u);

        // Every bridge lies downstream of m0's component.
        ConstraintGraph graph;
        const auto prover = scheme(chain);
        prover->generateConstraints(simplified(modes(3, c.jumps)), graph);
        // The check prints its warning to standard output, so the stream is captured here as well.
        test_support::CapturedStreams streams;
        const SOSDecomposition::Components components = graph.decompose();
        const CGModePtr m0 = *graph.nodes().begin();
        for (const SOSDecomposition::ComponentPtr& component : components.components()) {
            // The check is asked for m0's component because it looks downstream: in the last case
            // the bad reset lies between m1 and m2, and m0 still has to fail.
            if (component->subgraph()->hasVertex(m0)) {
                EXPECT_EQ(prover->checkStability(graph, components, component), c.stable);
            }
        }
    }
}

TEST(Decomposition, ForkAndJoinAreSplitByEverySelector)
{
    // Two cycles share m0 and m3. Splitting m0 (1 in, 2 out) or m3 (2 in, 1 out) makes two copies
    // and parts the cycles, which fits the one splitting step and two reduction steps expected
    // below.
    const std::string forkJoin = modes(4, "  FROM m0 SET x := 0.5 x GOTO m1\n"
                                          "  FROM m0 SET x := 0.5 x GOTO m2\n"
                                          "  FROM m1 SET x := 0.5 x GOTO m3\n"
                                          "  FROM m2 SET x := 0.5 x GOTO m3\n"
                                          "  FROM m3 SET x := 0.5 x GOTO m0\n");
    const methods::VertexSelectorPtr selectors[] = {methods::VertexProductSelector::create(),
                                                    methods::VertexMinDegreesSelector::create(),
                                                    methods::VertexZipperSelector::create()};
    for (const auto& selector : selectors) {
        Chain chain;
        const Proof run = prove(scheme(chain, selector), forkJoin);
        EXPECT_TRUE(run.stable);
        EXPECT_EQ(count(run.out, "#### start of the splitting step\n"), 1u);
        EXPECT_EQ(count(run.out, "#### begin of the reduction step\n"), 2u);
        // Begin, end, and one snapshot before the split and after each step.
        EXPECT_EQ(run.files.size(), 6u);
        EXPECT_EQ(run.files.front(), "sos_graph_begin.dot");
        EXPECT_EQ(run.files[1], "sos_graph_end.dot");
    }
}

TEST(Decomposition, CycleWithoutLyapunovFunctionIsAnError)
{
    Chain chain;
    // The result must be set before the run, since the scheme asks the chain while it reduces the
    // cycle. With no function for the cycle the proof ends in an exception, not in a plain false.
    chain.result = solver::SolverResult::INFEASIBLE;
    const std::string cycle = modes(2, "  FROM m0 GOTO m1\n  FROM m1 GOTO m0\n");
    EXPECT_EQ(test_support::messageOf<methods::MethodException>([&] { prove(scheme(chain), cycle); }),
              "Can not reduce cycle on { m0 } containing { m0 } { m1 } ");
}

// An automaton without modes is reported as not proven, although nothing in it could be unstable.
// The scheme stops before it writes a snapshot or asks the solver.
TEST(Decomposition, AutomatonWithoutModesIsNotProven)
{
    Chain chain;
    const Proof run = prove(scheme(chain), "DECL\n  CONVERGENT REAL x;\n");
    EXPECT_FALSE(run.stable);
    EXPECT_TRUE(run.files.empty());
    EXPECT_TRUE(chain.problems.empty());
}

// A split puts in-degree x out-degree copies of the mode in its place at
// once: the view may hold 2000 modes, and not one more. In the whole graph
// it also copies the hidden members of the cycles merged into the mode,
// once per copy; the whole graph may hold 100000 modes.
TEST(Decomposition, SplitsStopAtTheirCaps)
{
    const struct {
        unsigned copies;
        int hidden;
        bool split;
        std::int64_t viewNodes;
        std::int64_t graphNodes;
        const char* warning;
    } cases[] = {
        {1998, 0, true, 2000, 2000, ""},
        {1999, 0, false, 3, 3,
         "[ WW ] Will not split { }: its 1 x 1999 copies would give the component more than 2000 modes.\n"},
        // 102 modes, of which the fork and the 99 hidden ones are copied.
        {999, 99, true, 1001, 99902, ""},
        {1000, 99, false, 3, 102,
         "[ WW ] Will not split { }: its 1 x 1000 copies would give the constraint graph 100002 modes, more "
         "than 100000.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copies);
        // from -> fork -> to (copies times), and fork back to itself through
        // the hidden modes, which the view leaves out.
        ConstraintGraph graph;
        const CGModePtr from = model::CGNormalMode::create();
        const CGModePtr fork = model::CGNormalMode::create();
        const CGModePtr to = model::CGNormalMode::create();
        graph.addNode(from);
        graph.addNode(fork);
        graph.addNode(to);
        graph.getEdge(from, fork);
        for (unsigned i = 0; i < c.copies; ++i) {
            // Each call adds a further parallel edge, and the number of these edges is the
            // out-degree that the split multiplies by.
            graph.getEdge(fork, to);
        }
        CGModePtr previous = fork;
        for (int i = 0; i < c.hidden; ++i) {
            const CGModePtr hidden = model::CGNormalMode::create();
            // Asking for the edge also brings the new mode into the graph; the hidden modes are
            // not added separately.
            graph.getEdge(previous, hidden);
            previous = hidden;
        }
        // Without hidden modes previous is still fork, and closing the ring would give it an edge
        // to itself.
        if (c.hidden > 0) {
            graph.getEdge(previous, fork);
        }
        // The view names three modes of the whole graph. The ring through the hidden modes is not
        // visible in it, so the fork's in-degree there is 1, from the edge that leaves from.
        ConstraintGraphView view(graph::Subgraph<model::CGMode, model::CGEdge>::create(
                                     graph.graph(), ConstraintGraphView::Graph::VertexSet{from, fork, to}),
                                 graph.data());

        Chain chain;
        test_support::CapturedStreams streams;
        // A refused split returns false and leaves both the view and the graph at their old sizes;
        // the warning tells which cap was met.
        EXPECT_EQ(scheme(chain)->split(view), c.split);
        EXPECT_EQ(view.nodes().size(), c.viewNodes);
        EXPECT_EQ(graph.nodes().size(), c.graphNodes);
        EXPECT_EQ(streams.err(), c.warning);
    }
}

// Pairwise splitting grows this component by thousands of modes; the scheme
// gives it up instead.
TEST(Decomposition, GrowthStopsAtTheCap)
{
    Chain chain;
    // Twelve jumps, some of them parallel, join the five modes into one component, so that
    // splitting one mode raises the degrees of its neighbours and the products grow.
    const Proof run = prove(scheme(chain, methods::VertexMinDegreesSelector::create()),
                          modes(5, "  FROM m1 GOTO m4\n  FROM m2 GOTO m0\n  FROM m3 GOTO m1\n  FROM m2 GOTO m3\n"
                                   "  FROM m4 GOTO m2\n  FROM m2 GOTO m1\n  FROM m1 GOTO m0\n  FROM m2 GOTO m0\n"
                                   "  FROM m1 GOTO m4\n  FROM m4 GOTO m2\n  FROM m0 GOTO m1\n  FROM m2 GOTO m0\n"));
    EXPECT_FALSE(run.stable);
    // The numbers of copies depend on the splits made before, so just the fixed end of the warning
    // is looked for.
    EXPECT_NE(run.err.find("copies would give the component more than 2000 modes.\n"), std::string::npos);
    // A run that gives up writes no end snapshot.
    EXPECT_EQ(std::count(run.files.begin(), run.files.end(), "sos_graph_end.dot"), 0);
}

TEST(Decomposition, SolutionsAddFunctionsToEveryModeOrToNone)
{
    const math::Symbol x("x", false, math::SymbolType::STATE);
    const math::Polynomial square(x, 2, math::Decimal(1));
    ConstraintGraph graph;
    // The problem below is built from the graph's variables, so x has to be among them first.
    graph.data().variables().insert(x);
    const CGModePtr a = model::CGNormalMode::create();
    const CGModePtr b = model::CGNormalMode::create();
    graph.addNode(a);
    graph.addNode(b);
    optimization::StabilityProblem problem(graph.data().variables());
    a->fillProblem(problem);
    b->fillProblem(problem);
    const optimization::Objective direction;

    const auto solution = std::make_shared<solver::StabilitySolution>(solver::SolverResult::SOLVED);
    // Functions are filed in the solution under the template of their mode. b starts with the zero
    // polynomial, which is no usable Lyapunov function.
    solution->lf_function(a->lyapunovTemplate(), square);
    solution->lf_function(b->lyapunovTemplate(), math::Polynomial());
    {
        test_support::CapturedStreams streams;
        // A null solution and an infeasible one are both turned down with a message on standard
        // output, which makes the two counted below. The zero function is reported on standard
        // error instead.
        EXPECT_FALSE(methods::addSolutions(graph, nullptr, direction));
        EXPECT_FALSE(methods::addSolutions(
            graph, std::make_shared<solver::StabilitySolution>(solver::SolverResult::INFEASIBLE), direction));
        // b's function is zero: a gets nothing either.
        EXPECT_FALSE(methods::addSolutions(graph, solution, direction));
        EXPECT_EQ(streams.err(), "[ WW ] Will not add +0 as Lyapunov Function.\n");
        EXPECT_EQ(count(streams.out(), "### Found no solution minimizing "), 2u);
    }
    // The functions must be checked for the whole graph before the first one is stored, or a would
    // already hold its square here.
    EXPECT_TRUE(a->convexHull().isEmpty());

    // This replaces the zero stored for b, and the same solution object is now accepted for both
    // modes.
    solution->lf_function(b->lyapunovTemplate(), square);
    test_support::CapturedStreams streams;
    EXPECT_TRUE(methods::addSolutions(graph, solution, direction));
    EXPECT_EQ(a->convexHull().size(), 1u);
    EXPECT_EQ(b->convexHull().size(), 1u);
}

} // namespace
