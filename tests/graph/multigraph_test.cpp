/*
 * Checks how a directed multigraph takes, reports, replaces and drops vertices and edges, and
 * which calls it refuses. A table of failing calls runs each action on a fresh fixture and
 * compares the exception's kind, its exact message and the state left behind. The other tests
 * build a small graph, or take the fixture, and read it back through degrees and through strings
 * of names and arcs. Vertices and edges are shared handles, so a test can still ask about one
 * after it has left the graph.
 */
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "graph/multigraph.h"
#include "test_types.h"
#include "utils/exception.h"

using namespace graph_test;

namespace {

// Holds a->b, while c exists but is not entered, so cases can use it as an absent vertex. Members
// are initialised in declaration order, so g, a and b must stay above ab, whose initialiser uses
// all three.
struct Fixture {
    std::shared_ptr<MG> g = MG::create();
    NodePtr a = node("a");
    NodePtr b = node("b");
    NodePtr c = node("c");
    LinkPtr ab = g->addEdge(a, b, std::string("ab"));
};

// Lets a test hand out fewer clones than the split asks for.
class StingyGraph : public MG {
public:
    // Ignores the requested count and always asks the base for one copy, so a split that needs two
    // or more clones comes up short.
    std::vector<NodePtr> splitSCC(const NodePtr& v, std::uint64_t) override
    {
        return MG::splitSCC(v, 1);
    }
};

enum class Kind { NullPointer, Internal };

// One failing call with its expected outcome. The message is compared character by character, so a
// reworded exception text must be changed here too.
struct ErrorCase {
    const char* name;
    std::function<void(Fixture&)> action;
    Kind kind;
    const char* message;
    // Checked after the throw: the state the failure leaves behind.
    std::function<void(Fixture&)> after;
};

} // namespace

TEST(MultiGraphErrors, RaiseTheirMessageAndKeepTheStateDescribed)
{
    // Typed nulls pick the vertex or the edge overload of calls such as remove, which share a
    // name. The table's lambdas hold them by reference, which works because both outlive the
    // table.
    const NodePtr none;
    const LinkPtr noEdge;
    // Besides the surviving edge, the exact name list shows that a refused call did not enter c as
    // a side effect.
    const auto unchanged = [](Fixture& f) {
        EXPECT_EQ(names(f.g->vertices()), "a b ");
        EXPECT_EQ(f.g->outdegree(f.a), 1u);
        EXPECT_EQ(f.g->indegree(f.b), 1u);
    };
    const std::vector<ErrorCase> cases = {
        {"hasVertex(null)", [&](Fixture& f) { f.g->hasVertex(none); }, Kind::NullPointer,
         "Will not search for a null pointer", unchanged},
        {"hasEdge(null)", [&](Fixture& f) { f.g->hasEdge(noEdge); }, Kind::NullPointer,
         "Will not search for a null pointer", unchanged},
        {"incoming(null)", [&](Fixture& f) { f.g->incoming(none); }, Kind::NullPointer,
         "Will not search for a null pointer", unchanged},
        {"outgoing(null)", [&](Fixture& f) { f.g->outgoing(none); }, Kind::NullPointer,
         "Will not search for a null pointer", unchanged},
        {"remove(null vertex)", [&](Fixture& f) { f.g->remove(none); }, Kind::NullPointer,
         "Will not search for a null pointer", unchanged},
        {"remove(null edge)", [&](Fixture& f) { f.g->remove(noEdge); }, Kind::NullPointer,
         "Will not search for a null pointer", unchanged},
        {"replace(null, c)", [&](Fixture& f) { f.g->replace(none, f.c); }, Kind::NullPointer,
         "Will not search for a null pointer", unchanged},
        {"replace(a, null)", [&](Fixture& f) { f.g->replace(f.a, none); }, Kind::NullPointer,
         "Will not add a null pointer", unchanged},
        {"replace(a, b) with b held", [&](Fixture& f) { f.g->replace(f.a, f.b); }, Kind::Internal,
         "Will not replace by a vertex of the graph", unchanged},
        {"replace(a, a)", [&](Fixture& f) { f.g->replace(f.a, f.a); }, Kind::Internal,
         "Will not replace by a vertex of the graph", unchanged},
        {"addVertex(null)", [&](Fixture& f) { f.g->addVertex(none); }, Kind::NullPointer,
         "Will not add a null pointer", unchanged},
        {"addEdge(null)", [&](Fixture& f) { f.g->addEdge(noEdge); }, Kind::NullPointer,
         "Will not add a null pointer", unchanged},
        {"addEdge with a null source",
         [&](Fixture& f) { f.g->addEdge(std::make_shared<Link>(none, f.c)); }, Kind::NullPointer,
         "Will not search for a null pointer", unchanged},
        {"addEdge with a null target",
         [&](Fixture& f) { f.g->addEdge(std::make_shared<Link>(f.c, none)); }, Kind::NullPointer,
         "Will not search for a null pointer",
         [](Fixture& f) {
             // The source is entered before the null target is noticed, so c stays behind as a
             // vertex with no outgoing edge.
             EXPECT_EQ(names(f.g->vertices()), "a b c ");
             EXPECT_EQ(f.g->outdegree(f.c), 0u);
         }},
        {"addEdge of a stored edge", [&](Fixture& f) { f.g->addEdge(f.ab); }, Kind::Internal,
         "Could not add incoming edge", unchanged},
        {"addEdge of a stored edge whose target was changed",
         [&](Fixture& f) {
             // Redirecting the stored edge makes only half of the second insertion fail: c has no
             // such incoming edge yet and accepts it, then a already holds the edge as outgoing
             // and refuses. The incoming entry at c remains, hence the indegree of 1 expected
             // afterwards.
             f.ab->setTo(f.c);
             f.g->addEdge(f.ab);
         },
         Kind::Internal, "Could not add outgoing edge",
         [](Fixture& f) {
             EXPECT_EQ(f.g->indegree(f.c), 1u);
             EXPECT_EQ(f.g->outdegree(f.a), 1u);
         }},
        {"split(null)", [&](Fixture& f) { f.g->split(none); }, Kind::NullPointer,
         "Will not split a null pointer", unchanged},
        {"splitSCC(null)", [&](Fixture& f) { f.g->splitSCC(none, 2); }, Kind::NullPointer,
         "Will not search for a null pointer", unchanged},
        {"split with too few clones",
         [&](Fixture& f) {
             // A separate graph over the fixture's vertices: a gets two incoming edges and one
             // outgoing, so split needs 2 * 1 = 2 clones and receives one. The fixture's own graph
             // is not touched, which is what the check afterwards reads.
             auto g = std::make_shared<StingyGraph>();
             g->addEdge(f.c, f.a);
             g->addEdge(f.c, f.a);
             g->addEdge(f.a, f.b);
             g->split(f.a);
         },
         Kind::Internal, "Not enough clones during splitting", unchanged},
    };

    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because some actions leave changes behind, such as the
        // redirected edge or the entered c.
        Fixture f;
        try {
            c.action(f);
            // Records the failure without ending the test, so the remaining cases still run; the
            // state check is skipped for this one.
            ADD_FAILURE() << "no exception";
            continue;
        } catch (const utils::NullPointerException& e) {
            EXPECT_EQ(c.kind, Kind::NullPointer);
            EXPECT_STREQ(e.what(), c.message);
        } catch (const utils::InternalError& e) {
            EXPECT_EQ(c.kind, Kind::Internal);
            EXPECT_STREQ(e.what(), c.message);
        }
        c.after(f);
    }
}

TEST(MultiGraph, AddEdgeEntersBothEndsAndCountsDegrees)
{
    auto g = MG::create();
    auto a = node("a");
    auto b = node("b");
    // Neither end was added beforehand; addEdge enters both.
    LinkPtr e = g->addEdge(a, b, std::string("e"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->label_, "e");
    EXPECT_EQ(names(g->vertices()), "a b ");
    EXPECT_TRUE(g->hasEdge(e));
    EXPECT_EQ(g->outdegree(a), 1u);
    EXPECT_EQ(g->indegree(b), 1u);
    EXPECT_EQ(g->indegree(a), 0u);
    // Adding a held vertex again is answered with false, not with an exception.
    EXPECT_FALSE(g->addVertex(a));

    // A handle of a derived vertex type goes to the graph as it is instead of
    // being taken for construction arguments.
    class Special : public Node {};
    const auto special = std::make_shared<Special>();
    // The creating form answers a handle, as for made below, so a bool result proves at compile
    // time that the overload taking an existing vertex was chosen.
    static_assert(std::is_same_v<decltype(g->addVertex(special)), bool>);
    EXPECT_TRUE(g->addVertex(special));

    NodePtr made = g->addVertex(std::string("m"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name_, "m");
    EXPECT_TRUE(g->hasVertex(made));
}

TEST(MultiGraph, CreatingFormsAnswerNullWhenTheGraphRefuses)
{
    // The overrides would hide the inherited overloads of the same names, so the using
    // declarations are needed for the creating forms to be callable at all. Those forms must pass
    // through the virtual calls and turn a false into a null handle.
    class Refusing : public MG {
    public:
        using MG::addEdge;
        using MG::addVertex;
        bool addVertex(const NodePtr&) override { return false; }
        bool addEdge(const LinkPtr&) override { return false; }
    };
    Refusing g;
    EXPECT_FALSE(g.addVertex(std::string("v")));
    EXPECT_FALSE(g.addEdge(node("a"), node("b")));
    // The refused edge must not leave its two end vertices behind either.
    EXPECT_EQ(g.vertices().size(), 0);
}

TEST(MultiGraph, ParallelEdgesAreDistinctEdges)
{
    auto g = MG::create();
    auto a = node("a");
    auto b = node("b");
    LinkPtr first = g->addEdge(a, b);
    LinkPtr second = g->addEdge(a, b);
    EXPECT_NE(first, second);
    EXPECT_EQ(g->outdegree(a), 2u);
    // Removal goes by the edge object and not by its ends, so the twin with the same ends stays.
    g->remove(first);
    EXPECT_FALSE(g->hasEdge(first));
    EXPECT_TRUE(g->hasEdge(second));
    EXPECT_EQ(g->indegree(b), 1u);
}

TEST(MultiGraph, SelfLoopIsRemovedAndReplacedWithItsVertex)
{
    auto g = MG::create();
    auto v = node("v");
    auto w = node("w");
    LinkPtr loop = g->addEdge(v, v);
    // A loop counts once in each direction.
    EXPECT_EQ(g->indegree(v), 1u);
    EXPECT_EQ(g->outdegree(v), 1u);

    // The loop is both an incoming and an outgoing edge of v, so both ends of the same edge object
    // have to move to w.
    g->replace(v, w);
    EXPECT_FALSE(g->hasVertex(v));
    EXPECT_EQ(loop->from(), w);
    EXPECT_EQ(loop->to(), w);
    EXPECT_TRUE(g->hasEdge(loop));

    g->remove(w);
    EXPECT_EQ(names(g->vertices()), "");
    EXPECT_FALSE(g->hasEdge(loop));
}

TEST(MultiGraph, AbsentElementsReadEmptyAndAreNotEntered)
{
    Fixture f;
    EXPECT_EQ(f.g->incoming(f.c).size(), 0);
    EXPECT_EQ(f.g->outdegree(f.c), 0u);
    EXPECT_FALSE(f.g->hasVertex(f.c));
    EXPECT_FALSE(f.g->hasEdge(std::make_shared<Link>(f.a, f.c)));
    f.g->remove(f.c);
    // A new edge with the same ends as ab is still a different edge, so removing it leaves ab in
    // place.
    f.g->remove(std::make_shared<Link>(f.a, f.b));
    // Replacing an absent vertex does nothing, and the replacement d is not entered.
    f.g->replace(f.c, node("d"));
    // On a plain graph hide and unhide have no effect, and a null is accepted here, unlike in the
    // table's other calls.
    f.g->hide(NodePtr());
    f.g->unhide(NodePtr());
    f.g->hide(f.a);
    EXPECT_EQ(names(f.g->vertices()), "a b ");
    EXPECT_TRUE(f.g->hasEdge(f.ab));
}

TEST(MultiGraph, RemoveVertexTakesItsEdgesFromTheNeighbours)
{
    Fixture f;
    LinkPtr cb = f.g->addEdge(f.c, f.b);
    // With this edge c is a neighbour on both sides of b, so removing b must clear c's incoming
    // and outgoing entries alike.
    LinkPtr bc = f.g->addEdge(f.b, f.c);
    f.g->remove(f.b);
    EXPECT_EQ(names(f.g->vertices()), "a c ");
    EXPECT_EQ(f.g->outdegree(f.a), 0u);
    EXPECT_EQ(f.g->outdegree(f.c), 0u);
    EXPECT_EQ(f.g->indegree(f.c), 0u);
    // The edge objects keep naming the removed vertex.
    EXPECT_EQ(f.ab->to(), f.b);
    EXPECT_EQ(cb->to(), f.b);
    EXPECT_EQ(bc->from(), f.b);
}

TEST(MultiGraph, ReplaceHandsEveryEdgeToTheNewVertex)
{
    Fixture f;
    LinkPtr ca = f.g->addEdge(f.c, f.a);
    auto d = node("d");
    // The edges are kept and their ends rewritten, so the handles ab and ca taken earlier now name
    // d, and the neighbours see the change too.
    f.g->replace(f.a, d);
    EXPECT_FALSE(f.g->hasVertex(f.a));
    EXPECT_TRUE(f.g->hasVertex(d));
    EXPECT_EQ(f.ab->from(), d);
    EXPECT_EQ(ca->to(), d);
    EXPECT_EQ(arcs(f.g->outgoing(d)), "d->b ");
    EXPECT_EQ(arcs(f.g->incoming(d)), "c->d ");
    EXPECT_EQ(arcs(f.g->incoming(f.b)), "d->b ");
}

TEST(MultiGraph, WalksInCreationOrderNotInsertionOrder)
{
    auto g = MG::create();
    auto first = node("first");
    auto second = node("second");
    auto third = node("third");
    g->addVertex(third);
    g->addVertex(first);
    g->addVertex(second);
    EXPECT_EQ(names(g->vertices()), "first second third ");

    // The edges are made directly so that creation and insertion can differ: late is created first
    // but inserted second, and still comes first in the walk.
    auto late = std::make_shared<Link>(first, third, "late");
    auto early = std::make_shared<Link>(first, second, "early");
    g->addEdge(early);
    g->addEdge(late);
    EXPECT_EQ(arcs(g->outgoing(first)), "first->third first->second ");
}

TEST(MultiGraph, ClonesAreNewElements)
{
    Fixture f;
    // A clone carries the content but is a separate vertex: it is not in the graph, and once added
    // it starts without the edges of a.
    NodePtr copy = f.a->clone();
    EXPECT_EQ(copy->name_, "a");
    EXPECT_FALSE(f.g->hasVertex(copy));
    EXPECT_TRUE(f.g->addVertex(copy));
    EXPECT_EQ(f.g->outdegree(copy), 0u);
    EXPECT_EQ(f.g->outdegree(f.a), 1u);

    LinkPtr edgeCopy = f.ab->clone();
    EXPECT_EQ(edgeCopy->from(), f.a);
    // Changing the end of the copy must leave the original edge, which the graph still holds,
    // pointing at b.
    edgeCopy->setTo(f.c);
    EXPECT_EQ(f.ab->to(), f.b);
    EXPECT_FALSE(f.g->hasEdge(edgeCopy));
}

TEST(MultiGraph, CopySharesUntilOneSideChanges)
{
    Fixture f;
    // The copied graph refers to the same vertex and edge objects, so f.ab is a valid handle in
    // both. Only the record of what is held may diverge: after the two changes the original has
    // just a->b and the copy just b->a.
    MG copy(*f.g);
    copy.addEdge(f.b, f.a);
    copy.remove(f.ab);
    EXPECT_EQ(arcs(f.g->outgoing(f.a)), "a->b ");
    EXPECT_EQ(f.g->outdegree(f.b), 0u);
    EXPECT_EQ(arcs(copy.outgoing(f.b)), "b->a ");
    EXPECT_EQ(copy.outdegree(f.a), 0u);
}
