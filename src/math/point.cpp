/*
 * Stores, shifts, scales, compares and prints integer points whose coordinates are keyed by
 * symbol. The coordinates sit in one ordered map inside a shared record, which is changed through
 * write(). Arithmetic builds a new point and passes its sums and products through overflow checks.
 * The comparison operators walk two maps in step and fill absent axes with 0, while PointCompare
 * looks at the maps as stored, so two points can be equal by == and still be ordered apart.
 */
#include "math/point.h"

#include <ostream>

#include "math/math_exception.h"

namespace math {

namespace {

int checkedAdd(int a, int b)
{
    int result;
    // The builtin returns true when the exact sum does not fit an int, which avoids the undefined
    // behaviour of a plain signed overflow.
    if (__builtin_add_overflow(a, b, &result)) {
        throw OverflowException();
    }
    return result;
}

int checkedMultiply(int a, int b)
{
    int result;
    if (__builtin_mul_overflow(a, b, &result)) {
        throw OverflowException();
    }
    return result;
}

// Walks the union of the axes of two coordinate maps in axis order and asks
// `test` of every pair of values (absent axes read as 0); stops at the first
// pair the test rejects.
template<class Test>
bool allPairs(const std::map<Symbol, int>& a, const std::map<Symbol, int>& b, Test test)
{
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() || j != b.end()) {
        int x = 0;
        int y = 0;
        // The smaller axis is consumed alone, and equal axes are consumed together. For {x:1, y:2}
        // against {y:5} the test sees (1,0), then (2,5). The end checks come first so that no end
        // iterator is dereferenced.
        if (j == b.end() || (i != a.end() && i->first < j->first)) {
            x = i->second;
            ++i;
        } else if (i == a.end() || j->first < i->first) {
            y = j->second;
            ++j;
        } else {
            x = i->second;
            y = j->second;
            ++i;
            ++j;
        }
        if (!test(x, y)) {
            return false;
        }
    }
    return true;
}

bool noAxes(const std::map<Symbol, int>& a, const std::map<Symbol, int>& b)
{
    return a.empty() && b.empty();
}

} // namespace

Point::Point() = default;

// Stores an explicit 0 for each axis, so add(int) later moves these axes, which it would not do
// for absent ones.
Point::Point(const std::set<Symbol>& axes)
{
    for (const Symbol& axis : axes) {
        data_.write()->coordinates.emplace(axis, 0);
    }
}

void Point::setPostion(const Symbol& axis, int value)
{
    data_.write()->coordinates[axis] = value;
}

int Point::position(const Symbol& axis) const
{
    auto found = data_->coordinates.find(axis);
    return found == data_->coordinates.end() ? 0 : found->second;
}

void Point::axes(std::set<Symbol>& out) const
{
    for (const auto& entry : data_->coordinates) {
        out.insert(entry.first);
    }
}

bool Point::toVector(const std::map<Symbol, unsigned int>& index, std::vector<int>& out) const
{
    // Filled aside and swapped in at the end, so a failure halfway leaves the caller's vector
    // untouched. With index {x:0, y:1}, the point {x:3} gives [3, 0].
    std::vector<int> result(index.size(), 0);
    for (const auto& entry : data_->coordinates) {
        auto found = index.find(entry.first);
        // Also rejects an index past the end, so the indices have to lie in 0 to index.size() - 1.
        if (found == index.end() || found->second >= result.size()) {
            return false;
        }
        result[found->second] = entry.second;
    }
    out.swap(result);
    return true;
}

Point Point::add(const Point& other) const
{
    Point result(*this);
    if (other.data_->coordinates.empty()) {
        return result;
    }
    for (const auto& entry : other.data_->coordinates) {
        // operator[] creates a missing axis with 0, so the sum starts from the right value. Axes
        // that cancel stay stored: {x:2} plus {x:-2} gives {x:0}.
        int& value = result.data_.write()->coordinates[entry.first];
        value = checkedAdd(value, entry.second);
    }
    return result;
}

Point Point::add(int n) const
{
    Point result(*this);
    // Shifts stored axes only: {x:1} plus 2 gives {x:3}, and every other axis still reads as 0.
    for (auto& entry : result.data_.write()->coordinates) {
        entry.second = checkedAdd(entry.second, n);
    }
    return result;
}

Point Point::multiply(int n) const
{
    Point result(*this);
    for (auto& entry : result.data_.write()->coordinates) {
        if (entry.second != 0) {
            entry.second = checkedMultiply(entry.second, n);
        }
    }
    return result;
}

bool Point::operator==(const Point& other) const
{
    return data_.sameRecord(other.data_)
        || allPairs(positions(), other.positions(), [](int x, int y) { return x == y; });
}

bool Point::operator!=(const Point& other) const
{
    return !(*this == other);
}

bool Point::operator<(const Point& other) const
{
    // Without the noAxes guard, two points with no stored axes would count as less than each
    // other, since allPairs is true when there is nothing to test. Every axis must be strictly
    // smaller: {x:1, y:4} is not less than {x:2, y:4}.
    return !noAxes(positions(), other.positions())
        && allPairs(positions(), other.positions(), [](int x, int y) { return x < y; });
}

bool Point::operator<=(const Point& other) const
{
    // No guard is needed here, since two empty points are equal. {x:1} and {y:1} are neither <=
    // nor >= each other, so this is no order to sort by.
    return allPairs(positions(), other.positions(), [](int x, int y) { return x <= y; });
}

bool Point::operator>(const Point& other) const
{
    return !noAxes(positions(), other.positions())
        && allPairs(positions(), other.positions(), [](int x, int y) { return x > y; });
}

bool Point::operator>=(const Point& other) const
{
    return allPairs(positions(), other.positions(), [](int x, int y) { return x >= y; });
}

std::ostream& operator<<(std::ostream& os, const Point& point)
{
    os << "(";
    bool first = true;
    for (const auto& entry : point.positions()) {
        if (!first) {
            os << ",";
        }
        first = false;
        os << entry.first << "=" << entry.second;
    }
    return os << ")";
}

bool PointCompare::operator()(const Point& p, const Point& q) const
{
    // std::map's lexicographic order over (axis, value) pairs: axis first,
    // then value, and a prefix before its extensions.
    return p.positions() < q.positions();
}

} // namespace math
