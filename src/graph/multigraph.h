/*
 * Stores a graph as a map from vertex to edge record, and finds an edge through the records of its
 * two ends. Reads use the const edges(), which adds nothing; edits use the non-const one, which
 * enters a missing vertex. The map and each record sit in SharedData and are changed through
 * write(), so copies can share them until then. Since lookups start from an edge's ends, a stored
 * edge may change its ends only if the sets follow, as replace() ensures.
 */
#ifndef KORVANTH_GRAPH_MULTIGRAPH_H
#define KORVANTH_GRAPH_MULTIGRAPH_H

// The storing directed multigraph: per vertex, the sets of its incoming and
// outgoing edges. Parallel edges and self-loops are allowed.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "graph/graph.h"
#include "graph/scc.h"
#include "utils/exception.h"
#include "utils/identity.h"
#include "utils/iterator.h"
#include "utils/shared_data.h"

namespace graph {

// Edge bookkeeping of one vertex; copies share the record until one writes.
template<class V, class E>
class InOutEdges {
public:
    using EdgePtr = std::shared_ptr<E>;
    using EdgeSet = typename Graph<V, E>::EdgeSet;
    using EdgeRange = typename Graph<V, E>::EdgeRange;

    // An edge is in the outgoing set of its source and the incoming set of its target; a self-loop
    // is in both sets of one record.
    struct Data {
        EdgeSet incoming_;
        EdgeSet outgoing_;
    };

    const EdgeSet& incomingEdges() const { return data_->incoming_; }
    const EdgeSet& outgoingEdges() const { return data_->outgoing_; }
    // The non-const forms call write() even when the caller only reads, which ends the sharing
    // with other copies; read through a const object where possible.
    EdgeSet& incomingEdges()
    {
        return data_.write()->incoming_;
    }
    EdgeSet& outgoingEdges()
    {
        return data_.write()->outgoing_;
    }

    template<class Filter>
    EdgeRange incoming(Filter filter) const
    {
        return EdgeRange(data_->incoming_, filter, utils::SmartGetter<const EdgePtr>());
    }
    template<class Filter>
    EdgeRange outgoing(Filter filter) const
    {
        return EdgeRange(data_->outgoing_, filter, utils::SmartGetter<const EdgePtr>());
    }

private:
    utils::SharedData<Data> data_;
};

template<class V, class E>
class MultiGraph : public virtual Graph<V, E> {
public:
    using typename Graph<V, E>::VertexPtr;
    using typename Graph<V, E>::EdgePtr;
    using typename Graph<V, E>::VertexSet;
    using typename Graph<V, E>::EdgeSet;
    using typename Graph<V, E>::VertexRange;
    using typename Graph<V, E>::EdgeRange;
    using Edges = InOutEdges<V, E>;

    // The creating forms of addVertex and addEdge stay visible beside the
    // overrides below.
    using Graph<V, E>::addVertex;
    using Graph<V, E>::addEdge;

    struct Data {
        std::map<VertexPtr, Edges, utils::IdentityLess> adjacency_;
    };

    static std::shared_ptr<MultiGraph> create() { return std::make_shared<MultiGraph>(); }

    MultiGraph() = default;

    bool hasVertex(const VertexPtr& v) const override
    {
        checkSearch(v);
        return data_->adjacency_.count(v) != 0;
    }

    bool hasEdge(const EdgePtr& e) const override
    {
        checkSearch(e);
        const VertexPtr& from = e->from();
        const VertexPtr& to = e->to();
        if (!this->hasVertex(from) || !this->hasVertex(to)) {
            return false;
        }
        const EdgeSet& out = outgoingEdges(from);
        const EdgeSet& in = incomingEdges(to);
        // Either both sets hold e or neither does, so the smaller one is searched: with 2 edges
        // out and 500 in, the 2.
        return out.size() <= in.size() ? out.count(e) != 0 : in.count(e) != 0;
    }

    VertexRange vertices() const override
    {
        return VertexRange(data_->adjacency_, utils::Unfiltered(), utils::SmartGetter<const VertexPtr>());
    }

    EdgeRange incoming(const VertexPtr& v) const override { return edges(v).incoming(utils::Unfiltered()); }
    EdgeRange outgoing(const VertexPtr& v) const override { return edges(v).outgoing(utils::Unfiltered()); }

    bool addVertex(const VertexPtr& v) override
    {
        checkAdd(v);
        if (this->hasVertex(v)) {
            return false;
        }
        data_.write()->adjacency_.emplace(v, Edges());
        return true;
    }

    // Ends the graph does not hold yet are entered on the way, so addVertex need not come first.
    // Adding the same edge object twice throws, whereas addVertex returns false for a vertex
    // already held.
    bool addEdge(const EdgePtr& e) override
    {
        checkAdd(e);
        EdgeSet& out = outgoingEdges(e->from());
        // Entering the target here leaves the reference out valid, as inserting into a std::map
        // moves no other element.
        EdgeSet& in = incomingEdges(e->to());
        if (!in.insert(e).second) {
            throw utils::InternalError("Could not add incoming edge");
        }
        if (!out.insert(e).second) {
            throw utils::InternalError("Could not add outgoing edge");
        }
        return true;
    }

    void remove(const VertexPtr& v) override
    {
        if (!this->hasVertex(v)) {
            return;
        }
        // Holding v's entry keeps its sets alive and unchanged while the
        // neighbours' sets are edited (a self-loop makes v its own neighbour).
        const Edges entry = data_->adjacency_.find(v)->second;
        for (const EdgePtr& e : entry.outgoingEdges()) {
            incomingEdges(e->to()).erase(e);
        }
        for (const EdgePtr& e : entry.incomingEdges()) {
            outgoingEdges(e->from()).erase(e);
        }
        // The entry goes last: for a self-loop the non-const lookups above would enter v again.
        data_.write()->adjacency_.erase(v);
    }

    void remove(const EdgePtr& e) override
    {
        // This check also keeps the erasures below from entering unknown ends as new vertices.
        if (!this->hasEdge(e)) {
            return;
        }
        // The argument may be the very set element erased below.
        const EdgePtr keep = e;
        outgoingEdges(keep->from()).erase(keep);
        incomingEdges(keep->to()).erase(keep);
    }

    // A stored graph hides nothing: both calls leave its vertices and edges as they are.
    void hide(const VertexPtr&) override {}
    void unhide(const VertexPtr&) override {}

    void replace(const VertexPtr& oldVertex, const VertexPtr& newVertex) override
    {
        if (!this->hasVertex(oldVertex)) {
            return;
        }
        // A null replacement or one the graph already holds (old itself
        // included) would leave edges that name vertices the graph lost.
        checkAdd(newVertex);
        if (this->hasVertex(newVertex)) {
            throw utils::InternalError("Will not replace by a vertex of the graph");
        }
        const Edges entry = data_->adjacency_.find(oldVertex)->second;
        // The neighbours' sets hold these same edge objects, so changing the ends is enough for
        // them. A self-loop gets one end changed in each pass.
        for (const EdgePtr& e : entry.outgoingEdges()) {
            e->setFrom(newVertex);
        }
        for (const EdgePtr& e : entry.incomingEdges()) {
            e->setTo(newVertex);
        }
        data_.write()->adjacency_.emplace(newVertex, entry);
        data_.write()->adjacency_.erase(oldVertex);
    }

    // Replaces v's component by k copies and returns the clone of v from each. With component {a,
    // b}, edges a->b, b->a, x->a, b->y and k = 2, each copy adds two clones and four edges, x and
    // y staying shared; then a and b go. Graph::split removes v's edges first and asks for one
    // copy per pair of edges: 2 in and 3 out give k = 6.
    std::vector<VertexPtr> splitSCC(const VertexPtr& v, std::uint64_t k) override
    {
        const VertexSet component = sccOf<V, E>(*this, v);
        std::vector<VertexPtr> result;
        for (std::uint64_t copy = 0; copy < k; ++copy) {
            std::map<VertexPtr, VertexPtr, utils::IdentityLess> cloneOf;
            // All clones come first, since an edge may lead to a component vertex later in the
            // set.
            for (const VertexPtr& u : component) {
                VertexPtr c = u->clone();
                this->addVertex(c);
                cloneOf.emplace(u, c);
            }
            for (const VertexPtr& u : component) {
                const VertexPtr& cu = cloneOf.find(u)->second;
                for (const EdgePtr& e : this->outgoing(u)) {
                    EdgePtr copyEdge = e->clone();
                    copyEdge->setFrom(cu);
                    const auto target = cloneOf.find(e->to());
                    // An edge inside the component leads to the clone; one leaving it keeps its
                    // outside target.
                    if (target != cloneOf.end()) {
                        copyEdge->setTo(target->second);
                    }
                    this->addEdge(copyEdge);
                }
                for (const EdgePtr& e : this->incoming(u)) {
                    // The outgoing pass has already copied inner edges; without this skip they
                    // would be copied twice.
                    if (component.count(e->from()) != 0) {
                        continue;
                    }
                    EdgePtr copyEdge = e->clone();
                    copyEdge->setTo(cu);
                    this->addEdge(copyEdge);
                }
            }
            result.push_back(cloneOf.find(v)->second);
        }
        // The originals go last because each copy reads their edges. With k = 0 the component is
        // removed and the result is empty.
        for (const VertexPtr& u : component) {
            this->remove(u);
        }
        return result;
    }

private:
    template<class T>
    static void checkSearch(const std::shared_ptr<T>& p)
    {
        if (!p) {
            throw utils::NullPointerException("Will not search for a null pointer");
        }
    }
    template<class T>
    static void checkAdd(const std::shared_ptr<T>& p)
    {
        if (!p) {
            throw utils::NullPointerException("Will not add a null pointer");
        }
    }

    // An absent vertex reads as a vertex without edges.
    const Edges& edges(const VertexPtr& v) const
    {
        checkSearch(v);
        // Static, because callers get a reference to it and build ranges on it that outlive this
        // call.
        static const Edges none;
        const auto it = data_->adjacency_.find(v);
        return it == data_->adjacency_.end() ? none : it->second;
    }
    // Enters v when it is absent.
    Edges& edges(const VertexPtr& v)
    {
        checkSearch(v);
        return data_.write()->adjacency_[v];
    }

    const EdgeSet& incomingEdges(const VertexPtr& v) const { return edges(v).incomingEdges(); }
    const EdgeSet& outgoingEdges(const VertexPtr& v) const { return edges(v).outgoingEdges(); }
    EdgeSet& incomingEdges(const VertexPtr& v) { return edges(v).incomingEdges(); }
    EdgeSet& outgoingEdges(const VertexPtr& v) { return edges(v).outgoingEdges(); }

    utils::SharedData<Data> data_;
};

} // namespace graph

#endif
