/*
 * Tests the constraint graph and the views on it: adding and removing edges, free cycles,
 * decomposition into components, copying and the two text forms. A ConstraintGraph is itself
 * usable as a view, and copies and views refer to the same multigraph and variables, so a change
 * through one shows in the others. Building a graph from a view is the exception, as it makes new
 * edges between the same modes. Most expectations compare the printed names of modes, so they
 * check order too.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "graph/dot.h"
#include "hybrid_system/mode.h"
#include "model/cg_edge.h"
#include "model/cg_mode.h"
#include "model/constraint_graph.h"
#include "model/sub_edge.h"
#include "model/sub_mode.h"
#include "model_test_helpers.h"
#include "support/captured_streams.h"
#include "utils/exception.h"

namespace {

using model::CGEdgePtr;
using model::CGModePtr;
using model::CGNormalMode;
using model::CGSubEdge;
using model::CGSubMode;
using model::ConstraintGraph;
using model::ConstraintGraphView;
using namespace model_test;

CGModePtr named(const std::string& name)
{
    return std::make_shared<CGNormalMode>(name);
}

// The modes of a range by name, as they print.
template<class Range>
std::string names(const Range& range)
{
    std::string out;
    for (const CGModePtr& m : range) {
        out += text(*m);
    }
    return out;
}

CGSubEdge jump(const Polynomial& reset)
{
    model::CGUpdate u;
    u.addUpdate(x, reset);
    return CGSubEdge(math::Decimal(1), model::CGRegion(), u);
}

// A -> B -> C -> A, and D -> B, each edge with one sub-edge naming its ends.
struct Fixture {
    // The modes are created by their member initialisers before this body runs, so they can be
    // added and linked here.
    Fixture()
    {
        graph.data().variables().insert(x);
        for (const CGModePtr& m : {a, b, c, d}) {
            graph.addNode(m);
        }
        ab = graph.getEdge(a, b);
        bc = graph.getEdge(b, c);
        ca = graph.getEdge(c, a);
        db = graph.getEdge(d, b);
    }

    ConstraintGraph graph;
    CGModePtr a = named("A"), b = named("B"), c = named("C"), d = named("D");
    CGEdgePtr ab, bc, ca, db;
};

TEST(ConstraintGraph, GetEdgeAddsANewEdgeOnEveryCall)
{
    ConstraintGraph graph;
    const CGModePtr a = named("A");
    const CGModePtr b = named("B");
    // Neither mode was added before; getEdge puts both ends into the graph, as the list of names
    // below shows.
    const CGEdgePtr first = graph.getEdge(a, b);
    const CGEdgePtr second = graph.getEdge(a, b);
    EXPECT_NE(first, second);
    EXPECT_EQ(2u, graph.outdegree(a));
    EXPECT_EQ(2u, graph.indegree(b));
    EXPECT_EQ("{ A }{ B }", names(graph.nodes()));
    graph.removeEdge(first);
    EXPECT_EQ(1u, graph.indegree(b));
    // Removing a mode takes its remaining edges with it: second disappears, and the out-degree of
    // a falls from 1 to 0.
    graph.removeNode(b);
    EXPECT_EQ("{ A }", names(graph.nodes()));
    EXPECT_EQ(0u, graph.outdegree(a));
}

// A view taken by copying a graph shows that graph and shares its variables.
TEST(ConstraintGraphView, CopiedFromAGraphKeepsTheGraph)
{
    Fixture f;
    const ConstraintGraphView view = f.graph;
    ASSERT_TRUE(view.valid());
    EXPECT_EQ(f.graph.graph(), view.graph());
    EXPECT_EQ("{ A }{ B }{ C }{ D }", names(view.nodes()));
    EXPECT_EQ(1u, view.data().variables().count(x));

    ConstraintGraphView assigned;
    EXPECT_FALSE(assigned.valid());
    assigned = f.graph;
    EXPECT_EQ(f.graph.graph(), assigned.graph());

    // A copy of the graph itself shares the multigraph.
    ConstraintGraph copy = f.graph;
    // E is added through the copy and yet appears in f.graph, since both hold the same multigraph.
    copy.addNode(named("E"));
    EXPECT_EQ("{ A }{ B }{ C }{ D }{ E }", names(f.graph.nodes()));
}

TEST(ConstraintGraphView, AViewWithoutGraphIsInvalidAndRefusesUse)
{
    // A default view can be created and asked whether it is valid; the calls below that need a
    // graph throw instead of returning something empty.
    const ConstraintGraphView view;
    EXPECT_FALSE(view.valid());
    EXPECT_THROW(view.nodes(), utils::NullPointerException);
    EXPECT_THROW(view.freecycle(nullptr), utils::NullPointerException);
}

TEST(ConstraintGraphView, FreeCycles)
{
    Fixture f;
    // B has two edges in: no free cycle passes it.
    EXPECT_FALSE(f.graph.freecycle(f.a).valid());

    // Without D -> B, each of A, B and C has one edge in and one out, so following the edges from
    // A leads back to A. D is left with no edges, and asking for its cycle gives an invalid view.
    f.graph.removeEdge(f.db);
    const ConstraintGraphView cycle = f.graph.freecycle(f.a);
    ASSERT_TRUE(cycle.valid());
    EXPECT_EQ("{ A }{ B }{ C }", names(cycle.nodes()));
    EXPECT_EQ(f.graph.data().variables(), cycle.data().variables());
    EXPECT_FALSE(f.graph.freecycle(f.d).valid());

    // On a view of one mode, the view of the mode asked for, whichever it is.
    const ConstraintGraphView single = f.graph.singleModeView(f.a);
    EXPECT_EQ("{ A }", names(single.nodes()));
    EXPECT_EQ("{ C }", names(single.freecycle(f.c).nodes()));
}

TEST(ConstraintGraphView, ViewsSeeOnlyTheirOwnEdges)
{
    Fixture f;
    // A view holds the edges whose two ends are both among its modes. D is left out, so D -> B is
    // not counted and B has one incoming edge here against two in the graph.
    const ConstraintGraphView cycle(
        graph::Subgraph<model::CGMode, model::CGEdge>::create(f.graph.graph(), {f.a, f.b, f.c}), f.graph.data());
    EXPECT_EQ(1u, cycle.indegree(f.b));
    EXPECT_EQ(2u, f.graph.indegree(f.b));
    std::vector<CGEdgePtr> in;
    for (const CGEdgePtr& e : cycle.incoming(f.b)) {
        in.push_back(e);
    }
    EXPECT_EQ(std::vector<CGEdgePtr>{f.ab}, in);
    EXPECT_EQ(1u, cycle.outdegree(f.c));
}

TEST(ConstraintGraphView, DecomposeFindsTheStronglyConnectedComponents)
{
    Fixture f;
    // Set up before decompose runs, so that anything it printed would be caught.
    test_support::CapturedStreams streams;
    const ConstraintGraphView::Components components = f.graph.decompose();
    std::vector<std::string> found;
    for (const auto& component : components.components()) {
        found.push_back(names(component->subgraph()->vertices()));
    }
    // D has an edge to B but no way back, so it forms a component by itself.
    EXPECT_EQ((std::vector<std::string>{"{ A }{ B }{ C }", "{ D }"}), found);
    // Announcing them is the proof's reporter's business.
    EXPECT_EQ("", streams.out());
}

TEST(ConstraintGraph, BuiltFromAViewHoldsItsModesAndClonesOfItsEdges)
{
    Fixture f;
    // The edge has no sub-edge before this call. Without it the equality further down would
    // compare two empty lists and prove little about the clone.
    f.ab->addSubedge(jump(X));
    const ConstraintGraphView cycle(
        graph::Subgraph<model::CGMode, model::CGEdge>::create(f.graph.graph(), {f.a, f.b}), f.graph.data());
    const ConstraintGraph copy(cycle);
    EXPECT_EQ("{ A }{ B }", names(copy.nodes()));
    std::vector<CGEdgePtr> out;
    for (const CGEdgePtr& e : copy.outgoing(f.a)) {
        out.push_back(e);
    }
    // Stops the test here when the count is wrong, as the lines below read out[0].
    ASSERT_EQ(1u, out.size());
    // The edge is a new object with equal content, but it leads to the very same mode b.
    EXPECT_NE(f.ab, out[0]);
    EXPECT_EQ(f.b, out[0]->to());
    EXPECT_TRUE(*f.ab == *out[0]);
    // C is not in the view, so C -> A was not taken over and A has no incoming edge in the copy.
    EXPECT_EQ(0u, copy.indegree(f.a));
    // The original graph is untouched.
    EXPECT_EQ(1u, f.graph.indegree(f.a));
}

TEST(ConstraintGraph, DotAndTextForms)
{
    ConstraintGraph graph;
    // Modes number by creation: the merged mode comes first.
    const auto merged = model::CGMergedMode::create(named("A"));
    const auto b = CGNormalMode::create();
    b->addSubmode(CGSubMode(hsys::HSMode::create("B"), model::CGDynamic(), model::CGRegion()));
    b->addSubmode(CGSubMode(hsys::HSMode::create("B"), model::CGDynamic(), model::CGRegion()));
    graph.addNode(merged);
    graph.addNode(b);
    const CGEdgePtr there = graph.getEdge(merged, b);
    there->addSubedge(jump(X * num(2)));
    there->addSubedge(jump(-X));
    graph.getEdge(b, merged)->addSubedge(jump(X));

    std::ostringstream dot;
    graph::dot::DotExporter<model::CGMode, model::CGEdge>::graphToDot(dot, graph.graph());
    // Parallel sub-edges share one arrow: their texts are joined by a line break inside a single
    // label.
    EXPECT_EQ("digraph \n{\n\trankdir=TB;\n\t\n"
              "\tv1 [label=\"{ A }\",shape=ellipse,];\n"
              "\tv2 [label=\"{ B B }\",shape=ellipse,];\n"
              "\n"
              "\tv1 -> v2 [label=\"(; 1; x := +2*x)\n(; 1; x := -x)\",shape=normal,];\n"
              "\tv2 -> v1 [label=\"(; 1; x := +x)\",shape=normal,];\n"
              "}",
              dot.str());

    // Each mode is followed by the sub-edges of its incoming edges and then by those of its
    // outgoing ones. Every edge here therefore appears twice, once under each end: x := +x comes
    // first under A, where it enters, and last under B, where it leaves.
    EXPECT_EQ("{ A }\n(; 1; x := +x)\n(; 1; x := +2*x)\n(; 1; x := -x)\n"
              "{ B B }\n(; 1; x := +2*x)\n(; 1; x := -x)\n(; 1; x := +x)\n",
              text(graph));
}

} // namespace
