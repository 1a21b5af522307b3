/*
 * Stores and prints the corner list; adding a corner goes through write(), so hulls sharing the
 * record keep their old list.
 */
#include "model/convex_hull.h"

namespace model {

CGConvexHull::CGConvexHull() = default;

void CGConvexHull::addCornerPoint(const math::Polynomial& p)
{
    data_.write()->corners.push_back(p);
}

bool CGConvexHull::operator==(const CGConvexHull& other) const
{
    // The lists are compared in order, so the same corners added in another sequence make an
    // unequal hull.
    return data_ == other.data_ || data_->corners == other.data_->corners;
}

std::ostream& operator<<(std::ostream& os, const CGConvexHull& hull)
{
    os << "CONVEX\n{";
    const char* separator = "";
    for (const math::Polynomial& corner : hull) {
        os << separator << "\n\t" << corner;
        separator = ",";
    }
    return os << "\n}";
}

} // namespace model
