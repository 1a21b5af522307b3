#ifndef KORVANTH_GRAPH_COMPONENT_GRAPH_H
#define KORVANTH_GRAPH_COMPONENT_GRAPH_H

// Condensation of a directed graph into its strongly connected components
// (vertices) and the edges between them (bridges).

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <stack>

#include "graph/graph.h"
#include "graph/multigraph.h"
#include "graph/scc.h"
#include "graph/subgraph.h"
#include "utils/identity.h"
#include "utils/iterator.h"
#include "utils/shared_data.h"

namespace graph {

// One strongly connected component: a vertex of the condensed graph that
// carries the view over its members.
template<class V, class E>
class Component : public Vertex<Component<V, E>> {
public:
    using GraphPtr = std::shared_ptr<Graph<V, E>>;

    struct Data {
        explicit Data(const GraphPtr& subgraph) : subgraph_(subgraph) {}
        GraphPtr subgraph_;
    };

    explicit Component(const GraphPtr& subgraph) : data_(subgraph) {}
    Component(const Component&) = default;

    std::shared_ptr<Component> clone() const override { return std::make_shared<Component>(*this); }

    const GraphPtr& subgraph() const { return data_->subgraph_; }

private:
    utils::SharedData<Data> data_;
};

// An edge of the condensed graph; carries the input graph's edge it stands for.
template<class V, class E>
class Bridge : public Edge<Component<V, E>, Bridge<V, E>> {
public:
    using ComponentPtr = std::shared_ptr<Component<V, E>>;
    using EdgePtr = std::shared_ptr<E>;

    struct Data {
        explicit Data(const EdgePtr& edge) : edge_(edge) {}
        EdgePtr edge_;
    };

    Bridge(const ComponentPtr& from, const ComponentPtr& to, const EdgePtr& edge)
        : Edge<Component<V, E>, Bridge<V, E>>(from, to), data_(edge)
    {
    }
    Bridge(const Bridge&) = default;

    std::shared_ptr<Bridge> clone() const override { return std::make_shared<Bridge>(*this); }

    const EdgePtr& edge() const { return data_->edge_; }

private:
    utils::SharedData<Data> data_;
};

// "{", every member's text followed by ",", "}".
template<class V, class E>
std::ostream& operator<<(std::ostream& os, const Component<V, E>& component)
{
    os << "{";
    for (const auto& v : component.subgraph()->vertices()) {
        os << *v << ",";
    }
    return os << "}";
}

template<class V, class E>
class ComponentGraph {
public:
    using VertexPtr = std::shared_ptr<V>;
    using EdgePtr = std::shared_ptr<E>;
    using GraphPtr = std::shared_ptr<Graph<V, E>>;
    using ComponentPtr = std::shared_ptr<Component<V, E>>;
    using BridgePtr = std::shared_ptr<Bridge<V, E>>;
    using CGraph = Graph<Component<V, E>, Bridge<V, E>>;
    using CGraphPtr = std::shared_ptr<CGraph>;

    struct Data {
        explicit Data(const GraphPtr& graph)
            : graph_(graph), cgraph_(MultiGraph<Component<V, E>, Bridge<V, E>>::create())
        {
        }
        GraphPtr graph_;
        CGraphPtr cgraph_;
        std::set<ComponentPtr, utils::IdentityLess> roots_;
    };

    // The record the shared Tarjan search works on, so that both runs of the
    // library keep one definition of its fields and starting values.
    using VertexData = typename graph::TarjanData<V, E>::VertexData;

    struct TarjanData {
        TarjanData(const GraphPtr& graph, CGraphPtr& cgraph) : graph_(graph), cgraph_(cgraph) {}
        const GraphPtr& graph_;
        CGraphPtr& cgraph_;
        std::map<VertexPtr, VertexData, utils::IdentityLess> vertexData_;
        std::stack<VertexPtr> stack_;
        std::map<VertexPtr, ComponentPtr, utils::IdentityLess> components_;
        std::int32_t counter_ = 0;
    };

    // Builds the whole condensation. components() lists the components in the
    // order the search completes them: a component comes before those that
    // lead into it.
    explicit ComponentGraph(const GraphPtr& graph) : data_(graph)
    {
        Data& d = *data_.write();
        tarjan(d.graph_, d.cgraph_);
        for (const ComponentPtr& c : d.cgraph_->vertices()) {
            if (d.cgraph_->indegree(c) == 0) {
                d.roots_.insert(c);
            }
        }
    }

    utils::IteratorHolder<const ComponentPtr> components() const { return data_->cgraph_->vertices(); }
    utils::IteratorHolder<const BridgePtr> outBridges(const ComponentPtr& c) const
    {
        return data_->cgraph_->outgoing(c);
    }
    const CGraphPtr& cgraph() const { return data_->cgraph_; }

    static void tarjan(const GraphPtr& graph, CGraphPtr& cgraph)
    {
        TarjanData run(graph, cgraph);
        for (const VertexPtr& v : graph->vertices()) {
            VertexData& vd = run.vertexData_[v];
            if (vd.index_ == -1) {
                tarjanDFS(v, vd, run);
            }
        }
        for (const VertexPtr& v : graph->vertices()) {
            const ComponentPtr cv = run.components_[v];
            for (const EdgePtr& e : graph->outgoing(v)) {
                const ComponentPtr cw = run.components_[e->to()];
                if (cv != cw) {
                    cgraph->addEdge(cv, cw, e);
                }
            }
        }
    }

    static void tarjanDFS(const VertexPtr& v, VertexData& data, TarjanData& run)
    {
        detail::tarjanSearch(
            *run.graph_, v, data,
            [&run](const VertexPtr& w) -> VertexData& { return run.vertexData_[w]; },
            run.stack_, run.counter_,
            [&run](const typename Graph<V, E>::VertexSet& members) {
                const auto view = Subgraph<V, E>::create(run.graph_, members);
                const ComponentPtr component = run.cgraph_->addVertex(view);
                for (const VertexPtr& member : members) {
                    run.components_[member] = component;
                }
            });
    }

private:
    utils::SharedData<Data> data_;
};

} // namespace graph

#endif
