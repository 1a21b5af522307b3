#ifndef KORVANTH_SOLVER_BASE_CANNOT_RUN_H
#define KORVANTH_SOLVER_BASE_CANNOT_RUN_H

#include <string>

#include "utils/exception.h"

namespace solver {

// A part of the run that could not run because the system refused what it
// needs: a process, a pipe or a thread. Like memory that runs out, this
// ends the run: work that was never done is no finding about the problem,
// and a proof that needed it would turn into no proof for a reason that
// lies in the machine. The message names the limit that was reached.
class CannotRun : public utils::Exception {
public:
    // `what` names the part ("a Z3 check"), `error` is the errno value with
    // which the system refused it, and `tasks` says what EAGAIN ran out of
    // ("processes" or "threads": ulimit -u counts both).
    __attribute__((noinline)) CannotRun(const std::string& what, int error, const char* tasks) noexcept;
    ~CannotRun() override;
};

// Whether a thread could be started now, as far as its stack goes: the C
// library refuses a thread whose stack it cannot map with EAGAIN, the same
// error as a thread beyond the limit of tasks, so a refusal is for want of
// memory only where this says no.
bool roomForAThread();

} // namespace solver

#endif
