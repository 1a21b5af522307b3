#ifndef KORVANTH_METHODS_VERTEX_SELECTOR_H
#define KORVANTH_METHODS_VERTEX_SELECTOR_H

#include <memory>

#include "model/cg_mode.h"
#include "model/constraint_graph.h"

namespace methods {

// Chooses the mode of a view that the decomposition splits when no free
// cycle is left. A mode qualifies when it has more than one edge in or out
// (the view's own edges); the selectors walk the view's nodes once, in
// order, take a later mode on equal keys, and fall back to the first node
// when none qualifies. An empty view yields a null handle.
//
// The handle returned is the one the view's graph stores: it is valid only
// while the graph keeps that mode, so a caller that changes the graph works
// on its own copy. Degrees, keys and products are 64-bit values.
class VertexSelector {
public:
    virtual ~VertexSelector();

    virtual const model::CGModePtr& selectMode(const model::ConstraintGraphView& view) const = 0;
    const model::CGModePtr& chooseModeToSplit(const model::ConstraintGraphView& view) const
    {
        return selectMode(view);
    }

protected:
    VertexSelector() = default;
};

using VertexSelectorPtr = std::shared_ptr<VertexSelector>;

// "product": the smallest product of in-degree and out-degree.
class VertexProductSelector : public VertexSelector {
public:
    static std::shared_ptr<VertexProductSelector> create();
    const model::CGModePtr& selectMode(const model::ConstraintGraphView& view) const override;
};

// "pairwise": a mode replaces the choice only when neither of its degrees is
// larger than the choice's.
class VertexMinDegreesSelector : public VertexSelector {
public:
    static std::shared_ptr<VertexMinDegreesSelector> create();
    const model::CGModePtr& selectMode(const model::ConstraintGraphView& view) const override;
};

// "zipper": the fork (one edge in) or join (one edge out) with the fewest
// edges on its other side; only when the view has neither, the smallest
// product of the degrees.
class VertexZipperSelector : public VertexSelector {
public:
    static std::shared_ptr<VertexZipperSelector> create();
    const model::CGModePtr& selectMode(const model::ConstraintGraphView& view) const override;
};

} // namespace methods

#endif
