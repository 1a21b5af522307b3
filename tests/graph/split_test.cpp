/*
 * Checks the search for a vertex's strongly connected component and the two operations that
 * duplicate vertices. splitSCC replaces a whole component by k copies, each wired to the same
 * outside neighbours; split replaces one vertex by a clone for each pair of incoming and outgoing
 * edge, and gets its clones from the virtual splitSCC. The tests read the result back as arcs and
 * degrees, relying on walks that follow creation order, so copies come after older vertices.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graph/multigraph.h"
#include "graph/scc.h"
#include "test_types.h"
#include "utils/exception.h"

using namespace graph_test;

TEST(GraphSccOf, FindsExactlyTheMutuallyReachableVertices)
{
    auto g = MG::create();
    auto a = node("a"), b = node("b"), c = node("c"), d = node("d"), loop = node("loop");
    g->addEdge(a, b);
    g->addEdge(b, c);
    g->addEdge(c, a);
    g->addEdge(c, d);
    g->addEdge(d, loop);
    g->addEdge(loop, loop);

    struct Case {
        NodePtr v;
        const char* members;
    };
    // Starting at a or at c must give the same set. d reaches loop but cannot be reached back, so
    // it stands alone, as does loop, whose only cycle is its self-loop.
    for (const Case& c : std::vector<Case>{{a, "a b c "}, {c, "a b c "}, {d, "d "}, {loop, "loop "}}) {
        SCOPED_TRACE(c.v->name_);
        const auto component = graph::sccOf<Node, Link>(*g, c.v);
        EXPECT_EQ(names(component), c.members);
    }
}

TEST(GraphSccOf, HandlesPathsLongerThanTheCallStackCouldHold)
{
    auto g = MG::create();
    std::vector<NodePtr> ring;
    for (int i = 0; i < 200000; ++i) {
        ring.push_back(node("n"));
    }
    // The modulus joins the last vertex to the first, making one cycle of 200000 vertices. A
    // search that recursed once per vertex would go that deep.
    for (std::size_t i = 0; i < ring.size(); ++i) {
        g->addEdge(ring[i], ring[(i + 1) % ring.size()]);
    }
    const auto component = graph::sccOf<Node, Link>(*g, ring[7]);
    EXPECT_EQ(component.size(), ring.size());
}

TEST(MultiGraphSplitSCC, CopiesTheComponentWithItsWiringAndRemovesIt)
{
    auto g = MG::create();
    auto a = node("a"), b = node("b"), x = node("x"), y = node("y");
    g->addEdge(a, b);
    g->addEdge(b, a);
    g->addEdge(x, a);
    g->addEdge(b, y);

    // The component is {a, b}, yet the result has one entry per copy: the clone of the vertex
    // passed in, not the clones of the other members.
    const std::vector<NodePtr> result = g->splitSCC(a, 1);
    ASSERT_EQ(result.size(), 1u);
    const NodePtr& a2 = result[0];
    EXPECT_NE(a2, a);
    EXPECT_EQ(a2->name_, "a");
    EXPECT_FALSE(g->hasVertex(a));
    EXPECT_FALSE(g->hasVertex(b));
    // The clones have the old names but were created later, so they are listed after x and y.
    EXPECT_EQ(names(g->vertices()), "x y a b ");
    EXPECT_EQ(allArcs(*g), "x->a a->b b->a b->y ");
    ASSERT_EQ(g->outdegree(a2), 1u);
    // The clone of b is not in the result and has to be reached through the edge leaving a2.
    const NodePtr b2 = (*g->outgoing(a2).begin())->to();
    EXPECT_NE(b2, b);
    EXPECT_EQ(arcs(g->incoming(a2)), "x->a b->a ");
    const auto in = collect(g->incoming(a2));
    EXPECT_EQ(in[0]->from(), x);
    EXPECT_EQ(in[1]->from(), b2);
    EXPECT_EQ(arcs(g->outgoing(x)), "x->a ");
    EXPECT_EQ(arcs(g->incoming(y)), "b->y ");
}

TEST(MultiGraphSplitSCC, MakesDisconnectedCopiesAndNoneForZero)
{
    auto g = MG::create();
    auto a = node("a"), b = node("b"), x = node("x");
    g->addEdge(a, b);
    g->addEdge(b, a);
    g->addEdge(a, a);
    g->addEdge(x, a);

    const std::vector<NodePtr> copies = g->splitSCC(a, 2);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0], copies[1]);
    // x feeds both copies; each copy keeps its own self-loop and inner cycle.
    EXPECT_EQ(g->outdegree(x), 2u);
    for (const NodePtr& c : copies) {
        EXPECT_EQ(arcs(g->outgoing(c)), "a->b a->a ");
        // The three are the edge from x, the one from the copy's own b and the self-loop. An edge
        // between the copies would raise the count.
        EXPECT_EQ(g->indegree(c), 3u);
    }

    // Zero copies amounts to removing the component. Five vertices, x and two pairs, become three,
    // and x loses one of its two edges.
    const std::vector<NodePtr> none = g->splitSCC(copies[0], 0);
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(g->hasVertex(copies[0]));
    EXPECT_EQ(g->outdegree(x), 1u);
    EXPECT_EQ(g->vertices().size(), 3);
}

TEST(GraphSplit, TwoInThreeOutGivesSixClonesInPairOrder)
{
    auto g = MG::create();
    auto u1 = node("u1"), u2 = node("u2"), v = node("v"), w1 = node("w1"), w2 = node("w2"),
         w3 = node("w3");
    g->addEdge(u1, v);
    g->addEdge(u2, v);
    g->addEdge(v, w1);
    g->addEdge(v, w2);
    g->addEdge(v, w3);

    g->split(v);
    EXPECT_FALSE(g->hasVertex(v));
    std::string pairs;
    int clones = 0;
    for (const auto& c : g->vertices()) {
        // Clones keep the name of v, which is the only way to pick them out here, since split does
        // not return them.
        if (c->name_ != "v") {
            continue;
        }
        ++clones;
        EXPECT_EQ(g->indegree(c), 1u);
        EXPECT_EQ(g->outdegree(c), 1u);
        pairs += arcs(g->incoming(c)) + arcs(g->outgoing(c)) + "| ";
    }
    EXPECT_EQ(clones, 6);
    // The pair (a-th incoming, b-th outgoing) gets clone a * 3 + b.
    EXPECT_EQ(pairs,
              "u1->v v->w1 | u1->v v->w2 | u1->v v->w3 | "
              "u2->v v->w1 | u2->v v->w2 | u2->v v->w3 | ");
    // Edges at the neighbours multiply as well: u1 gets one per outgoing edge of v, and w2 one per
    // incoming edge.
    EXPECT_EQ(g->outdegree(u1), 3u);
    EXPECT_EQ(g->indegree(w2), 2u);
}

TEST(GraphSplit, ParallelEdgesCountSeparately)
{
    auto g = MG::create();
    auto u = node("u"), v = node("v"), w = node("w");
    LinkPtr first = g->addEdge(u, v, std::string("first"));
    g->addEdge(u, v, std::string("second"));
    g->addEdge(v, w, std::string("out"));

    g->split(v);
    // Two incoming edges times one outgoing give two clones, which with u and w make four
    // vertices.
    EXPECT_EQ(g->vertices().size(), 4);
    EXPECT_EQ(g->outdegree(u), 2u);
    EXPECT_EQ(g->indegree(w), 2u);
    // Edge copies keep their content.
    std::string labels;
    for (const auto& e : g->outgoing(u)) {
        labels += e->label_ + " ";
    }
    EXPECT_EQ(labels, "first second ");
    // Even the edge whose label survives is a new object; the original left with v.
    EXPECT_FALSE(g->hasEdge(first));
}

TEST(GraphSplit, VertexWithoutOneSideVanishesAndAbsentVertexIsKept)
{
    auto g = MG::create();
    auto u = node("u"), v = node("v"), w = node("w"), absent = node("absent");
    g->addEdge(u, v);
    g->addEdge(u, w);

    // One incoming edge times no outgoing edge gives zero clones, so v disappears together with
    // its edge.
    g->split(v);
    EXPECT_EQ(names(g->vertices()), "u w ");
    EXPECT_EQ(allArcs(*g), "u->w ");

    g->split(absent);
    EXPECT_EQ(names(g->vertices()), "u w ");
    EXPECT_EQ(allArcs(*g), "u->w ");
}

TEST(GraphSplit, SelfLoopIsRefused)
{
    auto g = MG::create();
    auto u = node("u"), v = node("v");
    g->addEdge(u, v);
    // A loop is both an incoming and an outgoing edge of v, so split throws instead of pairing it.
    g->addEdge(v, v);
    try {
        g->split(v);
        FAIL() << "no exception";
    } catch (const utils::InternalError& e) {
        EXPECT_STREQ(e.what(), "Selfloop found during splitting");
    }
}

// The number of copies asked for is |in| * |out| in 64 bits: 65536 edges each
// way make 2^32, which a 32-bit count would wrap to 0.
TEST(GraphSplit, CountOfCopiesDoesNotWrapAt32Bits)
{
    // Notes the requested count and returns no clones, so the test sees the number without four
    // billion copies being built. The empty answer then makes split throw, which is why the
    // exception is expected.
    class Recording : public MG {
    public:
        std::vector<NodePtr> splitSCC(const NodePtr&, std::uint64_t k) override
        {
            asked = k;
            return {};
        }
        std::uint64_t asked = 0;
    };
    auto g = std::make_shared<Recording>();
    auto u = node("u"), v = node("v"), w = node("w");
    for (int i = 0; i < 65536; ++i) {
        g->addEdge(u, v);
        g->addEdge(v, w);
    }
    try {
        g->split(v);
        FAIL() << "no exception";
    } catch (const utils::InternalError& e) {
        EXPECT_STREQ(e.what(), "Not enough clones during splitting");
    }
    EXPECT_EQ(g->asked, std::uint64_t(1) << 32);
}
