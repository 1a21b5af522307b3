/*
 * Words a refused system request by its errno value, and separately estimates whether the address
 * space can still hold one more thread stack.
 */
#include "solver/base/cannot_run.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "utils/out_of_memory.h"

namespace solver {

namespace {

std::string refusal(const std::string& what, int error, const char* tasks)
{
    const std::string start = "Could not run " + what + ": ";
    const auto limitOf = [&start](const char* limit, const char* option) {
        return start + "the limit on the number of " + limit + " is reached (ulimit " + option +
               ", or the system's limit)";
    };
    // EMFILE is the process's own limit and ENFILE the system-wide one, hence the message's "or
    // the system's limit"; other values keep the system's own text.
    switch (error) {
    case EAGAIN:
        return limitOf(tasks, "-u");
    case EMFILE:
    case ENFILE:
        return limitOf("open files", "-n");
    default:
        return start + std::strerror(error);
    }
}

} // namespace

// Out of line: the frame-skip count assumes exactly one constructor frame.
__attribute__((noinline)) CannotRun::CannotRun(const std::string& what, int error, const char* tasks) noexcept
    : utils::Exception(refusal(what, error, tasks), 1)
{
}

CannotRun::~CannotRun() = default;

bool roomForAThread()
{
    pthread_attr_t defaults;
    if (::pthread_getattr_default_np(&defaults) != 0) {
        // With no default attributes to read, the stack size is unknown, and the answer leans to
        // yes, so that a refusal is not put down to memory without evidence.
        return true;
    }
    std::size_t stack = 0;
    const bool known = ::pthread_attr_getstacksize(&defaults, &stack) == 0;
    ::pthread_attr_destroy(&defaults);
    // With a guard page.
    return !known || utils::addressSpaceHasRoomFor(stack + static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
}

} // namespace solver
