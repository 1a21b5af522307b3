#ifndef KORVANTH_SOLVER_SDP_LIBRARIES_STDOUT_REDIRECT_H
#define KORVANTH_SOLVER_SDP_LIBRARIES_STDOUT_REDIRECT_H

#include "utils/non_copyable.h"

namespace solver {

// Sends everything written on file descriptor 1 to standard error while it
// lives, so that the SDP libraries (C stdio, iostreams, and MUMPS through the
// Fortran runtime) never write on the program's standard output. Pending
// output is flushed before the switch and again, from every buffer, before
// descriptor 1 is restored. Throws utils::InternalError when descriptor 1
// cannot be saved or redirected.
//
// While one lives, a library that ends the process with exit() (CSDP does so
// when malloc fails, SDPA on states it cannot go on from, with status 0) or
// abort() (SDPA when new fails, from any of its threads) does not end it
// with the library's status or signal: the run ends with status 1 and a
// line on standard error that says so, after the library's own text.
class StdoutRedirect : utils::NonCopyable<StdoutRedirect> {
public:
    StdoutRedirect();
    ~StdoutRedirect();

private:
    int saved_;
};

} // namespace solver

#endif
