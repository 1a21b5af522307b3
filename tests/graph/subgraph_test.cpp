#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graph/multigraph.h"
#include "graph/subgraph.h"
#include "test_types.h"
#include "utils/exception.h"

using namespace graph_test;

namespace {

using View = graph::Subgraph<Node, Link>;

// Base graph a->b, b->c, c->a with a view over {a, b}.
struct Triangle {
    std::shared_ptr<MG> base = MG::create();
    NodePtr a = node("a"), b = node("b"), c = node("c");
    LinkPtr ab = base->addEdge(a, b);
    LinkPtr bc = base->addEdge(b, c);
    LinkPtr ca = base->addEdge(c, a);
    View::PtrType view = View::create(base, NodeSet{a, b});
};

} // namespace

TEST(SubgraphView, ShowsOnlyItsVerticesAndTheEdgesInside)
{
    Triangle t;
    EXPECT_EQ(names(t.view->vertices()), "a b ");
    EXPECT_EQ(arcs(t.view->outgoing(t.a)), "a->b ");
    EXPECT_EQ(arcs(t.view->outgoing(t.b)), "");
    EXPECT_EQ(arcs(t.view->incoming(t.a)), "");
    EXPECT_EQ(t.view->indegree(t.b), 1u);
    EXPECT_EQ(t.view->outdegree(t.c), 0u);
    EXPECT_TRUE(t.view->hasEdge(t.ab));
    EXPECT_FALSE(t.view->hasEdge(t.bc));
    EXPECT_FALSE(t.view->hasVertex(t.c));
    EXPECT_EQ(t.view->basegraph(), t.base);

    // A member the base graph does not hold stays invisible until the base gets it.
    NodePtr ghost = node("ghost");
    auto view = View::create(t.base, NodeSet{t.a, ghost});
    EXPECT_FALSE(view->hasVertex(ghost));
    EXPECT_EQ(names(view->vertices()), "a ");
    t.base->addVertex(ghost);
    EXPECT_EQ(names(view->vertices()), "a ghost ");

    for (const auto& call : std::vector<std::function<void()>>{
             [&] { t.view->hasVertex(NodePtr()); }, [&] { t.view->hasEdge(LinkPtr()); },
             [&] { t.view->remove(NodePtr()); }, [&] { t.view->hide(NodePtr()); },
             [&] { t.view->unhide(NodePtr()); }, [&] { t.view->replace(NodePtr(), t.c); }}) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const utils::NullPointerException& e) {
            EXPECT_STREQ(e.what(), "Will not search for a null pointer");
        }
    }
    EXPECT_EQ(names(t.view->vertices()), "a b ");
}

TEST(SubgraphView, ChangesReachTheBaseGraphAndTheSetFollows)
{
    Triangle t;
    t.view->hide(t.a);
    EXPECT_EQ(names(t.view->vertices()), "b ");
    EXPECT_TRUE(t.base->hasVertex(t.a));
    EXPECT_TRUE(t.base->hasEdge(t.ab));
    t.view->unhide(t.a);
    EXPECT_EQ(names(t.view->vertices()), "a b ");

    // An edge with an end outside the view brings that end in.
    NodePtr d = node("d");
    LinkPtr bd = t.view->addEdge(t.b, d);
    ASSERT_TRUE(bd);
    EXPECT_TRUE(t.base->hasEdge(bd));
    EXPECT_EQ(names(t.view->vertices()), "a b d ");

    NodePtr e = node("e");
    t.view->replace(d, e);
    EXPECT_EQ(names(t.view->vertices()), "a b e ");
    EXPECT_EQ(bd->to(), e);
    EXPECT_FALSE(t.base->hasVertex(d));

    // Removing through the view removes from the base graph, edges leaving the
    // view included; removing an edge outside the view does nothing.
    t.view->remove(t.bc);
    EXPECT_TRUE(t.base->hasEdge(t.bc));
    t.view->remove(t.a);
    EXPECT_FALSE(t.base->hasVertex(t.a));
    EXPECT_FALSE(t.base->hasEdge(t.ca));
    EXPECT_EQ(names(t.view->vertices()), "b e ");
    EXPECT_EQ(allArcs(*t.base), "b->c b->e ");

    // Changes made to the base graph directly show at once.
    t.base->remove(t.bc);
    t.base->addEdge(e, t.b);
    EXPECT_EQ(allArcs(*t.view), "b->e e->b ");

    EXPECT_THROW(t.view->addVertex(NodePtr()), utils::NullPointerException);
    EXPECT_THROW(t.view->addEdge(LinkPtr()), utils::NullPointerException);
    EXPECT_EQ(names(t.view->vertices()), "b e ");
}

TEST(SubgraphView, RangesStayValidAfterTheViewIsGone)
{
    G::VertexRange vertices;
    G::EdgeRange edges;
    {
        auto base = MG::create();
        auto a = node("a"), b = node("b"), c = node("c");
        base->addEdge(a, b);
        base->addEdge(a, c);
        auto view = View::create(base, NodeSet{a, b});
        vertices = view->vertices();
        edges = view->outgoing(a);
    }
    EXPECT_EQ(names(vertices), "a b ");
    EXPECT_EQ(arcs(edges), "a->b ");
}

TEST(SubgraphSplit, SplitsThroughTheViewIntoTheBaseGraph)
{
    // u->v, v->w inside the view; v->x leads out of it.
    auto base = MG::create();
    auto u = node("u"), v = node("v"), w = node("w"), x = node("x");
    base->addEdge(u, v);
    base->addEdge(v, w);
    base->addEdge(v, x);
    auto view = View::create(base, NodeSet{u, v, w});

    view->split(v);
    EXPECT_FALSE(base->hasVertex(v));
    EXPECT_EQ(names(view->vertices()), "u w v ");
    EXPECT_EQ(allArcs(*view), "u->v v->w ");
    // The clone keeps the edge that left the view.
    EXPECT_EQ(allArcs(*base), "u->v v->x v->w ");

    // A vertex outside the view is split in the base graph alone.
    auto y = node("y");
    base->addEdge(y, x);
    auto z = node("z");
    base->addEdge(x, z);
    view->split(x);
    EXPECT_FALSE(base->hasVertex(x));
    EXPECT_EQ(names(view->vertices()), "u w v ");
    EXPECT_EQ(base->vertices().size(), 7);
}

TEST(SubgraphSplit, SplitSCCCopiesTheBaseGraphsComponent)
{
    // The view holds only a, but a lies on a cycle with b in the base graph.
    auto base = MG::create();
    auto a = node("a"), b = node("b");
    base->addEdge(a, b);
    base->addEdge(b, a);
    auto view = View::create(base, NodeSet{a});

    const std::vector<NodePtr> copies = view->splitSCC(a, 1);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(names(base->vertices()), "a b ");
    EXPECT_FALSE(base->hasVertex(a));
    EXPECT_FALSE(base->hasVertex(b));
    EXPECT_EQ(allArcs(*base), "a->b b->a ");
    // The copies do not join the view, and a is gone from the base graph.
    EXPECT_EQ(view->vertices().size(), 0);
}

TEST(SubgraphSplit, SplitCopiesAHiddenCycleWithTheVertex)
{
    // u->v->w in the view; v->h->v runs through h, which the view hides.
    auto base = MG::create();
    auto u = node("u"), v = node("v"), w = node("w"), h = node("h");
    base->addEdge(u, v);
    base->addEdge(v, w);
    base->addEdge(v, h);
    base->addEdge(h, v);
    auto view = View::create(base, NodeSet{u, v, w});

    view->split(v);
    EXPECT_FALSE(base->hasVertex(v));
    EXPECT_FALSE(base->hasVertex(h));
    EXPECT_EQ(names(base->vertices()), "u w v h ");
    EXPECT_EQ(allArcs(*base), "u->v v->h v->w h->v ");
    EXPECT_EQ(names(view->vertices()), "u w v ");
    EXPECT_EQ(allArcs(*view), "u->v v->w ");
}

TEST(SubgraphFreeCycle, FindsTheFirstCycleThroughFreeVertices)
{
    auto g = MG::create();
    auto v = node("v"), a = node("a"), b = node("b"), p = node("p"), q = node("q");
    g->addEdge(v, v);
    g->addEdge(v, a);
    g->addEdge(a, b);
    g->addEdge(b, v);
    g->addEdge(v, p);
    g->addEdge(p, v);
    g->addEdge(q, v);
    const G::PtrType graph = g;

    auto cycle = graph::freecycle(graph, v);
    ASSERT_TRUE(cycle);
    EXPECT_EQ(names(cycle->vertices()), "v a b ");
    EXPECT_EQ(cycle->basegraph(), graph);

    // b stops being free: the next out-edge of v gives v->p->v.
    auto r = node("r");
    g->addEdge(b, r);
    cycle = graph::freecycle(graph, v);
    ASSERT_TRUE(cycle);
    EXPECT_EQ(names(cycle->vertices()), "v p ");

    // A self-loop alone is no free cycle, nor is a vertex without out-edges.
    auto s = node("s");
    g->addEdge(s, s);
    EXPECT_FALSE(graph::freecycle(graph, s));
    EXPECT_FALSE(graph::freecycle(graph, r));

    // In a view, degrees count only the edges inside it.
    auto view = View::create(graph, NodeSet{v, a, b});
    auto inView = graph::freecycle<Node, Link>(view, v);
    ASSERT_TRUE(inView);
    EXPECT_EQ(names(inView->vertices()), "v a b ");
    EXPECT_EQ(inView->basegraph(), G::PtrType(view));
}

TEST(SubgraphFreeCycle, NoneWhenTheWayBackLeadsThroughABranch)
{
    auto g = MG::create();
    auto v = node("v"), a = node("a"), b = node("b"), c = node("c");
    g->addEdge(v, a);
    g->addEdge(a, b);
    g->addEdge(b, v);
    g->addEdge(b, c);
    EXPECT_FALSE(graph::freecycle(G::PtrType(g), v));
}
