#ifndef KORVANTH_GRAPH_SUBGRAPH_H
#define KORVANTH_GRAPH_SUBGRAPH_H

// Views that restrict a graph to a set of its vertices, and the search for
// free cycles.

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "graph/graph.h"
#include "utils/exception.h"
#include "utils/iterator.h"
#include "utils/shared_data.h"

namespace graph {

// Reads ask the base graph and filter its answer; changes go to the base
// graph, and the view's vertex set follows them. An edge is visible when both
// its ends are in the set.
template<class V, class E>
class Subgraph : public Graph<V, E> {
public:
    using typename Graph<V, E>::VertexPtr;
    using typename Graph<V, E>::EdgePtr;
    using typename Graph<V, E>::VertexSet;
    using typename Graph<V, E>::VertexRange;
    using typename Graph<V, E>::EdgeRange;
    using GraphPtr = typename Graph<V, E>::PtrType;
    using PtrType = std::shared_ptr<Subgraph>;

    using Graph<V, E>::addVertex;
    using Graph<V, E>::addEdge;

    struct Data {
        Data(const GraphPtr& base, const VertexSet& vertices) : base_(base), vertices_(vertices) {}
        Data(const Data&) = default;

        GraphPtr base_;
        VertexSet vertices_;
    };

private:
    // The view's record lives in a cell that the view and the filters of its
    // ranges share: a range that outlives its view keeps the cell, and with it
    // the base graph whose collections the range walks, so it stays valid.
    struct Cell {
        Cell(const GraphPtr& base, const VertexSet& vertices) : data_(base, vertices) {}
        const Data& data() const { return *data_; }
        utils::SharedData<Data> data_;
    };

public:
    // Keeps the elements that the view shows; a default filter keeps nothing.
    class Filter {
    public:
        Filter() = default;
        explicit Filter(const Subgraph* view) : cell_(view == nullptr ? nullptr : view->cell_) {}

        bool operator()(const VertexPtr& v) const { return cell_ && !skipIn(cell_->data(), v); }
        bool operator()(const EdgePtr& e) const { return cell_ && !skipIn(cell_->data(), e); }

    private:
        std::shared_ptr<const Cell> cell_;
    };

    // Keeps the view's vertices that the graph below all views has (a
    // vertex may have been removed behind the view's back). The range keeps
    // the view's cell, whose vertex set it walks, and that graph.
    class InRoot {
    public:
        InRoot(const Subgraph* view, GraphPtr root) : cell_(view->cell_), root_(std::move(root)) {}

        bool operator()(const VertexPtr& v) const { return root_->hasVertex(v); }

    private:
        std::shared_ptr<const Cell> cell_;
        GraphPtr root_;
    };

    static PtrType create(const GraphPtr& base, const VertexSet& vertices)
    {
        return std::make_shared<Subgraph>(base, vertices);
    }

    Subgraph(const GraphPtr& base, const VertexSet& vertices)
        : cell_(std::make_shared<Cell>(base, vertices))
    {
        filter_ = Filter(this);
    }
    // A copy would share the cell with its original; views live in shared
    // pointers and are never copied.
    Subgraph(const Subgraph&) = delete;
    Subgraph& operator=(const Subgraph&) = delete;

    bool hasVertex(const VertexPtr& v) const override { return !skip(v) && base()->hasVertex(v); }
    bool hasEdge(const EdgePtr& e) const override { return !skip(e) && base()->hasEdge(e); }

    // The vertices of the graph below all views that are in the view's set
    // (a view of a view is not limited by the view below it), walked along
    // the view's own set, which orders them the same way (by identity):
    // walking the whole graph would cost each view its size, and the
    // decomposition views every component of an automaton of thousands of
    // modes in turn.
    VertexRange vertices() const override
    {
        GraphPtr root = base();
        while (const auto view = std::dynamic_pointer_cast<Subgraph>(root)) {
            root = view->base();
        }
        return VertexRange(data().vertices_, InRoot(this, std::move(root)), utils::SmartGetter<const VertexPtr>());
    }
    EdgeRange incoming(const VertexPtr& v) const override { return EdgeRange(base()->incoming(v), filter_); }
    EdgeRange outgoing(const VertexPtr& v) const override { return EdgeRange(base()->outgoing(v), filter_); }

    bool addVertex(const VertexPtr& v) override
    {
        const bool added = base()->addVertex(v);
        writable().vertices_.insert(v);
        return added;
    }

    bool addEdge(const EdgePtr& e) override
    {
        const bool added = base()->addEdge(e);
        this->addVertex(e->from());
        this->addVertex(e->to());
        return added;
    }

    void remove(const VertexPtr& v) override
    {
        if (!this->hasVertex(v)) {
            return;
        }
        base()->remove(v);
        writable().vertices_.erase(v);
    }

    void remove(const EdgePtr& e) override
    {
        if (!this->hasEdge(e)) {
            return;
        }
        base()->remove(e);
    }

    void hide(const VertexPtr& v) override
    {
        if (!this->hasVertex(v)) {
            return;
        }
        base()->hide(v);
        writable().vertices_.erase(v);
    }

    void unhide(const VertexPtr& v) override
    {
        if (this->hasVertex(v)) {
            return;
        }
        base()->unhide(v);
        writable().vertices_.insert(v);
    }

    void replace(const VertexPtr& oldVertex, const VertexPtr& newVertex) override
    {
        if (!this->hasVertex(oldVertex)) {
            return;
        }
        base()->replace(oldVertex, newVertex);
        Data& d = writable();
        d.vertices_.erase(oldVertex);
        d.vertices_.insert(newVertex);
    }

    // The component copied is v's component in the base graph, hidden
    // vertices included; the copies do not join the view.
    std::vector<VertexPtr> splitSCC(const VertexPtr& v, std::uint64_t k) override
    {
        return base()->splitSCC(v, k);
    }

    void split(const VertexPtr& v) override
    {
        // Qualified: a virtual call would come straight back here.
        Graph<V, E>::split(v);
        base()->split(v);
        this->remove(v);
    }

    virtual const GraphPtr& basegraph() const { return base(); }

private:
    // Whether the view hides the element; a null handle is refused.
    bool skip(const VertexPtr& v) const { return skipIn(data(), v); }
    bool skip(const EdgePtr& e) const { return skipIn(data(), e); }

    static bool skipIn(const Data& d, const VertexPtr& v)
    {
        if (!v) {
            throw utils::NullPointerException("Will not search for a null pointer");
        }
        return d.vertices_.count(v) == 0;
    }
    static bool skipIn(const Data& d, const EdgePtr& e)
    {
        if (!e) {
            throw utils::NullPointerException("Will not search for a null pointer");
        }
        return skipIn(d, e->from()) || skipIn(d, e->to());
    }

    const Data& data() const { return cell_->data(); }
    const GraphPtr& base() const { return data().base_; }
    Data& writable()
    {
        return *cell_->data_.write();
    }

    std::shared_ptr<Cell> cell_;
    Filter filter_;
};

// One step of the free-cycle search: follows the walk from `current` through
// free vertices (exactly one edge in and one out) until it is back at `start`.
// A free vertex has only one way on, so the walk is a chain and runs as a loop
// rather than recursing once per vertex.
template<class V, class E>
typename Subgraph<V, E>::PtrType freecycle_dfs(const std::shared_ptr<Graph<V, E>>& g,
                                               const typename Graph<V, E>::VertexPtr& start,
                                               const typename Graph<V, E>::VertexPtr& current,
                                               std::deque<typename Graph<V, E>::VertexPtr>& path)
{
    using VertexPtr = typename Graph<V, E>::VertexPtr;
    std::size_t pushed = 0;
    VertexPtr at = current;
    while (at != start) {
        if (g->indegree(at) != 1 || g->outdegree(at) != 1) {
            path.erase(path.end() - static_cast<std::ptrdiff_t>(pushed), path.end());
            return nullptr;
        }
        path.push_back(at);
        ++pushed;
        const typename Graph<V, E>::EdgeRange out = g->outgoing(at);
        at = (*out.begin())->to();
    }
    const typename Graph<V, E>::VertexSet members(path.begin(), path.end());
    return Subgraph<V, E>::create(g, members);
}

// The first cycle that leaves v along one of its out-edges and comes back to
// v through free vertices only, as a view over g; null when there is none.
template<class V, class E>
typename Subgraph<V, E>::PtrType freecycle(const std::shared_ptr<Graph<V, E>>& g,
                                           const typename Graph<V, E>::VertexPtr& v)
{
    std::deque<typename Graph<V, E>::VertexPtr> path;
    path.push_back(v);
    for (const auto& e : g->outgoing(v)) {
        const auto& w = e->to();
        if (w == v) {
            continue;
        }
        if (auto cycle = freecycle_dfs<V, E>(g, v, w, path)) {
            return cycle;
        }
    }
    return nullptr;
}

} // namespace graph

#endif
