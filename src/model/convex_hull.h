#ifndef KORVANTH_MODEL_CONVEX_HULL_H
#define KORVANTH_MODEL_CONVEX_HULL_H

#include <cstddef>
#include <ostream>
#include <vector>

#include "model/algebra.h"
#include "utils/shared_data.h"

namespace model {

// The corner polynomials of a reduced cycle, in the order they were added.
class CGConvexHull {
public:
    using Corners = std::vector<math::Polynomial>;
    using const_iterator = Corners::const_iterator;

    CGConvexHull();

    const Corners& cornerPoints() const { return data_->corners; }
    // Appends p, also when an equal corner is present.
    void addCornerPoint(const math::Polynomial& p);
    std::size_t size() const { return data_->corners.size(); }
    bool isEmpty() const { return data_->corners.empty(); }
    const_iterator begin() const { return data_->corners.begin(); }
    const_iterator end() const { return data_->corners.end(); }

    bool operator==(const CGConvexHull& other) const;
    bool operator!=(const CGConvexHull& other) const { return !(*this == other); }

private:
    struct Data {
        Corners corners;
    };

    utils::SharedData<Data> data_;
};

// "CONVEX", then the corners one per line, tab-indented and separated by
// commas, within braces.
std::ostream& operator<<(std::ostream& os, const CGConvexHull& hull);

} // namespace model

#endif
