/*
 * Words the outcome, status and satisfiability values for output, and decides when a solution
 * counts as good. A solution built from a result begins unchecked; setStatus later records a
 * verdict, which isGood weighs before the result.
 */
#include "solver/base/solver_solution.h"

#include <ostream>

#include "utils/exception.h"

namespace solver {

std::ostream& operator<<(std::ostream& os, SolverResult result)
{
    switch (result) {
    case SolverResult::NO_RESULT:
        return os << "No result yet.";
    case SolverResult::SOLVED:
        return os << "Problem is solved.";
    case SolverResult::UNKNOWN:
        return os << "Quality of solution is unknown.";
    case SolverResult::INFEASIBLE:
        return os << "Problem is infeasibile.";
    case SolverResult::FAILED:
        return os << "Solving failed.";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast, since every
    // case above returns.
    throw utils::InternalError("unhandled case");
}

std::ostream& operator<<(std::ostream& os, SolutionStatus status)
{
    switch (status) {
    case SolutionStatus::UNCHECKED:
        return os << "unchecked";
    case SolutionStatus::REJECTED:
        return os << "rejected";
    case SolutionStatus::ACCEPTED:
        return os << "accepted";
    }
    throw utils::InternalError("unhandled case");
}

std::ostream& operator<<(std::ostream& os, SATResult result)
{
    switch (result) {
    case SATResult::SAT:
        return os << "The formula is satisfiable.";
    case SATResult::MAYBE_SAT:
        return os << "The formula might be satisfiable.";
    case SATResult::UNSAT:
        return os << "The formula is not satisfiable.";
    }
    throw utils::InternalError("unhandled case");
}

SolverSolution::SolverSolution(SolverResult result) : data_(result) {}

SolverSolution::~SolverSolution() = default;

bool SolverSolution::isGood() const
{
    // A verdict outweighs the result: ACCEPTED is good even with UNKNOWN, and REJECTED is not good
    // even with SOLVED. Only UNCHECKED falls back on the result.
    switch (status()) {
    case SolutionStatus::ACCEPTED:
        return true;
    case SolutionStatus::UNCHECKED:
        return isSolved();
    default:
        return false;
    }
}

void SolverSolution::setStatus(SolutionStatus status)
{
    if (data_->status == status) {
        return;
    }
    // Copies that shared the record until now keep their old status.
    data_.write()->status = status;
}

std::ostream& operator<<(std::ostream& os, const SolverSolution& solution)
{
    // A fresh SOLVED solution prints "Problem is solved. (unchecked)".
    return os << solution.result() << " (" << solution.status() << ")";
}

} // namespace solver
