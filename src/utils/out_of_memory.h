#ifndef KORVANTH_UTILS_OUT_OF_MEMORY_H
#define KORVANTH_UTILS_OUT_OF_MEMORY_H

#include <cstddef>
#include <new>

namespace utils {

// What a run that ran out of memory says last on standard error. An
// address-space limit (ulimit -v) is the usual cause on shared hosts, so the
// text names memory rather than the allocation that happened to fail.
extern const char* const OUT_OF_MEMORY;

// The exit status of a process forked to do part of the run's work that ran
// out of memory (see leaveOutOfMemoryToParent). Distinct from the run's own
// statuses and from a worker's normal end, 0.
extern const int WORKER_OUT_OF_MEMORY_STATUS;

// Memory that ran out in a worker process (see leaveOutOfMemoryToParent),
// as its parent raises it. A std::bad_alloc, so that it ends the run
// wherever memory that runs out does; its what() is the message the run
// ends with in place of OUT_OF_MEMORY, naming the worker, since a limit
// that the run itself fits in but the worker's work does not calls for
// another remedy. `message` must outlive the exception (a literal).
class WorkerOutOfMemory : public std::bad_alloc {
public:
    explicit WorkerOutOfMemory(const char* message) noexcept : message_(message) {}
    const char* what() const noexcept override { return message_; }

private:
    const char* message_;
};

// For allocators that cannot hand a failure back to their caller (GMP's must
// not return and must not throw): writes out what is pending on both
// standard streams, then OUT_OF_MEMORY, and ends the process with status 1,
// the status of every reported error. Allocates nothing.
// In a worker process (see leaveOutOfMemoryToParent) it writes nothing and
// ends the process with WORKER_OUT_OF_MEMORY_STATUS.
[[noreturn]] void endOutOfMemory();

// For a process forked to do part of the run's work, which reports to its
// parent: from now on endOutOfMemory, and every allocation by `new` that
// fails, end it at once with WORKER_OUT_OF_MEMORY_STATUS and write nothing.
// A std::bad_alloc could be caught inside a library and come out as some
// other failure; the status cannot, and the parent, which knows that memory
// ran out, says so once for the whole run. The buffers of the standard
// streams are copies of the parent's and are not written either.
void leaveOutOfMemoryToParent();

// Whether a mapping of `bytes` fits in the process's address space now:
// made and given back at once, so it costs nothing but the two calls. Under
// an address-space limit (ulimit -v) this tells whether a library that maps
// that much itself, and cannot say that it failed, will get it.
bool addressSpaceHasRoomFor(std::size_t bytes);

} // namespace utils

#endif
