#ifndef KORVANTH_GRAPH_GRAPH_H
#define KORVANTH_GRAPH_GRAPH_H

// Roots of the graph library: the vertex and edge bases and the abstract
// directed multigraph interface that stored graphs and views implement.

#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <type_traits>
#include <vector>

#include "utils/exception.h"
#include "utils/identity.h"
#include "utils/iterator.h"

namespace graph {

// Base of every vertex type T. A vertex is an object with identity: a clone is
// a different vertex even when it is equal in every field.
template<class T>
class Vertex : public utils::Identity {
public:
    virtual ~Vertex() = default;
    virtual std::shared_ptr<T> clone() const = 0;

    // Plain `new` rather than make_shared, so that a vertex type may keep its
    // constructors private and befriend this base.
    template<class... Args>
    static std::shared_ptr<T> create(const Args&... args)
    {
        return std::shared_ptr<T>(new T(args...));
    }

protected:
    Vertex() = default;
    // The copy is a new vertex: it gets a serial of its own and copies nothing
    // here; the derived type copies its content.
    Vertex(const Vertex&) = default;
    Vertex& operator=(const Vertex&) = default;
};

// Base of every edge type E between vertices of type V; holds both ends.
template<class V, class E>
class Edge : public utils::Identity {
public:
    using VertexPtr = std::shared_ptr<V>;

    virtual ~Edge() = default;
    virtual std::shared_ptr<E> clone() const = 0;

    const VertexPtr& from() const { return from_; }
    const VertexPtr& to() const { return to_; }
    void setFrom(const VertexPtr& v) { from_ = v; }
    void setTo(const VertexPtr& v) { to_ = v; }

    template<class... Args>
    static std::shared_ptr<E> create(const VertexPtr& from, const VertexPtr& to, const Args&... args)
    {
        return std::shared_ptr<E>(new E(from, to, args...));
    }

protected:
    Edge(const VertexPtr& from, const VertexPtr& to) : from_(from), to_(to) {}
    // The copy refers to the same end vertices but is a new edge.
    Edge(const Edge&) = default;
    Edge& operator=(const Edge&) = default;

private:
    VertexPtr from_;
    VertexPtr to_;
};

namespace detail {

// True when the arguments are one vertex handle (or something that converts to
// one): such a call means the virtual addVertex, not the creating template.
template<class Ptr, class... Args>
struct is_single_handle : std::false_type {};
template<class Ptr, class A>
struct is_single_handle<Ptr, A> : std::is_convertible<const A&, Ptr> {};

} // namespace detail

// Abstract directed multigraph over shared vertex and edge handles.
template<class V, class E>
class Graph {
public:
    using VertexType = V;
    using EdgeType = E;
    using VertexPtr = std::shared_ptr<V>;
    using EdgePtr = std::shared_ptr<E>;
    using PtrType = std::shared_ptr<Graph>;
    using ConstPtrType = std::shared_ptr<const Graph>;
    using VertexSet = std::set<VertexPtr, utils::IdentityLess>;
    using EdgeSet = std::set<EdgePtr, utils::IdentityLess>;
    using VertexRange = utils::IteratorHolder<const VertexPtr>;
    using EdgeRange = utils::IteratorHolder<const EdgePtr>;

    virtual ~Graph() = default;

    virtual bool hasVertex(const VertexPtr& v) const = 0;
    virtual bool hasEdge(const EdgePtr& e) const = 0;
    virtual VertexRange vertices() const = 0;
    virtual EdgeRange incoming(const VertexPtr& v) const = 0;
    virtual EdgeRange outgoing(const VertexPtr& v) const = 0;
    virtual bool addVertex(const VertexPtr& v) = 0;
    virtual bool addEdge(const EdgePtr& e) = 0;
    virtual void remove(const VertexPtr& v) = 0;
    virtual void remove(const EdgePtr& e) = 0;
    virtual void hide(const VertexPtr& v) = 0;
    virtual void unhide(const VertexPtr& v) = 0;
    virtual void replace(const VertexPtr& oldVertex, const VertexPtr& newVertex) = 0;
    virtual std::vector<VertexPtr> splitSCC(const VertexPtr& v, std::uint64_t k) = 0;
    virtual void split(const VertexPtr& v);

    std::uint64_t indegree(const VertexPtr& v) const
    {
        return static_cast<std::uint64_t>(incoming(v).size());
    }
    std::uint64_t outdegree(const VertexPtr& v) const
    {
        return static_cast<std::uint64_t>(outgoing(v).size());
    }

    // Creates a vertex from the arguments and offers it to the graph; a null
    // handle when the graph refused it.
    template<class... Args,
             std::enable_if_t<!detail::is_single_handle<VertexPtr, Args...>::value, int> = 0>
    VertexPtr addVertex(const Args&... args)
    {
        VertexPtr v = Vertex<V>::create(args...);
        return addVertex(v) ? v : VertexPtr();
    }

    // Creates an edge from its ends and further arguments and offers it to
    // the graph; a null handle when the graph refused it.
    template<class... Args>
    EdgePtr addEdge(const VertexPtr& from, const VertexPtr& to, const Args&... args)
    {
        EdgePtr e = Edge<V, E>::create(from, to, args...);
        return addEdge(e) ? e : EdgePtr();
    }

protected:
    Graph() = default;
    Graph(const Graph&) = default;
    Graph& operator=(const Graph&) = default;
};

template<class V, class E>
void Graph<V, E>::split(const VertexPtr& v)
{
    if (!v) {
        throw utils::NullPointerException("Will not split a null pointer");
    }
    if (!hasVertex(v)) {
        return;
    }
    // Own copies of the edge sets: the removals below change the graph's.
    EdgeSet in;
    EdgeSet out;
    for (const EdgePtr& e : incoming(v)) {
        in.insert(e);
    }
    for (const EdgePtr& e : outgoing(v)) {
        out.insert(e);
    }
    EdgeSet all(in);
    all.insert(out.begin(), out.end());
    for (const EdgePtr& e : all) {
        remove(e);
    }

    const std::vector<VertexPtr> clones =
        splitSCC(v, static_cast<std::uint64_t>(in.size()) * static_cast<std::uint64_t>(out.size()));

    std::size_t next = 0;
    for (const EdgePtr& i : in) {
        for (const EdgePtr& o : out) {
            if (i == o) {
                throw utils::InternalError("Selfloop found during splitting");
            }
            if (next >= clones.size()) {
                throw utils::InternalError("Not enough clones during splitting");
            }
            const VertexPtr& c = clones[next++];
            addVertex(c);
            EdgePtr inCopy = i->clone();
            inCopy->setTo(c);
            addEdge(inCopy);
            EdgePtr outCopy = o->clone();
            outCopy->setFrom(c);
            addEdge(outCopy);
        }
    }
}

// Plain text of a graph: every vertex, then the edges into it and the edges
// out of it, one per line; an edge therefore shows under both its ends.
template<class V, class E>
std::ostream& operator<<(std::ostream& os, const Graph<V, E>& g)
{
    for (const auto& v : g.vertices()) {
        os << *v << std::endl;
        for (const auto& e : g.incoming(v)) {
            os << *e << std::endl;
        }
        for (const auto& e : g.outgoing(v)) {
            os << *e << std::endl;
        }
    }
    return os;
}

} // namespace graph

#endif
