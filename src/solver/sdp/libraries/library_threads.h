#ifndef KORVANTH_SOLVER_SDP_LIBRARIES_LIBRARY_THREADS_H
#define KORVANTH_SOLVER_SDP_LIBRARIES_LIBRARY_THREADS_H

#include <climits>
#include <string>
#include <vector>

#include "utils/non_copyable.h"

namespace solver {

// Watches the threads that a library starts inside one call, SDPA's inside
// its solve. SDPA does not look at what pthread_create returns: it joins a
// thread that the system refused as if it had been made, which may crash,
// and goes on without that thread's share of its Schur complement matrix,
// so that the solve ends without a solution and without a word of the
// cause. The link routes every pthread_create and pthread_join of the
// program's archives through library_threads.cpp. While a watch lives in
// the calling thread, a thread of one of the routines it was given that
// the system refuses for the limit of tasks is asked for again for a
// moment: a thread that has just ended may still count against that limit.
// If it stays refused, the routine runs in place and its join returns at
// once: the library goes on, safely, as with one thread, and the refusal
// is kept for raiseRefusal, since nothing may be thrown through the
// library. Once one is refused, every later thread of those routines in
// the call runs in place too, without asking the system again: the call's
// result is lost anyway. This suits routines that share out work without
// waiting for a sibling and that do not end their thread themselves, as
// SDPA's do: each takes columns from a counter under a lock until none is
// left. A join of a routine run in place gives no result back (SDPA asks
// for none). The threads of any other routine (OpenBLAS's, SCOTCH's, the
// Fortran runtime's, which may wait for work and would then wait forever
// in place) get the system's answer as it is, and so do threads started
// outside a watch, or by other threads.
class ThreadWatch : utils::NonCopyable<ThreadWatch> {
public:
    // A thread's routine, as pthread_create takes it.
    using Routine = void* (*)(void*);

    explicit ThreadWatch(std::vector<Routine> runInPlace);
    ~ThreadWatch();

    // For after the call: when a thread was refused, raises CannotRun
    // naming `what` and the limit of threads, or std::bad_alloc when the
    // stack of a thread did not fit in memory.
    void raiseRefusal(const std::string& what) const;

    // For the wrapper of pthread_create: whether `routine` may run in
    // place of a thread that was refused.
    bool mayRunInPlace(Routine routine) const;
    // For the wrapper of pthread_create: whether a thread was refused.
    bool refused() const { return refusal_ != 0; }
    // For the wrapper of pthread_create: the system refused a thread with
    // `error`.
    void noteRefusal(int error) noexcept;

private:
    ThreadWatch* outer_;
    std::vector<Routine> runInPlace_;
    int refusal_ = 0;
    bool noRoom_ = false;
};

// For tests alone: while one lives, the first `attempts` threads asked for
// under a watch in this thread (every one, by default) are refused with
// EAGAIN, without asking the system, as under a limit of tasks that leaves
// room for none; later ones are asked of the system.
class RefusingThreads : utils::NonCopyable<RefusingThreads> {
public:
    explicit RefusingThreads(unsigned attempts = UINT_MAX);
    ~RefusingThreads();

    // How many threads were asked for under a watch in this thread while
    // it lived, refused or not.
    unsigned attempts() const { return attempts_; }

    // For the wrapper of pthread_create: counts an attempt and says whether
    // it is refused.
    bool refuses();

private:
    unsigned refusalsLeft_;
    unsigned attempts_ = 0;
};

} // namespace solver

#endif
