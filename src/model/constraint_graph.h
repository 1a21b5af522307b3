#ifndef KORVANTH_MODEL_CONSTRAINT_GRAPH_H
#define KORVANTH_MODEL_CONSTRAINT_GRAPH_H

#include <cstdint>
#include <memory>
#include <ostream>
#include <set>

#include "graph/component_graph.h"
#include "graph/graph.h"
#include "math/symbol.h"
#include "model/cg_edge.h"
#include "model/cg_mode.h"
#include "utils/iterator.h"
#include "utils/shared_data.h"

namespace model {

// The state variables of a constraint graph, shared by the graph and every
// view over it until one of them writes.
class CGData {
public:
    CGData();

    const std::set<math::Symbol>& variables() const { return data_->variables; }
    std::set<math::Symbol>& variables();

private:
    struct Data {
        std::set<math::Symbol> variables;
    };

    utils::SharedData<Data> data_;
};

// A part of a constraint graph (one strongly connected component, one cycle,
// one mode) over which a proof step works. A view without a graph is invalid:
// it stands for a search that found nothing, and any other use of it than
// valid() raises utils::NullPointerException.
class ConstraintGraphView {
public:
    using Graph = graph::Graph<CGMode, CGEdge>;
    using GraphPtr = std::shared_ptr<Graph>;
    using ModeRange = utils::IteratorHolder<const CGModePtr>;
    using EdgeRange = utils::IteratorHolder<const CGEdgePtr>;
    using Components = graph::ComponentGraph<CGMode, CGEdge>;

    ConstraintGraphView();
    explicit ConstraintGraphView(const CGData& data);
    ConstraintGraphView(const GraphPtr& graph, const CGData& data);
    // The copy shows the graph the original shows, also when the original is
    // a whole ConstraintGraph.
    ConstraintGraphView(const ConstraintGraphView& other);
    ConstraintGraphView& operator=(const ConstraintGraphView& other);
    virtual ~ConstraintGraphView();

    virtual GraphPtr graph() const;

    CGData& data() { return data_; }
    const CGData& data() const { return data_; }

    bool valid() const { return graph() != nullptr; }
    ModeRange nodes() const;
    EdgeRange incoming(const CGModePtr& mode) const;
    EdgeRange outgoing(const CGModePtr& mode) const;
    std::uint64_t indegree(const CGModePtr& mode) const;
    std::uint64_t outdegree(const CGModePtr& mode) const;

    // The strongly connected components of the view and the edges between
    // them; the graph library announces each component on standard output.
    Components decompose() const;
    // The first cycle from mode back to itself through modes with one edge in
    // and one out; an invalid view when there is none. On a view of one mode,
    // the view of the given mode alone.
    ConstraintGraphView freecycle(const CGModePtr& mode) const;
    ConstraintGraphView singleModeView(const CGModePtr& mode) const;

protected:
    // The graph, or utils::NullPointerException for an invalid view.
    GraphPtr checkedGraph() const;

private:
    GraphPtr graph_;
    CGData data_;
};

// The whole constraint graph: owns the multigraph its views look into.
// Copies share the multigraph.
class ConstraintGraph : public ConstraintGraphView {
public:
    ConstraintGraph();
    explicit ConstraintGraph(const CGData& data);
    // A new graph with the view's modes (the same objects) and clones of the
    // edges between them.
    explicit ConstraintGraph(const ConstraintGraphView& view);
    ConstraintGraph(const ConstraintGraph& other);
    ConstraintGraph& operator=(const ConstraintGraph& other);
    ~ConstraintGraph() override;

    GraphPtr graph() const override;

    bool addNode(const CGModePtr& mode);
    bool addEdge(const CGEdgePtr& edge);
    void removeNode(const CGModePtr& mode);
    void removeEdge(const CGEdgePtr& edge);
    // A new edge between the two modes, added to the graph; existing edges
    // between them are not looked at.
    CGEdgePtr getEdge(const CGModePtr& from, const CGModePtr& to);

private:
    GraphPtr multigraph_;
};

// The graph library's text of the graph: each mode with its edges in and out.
std::ostream& operator<<(std::ostream& os, const ConstraintGraph& graph);

} // namespace model

#endif
