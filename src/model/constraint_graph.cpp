/*
 * Implements the constraint graph and the views of it that the decomposition works on. The queries
 * of a view reach their graph through checkedGraph() and the virtual graph(), so the same code
 * serves a plain view and a ConstraintGraph, which answers with its own multigraph. Cutting a view
 * down gives another view with the same data, without copying modes or edges here. Building a
 * ConstraintGraph from a view gives a separate graph that can be changed while the view's graph
 * keeps its structure.
 */
#include "model/constraint_graph.h"

#include "graph/multigraph.h"
#include "graph/subgraph.h"
#include "utils/exception.h"

namespace model {

// Data

CGData::CGData() = default;

std::set<math::Symbol>& CGData::variables()
{
    // Write access separates this record from the views and graphs that share it, so they keep
    // their own variables.
    return data_.write()->variables;
}

// View

ConstraintGraphView::ConstraintGraphView() = default;

ConstraintGraphView::ConstraintGraphView(const CGData& data) : data_(data) {}

ConstraintGraphView::ConstraintGraphView(const GraphPtr& graph, const CGData& data) : graph_(graph), data_(data) {}

// graph() rather than the field: a ConstraintGraph keeps its multigraph in a
// field of its own, and a view sliced off it must still see that graph.
ConstraintGraphView::ConstraintGraphView(const ConstraintGraphView& other)
    : graph_(other.graph()), data_(other.data_)
{
}

ConstraintGraphView& ConstraintGraphView::operator=(const ConstraintGraphView& other)
{
    graph_ = other.graph();
    data_ = other.data_;
    return *this;
}

ConstraintGraphView::~ConstraintGraphView() = default;

ConstraintGraphView::GraphPtr ConstraintGraphView::graph() const
{
    return graph_;
}

ConstraintGraphView::GraphPtr ConstraintGraphView::checkedGraph() const
{
    GraphPtr g = graph();
    // A default-constructed view has no graph; its queries end here with an exception instead of
    // dereferencing null.
    if (!g) {
        throw utils::NullPointerException("The constraint graph view has no graph");
    }
    return g;
}

ConstraintGraphView::ModeRange ConstraintGraphView::nodes() const
{
    return checkedGraph()->vertices();
}

ConstraintGraphView::EdgeRange ConstraintGraphView::incoming(const CGModePtr& mode) const
{
    return checkedGraph()->incoming(mode);
}

ConstraintGraphView::EdgeRange ConstraintGraphView::outgoing(const CGModePtr& mode) const
{
    return checkedGraph()->outgoing(mode);
}

std::uint64_t ConstraintGraphView::indegree(const CGModePtr& mode) const
{
    return checkedGraph()->indegree(mode);
}

std::uint64_t ConstraintGraphView::outdegree(const CGModePtr& mode) const
{
    return checkedGraph()->outdegree(mode);
}

ConstraintGraphView::Components ConstraintGraphView::decompose() const
{
    return Components(checkedGraph());
}

ConstraintGraphView ConstraintGraphView::freecycle(const CGModePtr& mode) const
{
    const GraphPtr g = checkedGraph();
    // Whether the view holds exactly one mode, without counting them all: a
    // view of a large graph walks the graph's modes to find its own.
    const ModeRange modes = g->vertices();
    auto second = modes.begin();
    // An empty view fails the first test, and with two or more modes the step lands on another
    // mode. Only a single mode reaches the end, and its view needs no cycle search. The mode given
    // is not compared with the one found.
    if (second != modes.end() && ++second == modes.end()) {
        return singleModeView(mode);
    }
    return ConstraintGraphView(graph::freecycle<CGMode, CGEdge>(g, mode), data_);
}

ConstraintGraphView ConstraintGraphView::singleModeView(const CGModePtr& mode) const
{
    const Graph::VertexSet only{mode};
    // The subgraph is laid over this view's graph, which may itself be a part of a larger one.
    return ConstraintGraphView(graph::Subgraph<CGMode, CGEdge>::create(checkedGraph(), only), data_);
}

// Graph

ConstraintGraph::ConstraintGraph() : ConstraintGraph(CGData()) {}

ConstraintGraph::ConstraintGraph(const CGData& data)
    : ConstraintGraphView(data), multigraph_(graph::MultiGraph<CGMode, CGEdge>::create())
{
}

// The modes are added as the same handles, so a change to a mode shows in both graphs. The edges
// are cloned, so changing the sub-edges of one here leaves the view's edge alone. Following only
// outgoing edges meets each edge once, at its source; following incoming ones too would clone it
// twice.
ConstraintGraph::ConstraintGraph(const ConstraintGraphView& view) : ConstraintGraph(view.data())
{
    for (const CGModePtr& mode : view.nodes()) {
        addNode(mode);
        for (const CGEdgePtr& edge : view.outgoing(mode)) {
            addEdge(edge->clone());
        }
    }
}

// Copies the handle, not the multigraph: nodes and edges added through one copy show in the other.
// A separate graph comes from the constructor that takes a view.
ConstraintGraph::ConstraintGraph(const ConstraintGraph& other) = default;

ConstraintGraph& ConstraintGraph::operator=(const ConstraintGraph& other) = default;

ConstraintGraph::~ConstraintGraph() = default;

ConstraintGraphView::GraphPtr ConstraintGraph::graph() const
{
    return multigraph_;
}

bool ConstraintGraph::addNode(const CGModePtr& mode)
{
    return multigraph_->addVertex(mode);
}

bool ConstraintGraph::addEdge(const CGEdgePtr& edge)
{
    return multigraph_->addEdge(edge);
}

void ConstraintGraph::removeNode(const CGModePtr& mode)
{
    multigraph_->remove(mode);
}

void ConstraintGraph::removeEdge(const CGEdgePtr& edge)
{
    multigraph_->remove(edge);
}

CGEdgePtr ConstraintGraph::getEdge(const CGModePtr& from, const CGModePtr& to)
{
    // This goes to addEdge, so it may change the graph and is not a plain lookup.
    return multigraph_->addEdge(from, to);
}

std::ostream& operator<<(std::ostream& os, const ConstraintGraph& graph)
{
    return os << *graph.graph();
}

} // namespace model
