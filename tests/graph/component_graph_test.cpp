/*
 * Pins down how a directed multigraph is split into strongly connected components and which
 * bridges join them. Small graphs are laid out by hand, build constructs the component graph and
 * returns the component texts as one string, and positions in the component list then lead to
 * single components and their bridges. The listing order is therefore part of what is checked: a
 * component comes after those its edges lead to. Edges are recognised by the handle that addEdge
 * returned, so the tests keep the handles they need later.
 */
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graph/component_graph.h"
#include "graph/multigraph.h"
#include "graph/subgraph.h"
#include "test_types.h"

using namespace graph_test;

namespace {

using CG = graph::ComponentGraph<Node, Link>;

std::string componentText(const CG::ComponentPtr& c)
{
    std::ostringstream os;
    os << *c;
    return os.str();
}

// Builds the component graph, which writes nothing, and hands back its
// components in their order, each followed by a blank.
std::string build(const G::PtrType& g, std::unique_ptr<CG>& out)
{
    // The capture brackets the constructor alone, so a stray debug line printed there fails the
    // test that called build.
    testing::internal::CaptureStdout();
    out = std::make_unique<CG>(g);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    std::string texts;
    for (const auto& c : out->components()) {
        texts += componentText(c) + " ";
    }
    return texts;
}

} // namespace

TEST(ComponentGraph, EmptyGraphHasNoComponent)
{
    std::unique_ptr<CG> cg;
    EXPECT_EQ(build(MG::create(), cg), "");
    EXPECT_EQ(cg->components().size(), 0);
}

TEST(ComponentGraph, ListsComponentsAsTarjanCompletesThem)
{
    // {a, b} is a cycle entered from c; d hangs off b; e stands alone with a self-loop.
    auto g = MG::create();
    auto a = node("a"), b = node("b"), c = node("c"), d = node("d"), e = node("e");
    g->addEdge(a, b);
    g->addEdge(b, a);
    LinkPtr ca1 = g->addEdge(c, a);
    LinkPtr ca2 = g->addEdge(c, a);
    LinkPtr bd = g->addEdge(b, d);
    g->addEdge(e, e);

    std::unique_ptr<CG> cg;
    // Whether the search starts at a or at c, d has no way out and completes first, then the cycle
    // {a, b}, then c, which only leads into finished components. The indexes used below depend on
    // this order.
    ASSERT_EQ(build(g, cg), "{d,} {a,b,} {c,} {e,} ");

    const auto comps = collect(cg->components());
    const auto& cd = comps[0];
    const auto& cab = comps[1];
    const auto& cc = comps[2];
    const auto& ce = comps[3];

    // Parallel edges give one bridge each; edges inside a component, none.
    const auto fromC = collect(cg->outBridges(cc));
    ASSERT_EQ(fromC.size(), 2u);
    EXPECT_EQ(fromC[0]->edge(), ca1);
    EXPECT_EQ(fromC[1]->edge(), ca2);
    EXPECT_EQ(fromC[0]->from(), cc);
    EXPECT_EQ(fromC[0]->to(), cab);
    const auto fromAB = collect(cg->outBridges(cab));
    ASSERT_EQ(fromAB.size(), 1u);
    EXPECT_EQ(fromAB[0]->edge(), bd);
    EXPECT_EQ(fromAB[0]->to(), cd);
    EXPECT_EQ(cg->outBridges(ce).size(), 0);
    // A component object that is not one of this graph's own yields an empty list, not an error,
    // even though it was made over the same g.
    EXPECT_EQ(cg->outBridges(std::make_shared<graph::Component<Node, Link>>(g)).size(), 0);

    // A component's view holds its members and the edges between them only.
    const auto& sub = cab->subgraph();
    EXPECT_EQ(names(sub->vertices()), "a b ");
    EXPECT_EQ(arcs(sub->outgoing(b)), "b->a ");
    EXPECT_EQ(arcs(sub->incoming(a)), "b->a ");
    EXPECT_EQ(cg->cgraph()->vertices().size(), 4);
}

TEST(ComponentGraph, ChainIsListedFromItsEnd)
{
    auto g = MG::create();
    auto a = node("a"), b = node("b"), c = node("c");
    g->addEdge(a, b);
    g->addEdge(b, c);
    std::unique_ptr<CG> cg;
    EXPECT_EQ(build(g, cg), "{c,} {b,} {a,} ");
}

TEST(ComponentGraph, OfAViewSeesOnlyTheEdgesInside)
{
    // a->b->a would join a and b, but the view leaves b out.
    auto g = MG::create();
    auto a = node("a"), b = node("b"), c = node("c");
    g->addEdge(a, b);
    g->addEdge(b, a);
    LinkPtr ca = g->addEdge(c, a);
    const auto view = graph::Subgraph<Node, Link>::create(g, NodeSet{a, c});

    std::unique_ptr<CG> cg;
    EXPECT_EQ(build(view, cg), "{a,} {c,} ");
    const auto comps = collect(cg->components());
    ASSERT_EQ(comps.size(), 2u);
    // The edge a->b exists in g, but its end lies outside the view.
    EXPECT_EQ(arcs(comps[0]->subgraph()->outgoing(a)), "");
    const auto bridges = collect(cg->outBridges(comps[1]));
    ASSERT_EQ(bridges.size(), 1u);
    EXPECT_EQ(bridges[0]->edge(), ca);
    EXPECT_EQ(bridges[0]->to(), comps[0]);
}

TEST(ComponentGraph, ClonesShareTheirContent)
{
    auto g = MG::create();
    auto a = node("a"), b = node("b");
    LinkPtr ab = g->addEdge(a, b);
    std::unique_ptr<CG> cg;
    build(g, cg);
    const auto comps = collect(cg->components());
    // A clone is a new object that points to the same subgraph; the members are not copied.
    const auto copy = comps[0]->clone();
    EXPECT_NE(copy, comps[0]);
    EXPECT_EQ(copy->subgraph(), comps[0]->subgraph());

    // With a->b, b completes first, so comps[1] is {a}, the side the edge leaves. Taking begin()
    // needs that one bridge to exist.
    const auto bridge = *cg->outBridges(comps[1]).begin();
    const auto bridgeCopy = bridge->clone();
    EXPECT_NE(bridgeCopy, bridge);
    EXPECT_EQ(bridgeCopy->from(), bridge->from());
    EXPECT_EQ(bridgeCopy->to(), bridge->to());
    EXPECT_EQ(bridgeCopy->edge(), ab);
}
