#include "utils/side_stack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <new>

#include "utils/exception.h"

#if defined(__SANITIZE_ADDRESS__)
#define KORVANTH_SIDE_STACK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANTH_SIDE_STACK_ASAN 1
#endif
#endif

#ifdef KORVANTH_SIDE_STACK_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace utils {

namespace {

// One call on a side stack. Nothing is thrown across a switch of stacks:
// the unwinder would find no frame of the caller above the side stack's
// first, so the exception ends the call there and is carried back.
struct Call {
    void (*work)(void*);
    void* callable;
    std::exception_ptr error;
    ucontext_t caller;
    ucontext_t callee;
    // AddressSanitizer's record of the caller's stack, for the way back.
    void* fakeStack = nullptr;
    const void* callerBottom = nullptr;
    std::size_t callerSize = 0;
};

// makecontext passes only ints to the function it starts; the call is
// handed over here instead, read before anything else can run.
thread_local Call* starting = nullptr;

void enter()
{
    Call* const call = starting;
#ifdef KORVANTH_SIDE_STACK_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &call->callerBottom, &call->callerSize);
#endif
    try {
        call->work(call->callable);
    } catch (...) {
        call->error = std::current_exception();
    }
#ifdef KORVANTH_SIDE_STACK_ASAN
    // This frame is never left by a return, which would clear its marks
    // for the next call's frames at the same place.
    __asan_handle_no_return();
    // No saved state: this call leaves the stack for good.
    __sanitizer_start_switch_fiber(nullptr, call->callerBottom, call->callerSize);
#endif
    ::setcontext(&call->caller);
}

std::size_t pageSize()
{
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

} // namespace

SideStack::SideStack(std::size_t bytes)
{
    const std::size_t page = pageSize();
    if (bytes > SIZE_MAX - 2 * page) {
        throw std::bad_alloc();
    }
    size_ = (bytes + page - 1) / page * page;
    mapped_ = size_ + page;
    void* const mapping = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) {
        throw std::bad_alloc();
    }
    mapping_ = static_cast<char*>(mapping);
    // Stacks grow downwards, into the lowest page.
    if (::mprotect(mapping_, page, PROT_NONE) != 0) {
        ::munmap(mapping_, mapped_);
        throw std::bad_alloc();
    }
}

SideStack::~SideStack()
{
    ::munmap(mapping_, mapped_);
}

void SideStack::runCall(void (*work)(void*), void* callable)
{
    if (running_) {
        throw InternalError("A side stack runs one call at a time");
    }
    Call call;
    call.work = work;
    call.callable = callable;
    if (::getcontext(&call.callee) != 0) {
        throw InternalError("Could not prepare a call on a side stack");
    }
    call.callee.uc_stack.ss_sp = mapping_ + (mapped_ - size_);
    call.callee.uc_stack.ss_size = size_;
    call.callee.uc_link = &call.caller;
    ::makecontext(&call.callee, enter, 0);
    running_ = true;
    starting = &call;
    // getcontext and setcontext rather than swapcontext, which
    // AddressSanitizer answers with a warning on standard error. The call
    // comes back to the point getcontext saved, a second time.
    volatile bool entered = false;
    if (::getcontext(&call.caller) != 0) {
        running_ = false;
        throw InternalError("Could not switch to a side stack");
    }
    if (!entered) {
        entered = true;
#ifdef KORVANTH_SIDE_STACK_ASAN
        __sanitizer_start_switch_fiber(&call.fakeStack, mapping_ + (mapped_ - size_), size_);
#endif
        ::setcontext(&call.callee);
        // Only a context that cannot be set comes here.
#ifdef KORVANTH_SIDE_STACK_ASAN
        __sanitizer_finish_switch_fiber(call.fakeStack, nullptr, nullptr);
#endif
        running_ = false;
        throw InternalError("Could not switch to a side stack");
    }
#ifdef KORVANTH_SIDE_STACK_ASAN
    __sanitizer_finish_switch_fiber(call.fakeStack, nullptr, nullptr);
#endif
    starting = nullptr;
    running_ = false;
    if (call.error) {
        std::rethrow_exception(call.error);
    }
}

} // namespace utils
