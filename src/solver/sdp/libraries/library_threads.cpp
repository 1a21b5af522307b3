#include "solver/sdp/libraries/library_threads.h"

#include <pthread.h>

#include <cerrno>
#include <new>
#include <type_traits>

#include "solver/base/cannot_run.h"

namespace solver {

namespace {

// The innermost watch of this thread.
thread_local ThreadWatch* currentWatch = nullptr;
thread_local bool refusingThreads = false;

// The handle of every routine run in place: the address of an object of
// ours, which no thread's handle can be.
const char ranInPlace = 0;

static_assert(std::is_integral<pthread_t>::value && sizeof(pthread_t) >= sizeof(const char*),
              "a thread's handle holds an address");

pthread_t inPlaceHandle()
{
    return reinterpret_cast<pthread_t>(&ranInPlace);
}

} // namespace

ThreadWatch::ThreadWatch() : outer_(currentWatch)
{
    currentWatch = this;
}

ThreadWatch::~ThreadWatch()
{
    currentWatch = outer_;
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

RefusingThreads::RefusingThreads()
{
    refusingThreads = true;
}

RefusingThreads::~RefusingThreads()
{
    refusingThreads = false;
}

} // namespace solver

extern "C" {

int __real_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                          void* argument);
int __real_pthread_join(pthread_t thread, void** result);

// A routine run in place that throws ends the process, as it would in a
// thread of its own.
int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                          void* argument) noexcept
{
    solver::ThreadWatch* const watch = solver::currentWatch;
    if (watch == nullptr) {
        return __real_pthread_create(thread, attributes, routine, argument);
    }
    if (!watch->refused()) {
        const int error =
            solver::refusingThreads ? EAGAIN : __real_pthread_create(thread, attributes, routine, argument);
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
