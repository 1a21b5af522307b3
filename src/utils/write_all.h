#ifndef KORVANTH_UTILS_WRITE_ALL_H
#define KORVANTH_UTILS_WRITE_ALL_H

#include <cstddef>

namespace utils {

// Writes all `size` bytes to the descriptor, going on after short writes
// and interrupted ones; false when a write fails or makes no progress.
// Allocates nothing, so it serves where allocation is no longer possible
// and in a forked child.
bool writeAll(int fd, const char* data, std::size_t size);

} // namespace utils

#endif
