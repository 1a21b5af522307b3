/*
 * Bundles a jump's guard region, probability and reset with its automaton handles in one shared
 * record, which is filled at construction and only read afterwards.
 */
#include "model/sub_edge.h"

namespace model {

CGSubEdge::CGSubEdge(const hsys::HSGuardPtr& guard, const hsys::HSBranchPtr& branch, const hsys::HSUpdatePtr& update,
                     const math::Decimal& probability, const CGRegion& region, const CGUpdate& reset)
    : data_(Data(guard, branch, update, probability, region, reset))
{
}

CGSubEdge::CGSubEdge(const math::Decimal& probability, const CGRegion& region, const CGUpdate& reset)
    : CGSubEdge(nullptr, nullptr, nullptr, probability, region, reset)
{
}

bool CGSubEdge::operator==(const CGSubEdge& other) const
{
    return data_ == other.data_ || (update() == other.update() && region() == other.region());
}

std::ostream& operator<<(std::ostream& os, const CGSubEdge& subEdge)
{
    os << "(";
    // An empty region or reset leaves its place blank: with both empty and probability p the text
    // is "(; p; )".
    if (!subEdge.region().isEmpty()) {
        os << "[" << subEdge.region() << "]";
    }
    os << "; " << subEdge.probabilty() << "; ";
    if (!subEdge.update().isEmpty()) {
        os << subEdge.update();
    }
    return os << ")";
}

} // namespace model
