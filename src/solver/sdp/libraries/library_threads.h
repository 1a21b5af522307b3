#ifndef KORVANTH_SOLVER_SDP_LIBRARIES_LIBRARY_THREADS_H
#define KORVANTH_SOLVER_SDP_LIBRARIES_LIBRARY_THREADS_H

#include <string>

#include "utils/non_copyable.h"

namespace solver {

// Watches the threads that a library starts inside one call, SDPA's inside
// its solve. SDPA does not look at what pthread_create returns: it joins a
// thread that the system refused as if it had been made, which may crash,
// and goes on without that thread's share of its Schur complement matrix,
// so that the solve ends without a solution and without a word of the
// cause. The link routes every pthread_create and pthread_join of the
// program's archives through library_threads.cpp, which, while a watch
// lives in the calling thread, runs the routine of a refused thread in
// place and makes its join return at once: the library goes on, safely,
// as with one thread, and the refusal is kept for raiseRefusal, since
// nothing may be thrown through the library. Once one is refused, every
// later thread of the call runs in place too, without asking the system
// again: the call's result is lost anyway. This suits routines that share
// out work without waiting for a sibling and that do not end their thread
// themselves, as SDPA's do: each takes columns from a counter under a lock
// until none is left. A join of a routine run in place gives no result
// back (SDPA asks for none). Threads started outside a watch, or by other
// threads, are left to the system alone.
class ThreadWatch : utils::NonCopyable<ThreadWatch> {
public:
    ThreadWatch();
    ~ThreadWatch();

    // For after the call: when a thread was refused, raises CannotRun
    // naming `what` and the limit of threads, or std::bad_alloc when the
    // stack of a thread did not fit in memory.
    void raiseRefusal(const std::string& what) const;

    // For the wrapper of pthread_create: whether a thread was refused.
    bool refused() const { return refusal_ != 0; }
    // For the wrapper of pthread_create: the system refused a thread with
    // `error`.
    void noteRefusal(int error) noexcept;

private:
    ThreadWatch* outer_;
    int refusal_ = 0;
    bool noRoom_ = false;
};

// For tests alone: while one lives, every thread started under a watch in
// this thread is refused with EAGAIN, without asking the system, as under
// a limit of tasks that leaves room for none.
class RefusingThreads : utils::NonCopyable<RefusingThreads> {
public:
    RefusingThreads();
    ~RefusingThreads();
};

} // namespace solver

#endif
