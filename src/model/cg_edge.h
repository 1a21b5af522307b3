#ifndef KORVANTH_MODEL_CG_EDGE_H
#define KORVANTH_MODEL_CG_EDGE_H

#include <memory>
#include <ostream>
#include <vector>

#include "graph/graph.h"
#include "model/cg_mode.h"
#include "model/sub_edge.h"
#include "utils/shared_data.h"

namespace model {

// An edge of the constraint graph: a group of jump pieces (sub-edges) from
// one mode to another. Clones share the sub-edges until one of them writes.
class CGEdge : public graph::Edge<CGMode, CGEdge> {
public:
    using SubEdges = std::vector<CGSubEdge>;

    CGEdge(const CGModePtr& from, const CGModePtr& to);
    CGEdge(const CGEdge& other);
    CGEdge& operator=(const CGEdge&) = delete;
    ~CGEdge() override;

    std::shared_ptr<CGEdge> clone() const override;

    const SubEdges& subedges() const { return data_->subedges; }
    void addSubedge(const CGSubEdge& subedge);
    // Erases the first equal sub-edge from this edge only; an absent one is
    // reported on standard error.
    void removeSubedge(const CGSubEdge& subedge);

    // One record, or equal sub-edges.
    bool operator==(const CGEdge& other) const;
    bool operator!=(const CGEdge& other) const { return !(*this == other); }

private:
    struct Data {
        SubEdges subedges;
    };

    utils::SharedData<Data> data_;
};

using CGEdgePtr = std::shared_ptr<CGEdge>;

// The sub-edges, one per line, without a line end after the last.
std::ostream& operator<<(std::ostream& os, const CGEdge& edge);

} // namespace model

#endif
