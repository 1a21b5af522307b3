#ifndef KORVANTH_UTILS_POSITION_H
#define KORVANTH_UTILS_POSITION_H

#include <cstdint>
#include <utility>

namespace utils {

// A (row, column) pair of matrix indices, ordered row by row and each row by
// column.
class Position {
public:
    Position(std::uint64_t row, std::uint64_t column) : pair_(row, column) {}

    const std::uint64_t& row() const { return pair_.first; }
    const std::uint64_t& column() const { return pair_.second; }

    bool operator<(const Position& other) const { return pair_ < other.pair_; }

private:
    std::pair<std::uint64_t, std::uint64_t> pair_;
};

} // namespace utils

#endif
