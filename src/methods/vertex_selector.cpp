#include "methods/vertex_selector.h"

#include <cstdint>
#include <limits>

namespace methods {

namespace {

constexpr std::uint64_t NONE_YET = std::numeric_limits<std::uint64_t>::max();

// Walks the view's nodes with their degrees; `consider(mode, in, out)` sees
// each qualifying mode and returns whether it becomes the choice. The choice
// starts at the first node.
template<class Consider>
const model::CGModePtr& select(const model::ConstraintGraphView& view, Consider&& consider)
{
    static const model::CGModePtr none;
    const model::CGModePtr* best = &none;
    bool first = true;
    for (const model::CGModePtr& mode : view.nodes()) {
        if (first) {
            best = &mode;
            first = false;
        }
        const std::uint64_t in = view.indegree(mode);
        const std::uint64_t out = view.outdegree(mode);
        if ((in > 1 || out > 1) && consider(in, out)) {
            best = &mode;
        }
    }
    return *best;
}

// Takes key as the new minimum unless it lies above it (ties go to the later
// mode).
bool lowers(std::uint64_t key, std::uint64_t& min)
{
    if (key > min) {
        return false;
    }
    min = key;
    return true;
}

} // namespace

VertexSelector::~VertexSelector() = default;

std::shared_ptr<VertexProductSelector> VertexProductSelector::create()
{
    return std::make_shared<VertexProductSelector>();
}

const model::CGModePtr& VertexProductSelector::selectMode(const model::ConstraintGraphView& view) const
{
    std::uint64_t min = NONE_YET;
    return select(view, [&min](std::uint64_t in, std::uint64_t out) { return lowers(in * out, min); });
}

std::shared_ptr<VertexMinDegreesSelector> VertexMinDegreesSelector::create()
{
    return std::make_shared<VertexMinDegreesSelector>();
}

const model::CGModePtr& VertexMinDegreesSelector::selectMode(const model::ConstraintGraphView& view) const
{
    std::uint64_t minIn = NONE_YET;
    std::uint64_t minOut = NONE_YET;
    return select(view, [&minIn, &minOut](std::uint64_t in, std::uint64_t out) {
        if (in > minIn || out > minOut) {
            return false;
        }
        minIn = in;
        minOut = out;
        return true;
    });
}

std::shared_ptr<VertexZipperSelector> VertexZipperSelector::create()
{
    return std::make_shared<VertexZipperSelector>();
}

const model::CGModePtr& VertexZipperSelector::selectMode(const model::ConstraintGraphView& view) const
{
    std::uint64_t minZip = NONE_YET;
    std::uint64_t minProduct = NONE_YET;
    bool zipFound = false;
    return select(view, [&](std::uint64_t in, std::uint64_t out) {
        const bool fork = in == 1 && out >= 2;
        const bool join = in >= 2 && out == 1;
        if (fork || join) {
            // The first fork or join always lowers the starting minimum.
            zipFound = true;
            return lowers(fork ? out : in, minZip);
        }
        return !zipFound && lowers(in * out, minProduct);
    });
}

} // namespace methods
