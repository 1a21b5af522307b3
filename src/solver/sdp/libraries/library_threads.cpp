#include "solver/sdp/libraries/library_threads.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <new>
#include <thread>
#include <type_traits>
#include <utility>

#include "solver/base/cannot_run.h"

extern "C" {

int __real_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                          void* argument);
int __real_pthread_join(pthread_t thread, void** result);

} // extern "C"

namespace solver {

namespace {

// The innermost watch of this thread.
thread_local ThreadWatch* currentWatch = nullptr;
thread_local RefusingThreads* refusingThreads = nullptr;

// The handle of every routine run in place: the address of an object of
// ours, which no thread's handle can be.
const char ranInPlace = 0;

static_assert(std::is_integral<pthread_t>::value && sizeof(pthread_t) >= sizeof(const char*),
              "a thread's handle holds an address");

pthread_t inPlaceHandle()
{
    return reinterpret_cast<pthread_t>(&ranInPlace);
}

// How long a refused thread is asked for again. The kernel counts a thread
// against the limit of tasks until the thread has gone all the way through
// its exit, which ends after pthread_join has already returned for it: on
// a busy machine the exiting thread may wait a time slice or more for a
// processor before it is gone, and SDPA asks for its next thread some
// 60 microseconds after the join. The pauses start well below a time slice
// and double, so that a quick release costs little; their total of 0.2 s
// spans many slices, and is what a refusal that lasts costs a solve, once,
// since later threads of the call are not asked for.
const std::chrono::microseconds FIRST_PAUSE(100);
const std::chrono::microseconds PAUSES_IN_ALL(200000);

// The system's answer, unless a test refuses the thread.
int startThread(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*), void* argument)
{
    if (refusingThreads != nullptr && refusingThreads->refuses()) {
        return EAGAIN;
    }
    return __real_pthread_create(thread, attributes, routine, argument);
}

// A thread that the system refuses for the limit of tasks is asked for
// again after growing pauses, unless it is memory for its stack that is
// missing, which waiting does not bring back.
int startThreadPatiently(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                         void* argument)
{
    int error = startThread(thread, attributes, routine, argument);
    std::chrono::microseconds paused(0);
    std::chrono::microseconds pause = FIRST_PAUSE;
    while (error == EAGAIN && paused < PAUSES_IN_ALL && roomForAThread()) {
        pause = std::min(pause, PAUSES_IN_ALL - paused);
        std::this_thread::sleep_for(pause);
        paused += pause;
        pause *= 2;
        error = startThread(thread, attributes, routine, argument);
    }
    return error;
}

} // namespace

ThreadWatch::ThreadWatch(std::vector<Routine> runInPlace) : outer_(currentWatch), runInPlace_(std::move(runInPlace))
{
    currentWatch = this;
}

ThreadWatch::~ThreadWatch()
{
    currentWatch = outer_;
}

bool ThreadWatch::mayRunInPlace(Routine routine) const
{
    return std::find(runInPlace_.begin(), runInPlace_.end(), routine) != runInPlace_.end();
}

void ThreadWatch::noteRefusal(int error) noexcept
{
    refusal_ = error;
    // Classified now: memory may be given back by the time the call ends.
    noRoom_ = error == EAGAIN && !roomForAThread();
}

void ThreadWatch::raiseRefusal(const std::string& what) const
{
    if (refusal_ == 0) {
        return;
    }
    if (noRoom_) {
        throw std::bad_alloc();
    }
    throw CannotRun(what, refusal_, "threads");
}

RefusingThreads::RefusingThreads(unsigned attempts) : refusalsLeft_(attempts)
{
    refusingThreads = this;
}

RefusingThreads::~RefusingThreads()
{
    refusingThreads = nullptr;
}

bool RefusingThreads::refuses()
{
    ++attempts_;
    if (refusalsLeft_ == 0) {
        return false;
    }
    --refusalsLeft_;
    return true;
}

} // namespace solver

extern "C" {

// A routine run in place that throws ends the process, as it would in a
// thread of its own.
int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                          void* argument) noexcept
{
    solver::ThreadWatch* const watch = solver::currentWatch;
    if (watch == nullptr) {
        return __real_pthread_create(thread, attributes, routine, argument);
    }
    if (!watch->mayRunInPlace(routine)) {
        return solver::startThread(thread, attributes, routine, argument);
    }
    if (!watch->refused()) {
        const int error = solver::startThreadPatiently(thread, attributes, routine, argument);
        if (error == 0) {
            return 0;
        }
        watch->noteRefusal(error);
    }
    *thread = solver::inPlaceHandle();
    routine(argument);
    return 0;
}

int __wrap_pthread_join(pthread_t thread, void** result) noexcept
{
    if (thread == solver::inPlaceHandle()) {
        if (result != nullptr) {
            *result = nullptr;
        }
        return 0;
    }
    return __real_pthread_join(thread, result);
}

} // extern "C"
