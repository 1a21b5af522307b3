#ifndef KORVANTH_MATH_POINT_H
#define KORVANTH_MATH_POINT_H

#include <iosfwd>
#include <map>
#include <set>
#include <vector>

#include "math/math_exception.h"
#include "math/symbol.h"
#include "utils/shared_data.h"

namespace math {

// A lattice point whose axes are symbols, such as the exponent vector of a
// monomial. An axis that is not stored reads as 0; a stored 0 still counts
// as an axis of the point (for PointCompare and for the hull's axis test).
class Point {
public:
    struct Data {
        std::map<Symbol, int> coordinates;
    };

    Point();
    explicit Point(const std::set<Symbol>& axes);
    // Moves copy on purpose: a moved-from handle must stay usable.
    Point(const Point& other) = default;
    Point& operator=(const Point& other) = default;
    ~Point() = default;

    const std::map<Symbol, int>& positions() const { return data_->coordinates; }
    void setPostion(const Symbol& axis, int value);
    int position(const Symbol& axis) const;
    void axes(std::set<Symbol>& out) const;

    // Writes the coordinates into a vector of index.size() entries, each axis
    // at its index. Fails (and leaves `out` alone) when a stored axis has no
    // index.
    bool toVector(const std::map<Symbol, unsigned int>& index, std::vector<int>& out) const;

    // The arithmetic raises OverflowException rather than wrap around.
    Point add(const Point& other) const;
    Point add(int n) const;
    Point multiply(int n) const;

    // Componentwise partial orders over the union of both points' axes.
    bool operator==(const Point& other) const;
    bool operator!=(const Point& other) const;
    bool operator<(const Point& other) const;
    bool operator<=(const Point& other) const;
    bool operator>(const Point& other) const;
    bool operator>=(const Point& other) const;

private:
    utils::SharedData<Data> data_;
};

std::ostream& operator<<(std::ostream& os, const Point& point);

// The total order of points inside a polytope: lexicographic over the
// stored (axis, value) pairs, so stored zeros make a difference.
struct PointCompare {
    bool operator()(const Point& p, const Point& q) const;
};

} // namespace math

#endif
