#include "solver/sdp/libraries/stdout_redirect.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

#include "utils/exception.h"

// The Fortran runtime keeps its own buffer for unit 6, which it writes to
// descriptor 1 only when it is full or at exit: without this flush, MUMPS
// text written during a solve would reach the real standard output later.
// Weak, so that a program without the Fortran runtime needs nothing.
extern "C" void _gfortran_flush_i4(int* unit) __attribute__((weak));

namespace solver {

namespace {

void flushAll()
{
    std::cout.flush();
    std::fflush(nullptr);
    if (_gfortran_flush_i4 != nullptr) {
        _gfortran_flush_i4(nullptr);
    }
}

// How many redirects live, that is whether a library call is under way.
// Read by whichever thread ends the run: a library's worker thread may
// exit or abort while the calling thread waits for it.
std::atomic<int> librariesRunning{0};

// Ends the run when a library call is under way, from any thread; returns
// otherwise. An end from inside a library call is no end of the run that
// the program chose: without this, CSDP's exit on a failed malloc would end
// the run with status 10 and no verdict, SDPA's exit with status 0, and
// SDPA's abort on a failed new (its NewArray) with SIGABRT.
void endIfInsideLibrary() noexcept
{
    if (librariesRunning.load() == 0) {
        return;
    }
    flushAll();
    const char* text = "[ EE ] The SDP library ended the run during a solve, most likely for want of memory"
                       " (its own message, if any, is above)\n";
    const ssize_t written = ::write(2, text, std::strlen(text));
    static_cast<void>(written);
    ::_exit(1);
}

} // namespace

StdoutRedirect::StdoutRedirect()
    : saved_(-1)
{
    // Registered once; a registration that fails leaves the libraries' own
    // exits as they are, which is all that can be done then.
    static const bool guarded = std::atexit(endIfInsideLibrary) == 0;
    static_cast<void>(guarded);
    flushAll();
    saved_ = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0 && errno != EBADF) {
        throw utils::InternalError("could not save standard output");
    }
    int target = ::dup2(2, 1);
    if (target < 0) {
        // Without a standard error, library text goes nowhere.
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        target = null < 0 ? -1 : ::dup2(null, 1);
        if (null >= 0 && null != 1) {
            ::close(null);
        }
    }
    if (target < 0) {
        if (saved_ >= 0) {
            ::close(saved_);
        }
        throw utils::InternalError("could not redirect standard output");
    }
    ++librariesRunning;
}

StdoutRedirect::~StdoutRedirect()
{
    --librariesRunning;
    flushAll();
    if (saved_ >= 0) {
        ::dup2(saved_, 1);
        ::close(saved_);
    } else {
        // Descriptor 1 was closed before: close it again.
        ::close(1);
    }
}

} // namespace solver

extern "C" {

[[noreturn]] void __real_abort();

// The link routes the archives' abort here (and the program's own): SDPA's
// NewArray prints and aborts when new fails, in its worker threads too.
[[noreturn]] void __wrap_abort() noexcept
{
    solver::endIfInsideLibrary();
    __real_abort();
}

} // extern "C"
