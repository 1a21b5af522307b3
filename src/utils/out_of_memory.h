#ifndef KORVANTH_UTILS_OUT_OF_MEMORY_H
#define KORVANTH_UTILS_OUT_OF_MEMORY_H

namespace utils {

// What a run that ran out of memory says last on standard error. An
// address-space limit (ulimit -v) is the usual cause on shared hosts, so the
// text names memory rather than the allocation that happened to fail.
extern const char* const OUT_OF_MEMORY;

// For allocators that cannot hand a failure back to their caller (GMP's must
// not return and must not throw): writes out what is pending on both
// standard streams, then OUT_OF_MEMORY, and ends the process with status 1,
// the status of every reported error. Allocates nothing.
[[noreturn]] void endOutOfMemory();

} // namespace utils

#endif
