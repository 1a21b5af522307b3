/*
 * Keeps an edge's sub-edges in a copy-on-write record, so that cloning is cheap and a clone that
 * changes its list leaves the others as they were.
 */
#include "model/cg_edge.h"

#include <iostream>

#include "model/erase_first.h"
#include "utils/string_join.h"

namespace model {

CGEdge::CGEdge(const CGModePtr& from, const CGModePtr& to) : graph::Edge<CGMode, CGEdge>(from, to) {}

CGEdge::CGEdge(const CGEdge& other) = default;

CGEdge::~CGEdge() = default;

std::shared_ptr<CGEdge> CGEdge::clone() const
{
    return std::make_shared<CGEdge>(*this);
}

void CGEdge::addSubedge(const CGSubEdge& subedge)
{
    data_.write()->subedges.push_back(subedge);
}

void CGEdge::removeSubedge(const CGSubEdge& subedge)
{
    if (!eraseFirst(data_, &Data::subedges, subedge)) {
        std::cerr << "There is no such edge to remove \n";
    }
}

bool CGEdge::operator==(const CGEdge& other) const
{
    // Clones that still share a record compare equal without a walk through the lists; the end
    // points play no part.
    return data_ == other.data_ || subedges() == other.subedges();
}

std::ostream& operator<<(std::ostream& os, const CGEdge& edge)
{
    return utils::writeJoined(os, edge.subedges(), "\n");
}

} // namespace model
