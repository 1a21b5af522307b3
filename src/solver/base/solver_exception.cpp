#include "solver/base/solver_exception.h"

namespace solver {

// Out of line: the frame-skip count assumes exactly one constructor frame.
__attribute__((noinline)) SolverException::SolverException(const std::string& message) noexcept
    : utils::Exception(message, 1)
{
}

SolverException::~SolverException() = default;

} // namespace solver
