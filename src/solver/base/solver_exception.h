#ifndef KORVANTH_SOLVER_BASE_SOLVER_EXCEPTION_H
#define KORVANTH_SOLVER_BASE_SOLVER_EXCEPTION_H

#include <string>

#include "utils/exception.h"

namespace solver {

// A failure inside the solver chain.
class SolverException : public utils::Exception {
public:
    __attribute__((noinline)) explicit SolverException(const std::string& message) noexcept;
    ~SolverException() override;
};

} // namespace solver

#endif
