#ifndef KORVANTH_UTILS_SIDE_STACK_H
#define KORVANTH_UTILS_SIDE_STACK_H

#include <cstddef>
#include <type_traits>

#include "utils/non_copyable.h"

namespace utils {

// A call stack of its own for library code whose recursion grows with its
// data, such as a search that calls itself once per element it passes: the
// thread's stack has a size the program does not choose (8 MiB by default)
// and a call that outgrows it ends the process with a fault, while this one
// is mapped at the size the caller reckons the work needs. The page below it
// is never accessible, so that a reckoning that falls short faults at once
// instead of writing over other memory. The pages are mapped as they are
// first touched: a large stack costs address space, not memory, until it is
// used.
class SideStack : NonCopyable<SideStack> {
public:
    // At least `bytes` of stack. Raises std::bad_alloc when the mapping fails:
    // under an address-space limit (ulimit -v) a stack is memory like any
    // other.
    explicit SideStack(std::size_t bytes);
    ~SideStack();

    // The usable bytes, `bytes` rounded up to whole pages.
    std::size_t size() const { return size_; }

    // Calls work() on this stack, in the calling thread, and returns when it
    // returns; whatever it throws is thrown again here, once its call has
    // left the stack. One call at a time: work() must not run this stack
    // again (utils::InternalError).
    template<class Work>
    void run(Work&& work)
    {
        typedef std::remove_reference_t<Work> Callable;
        const Callable* callable = &work;
        runCall([](void* c) { (*static_cast<Callable*>(c))(); }, const_cast<void*>(static_cast<const void*>(callable)));
    }

private:
    void runCall(void (*call)(void*), void* callable);

    // The whole mapping, the inaccessible page first.
    char* mapping_ = nullptr;
    std::size_t mapped_ = 0;
    std::size_t size_ = 0;
    bool running_ = false;
};

} // namespace utils

#endif
