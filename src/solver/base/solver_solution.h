#ifndef KORVANTH_SOLVER_BASE_SOLVER_SOLUTION_H
#define KORVANTH_SOLVER_BASE_SOLVER_SOLUTION_H

#include <iosfwd>

#include "utils/shared_data.h"

namespace solver {

// The outcome of one solver run.
enum class SolverResult : int {
    NO_RESULT = 0,
    SOLVED = 1,
    UNKNOWN = 2,
    INFEASIBLE = 3,
    FAILED = 4
};

// What validation made of a result.
enum class SolutionStatus : int {
    UNCHECKED = 0,
    REJECTED = 1,
    ACCEPTED = 2
};

// What a validator found for one constraint.
enum class SATResult : int {
    SAT = 0,
    MAYBE_SAT = 1,
    UNSAT = 2
};

// Each writes its fixed text; a value outside the table raises
// utils::InternalError "unhandled case".
std::ostream& operator<<(std::ostream& os, SolverResult result);
std::ostream& operator<<(std::ostream& os, SolutionStatus status);
std::ostream& operator<<(std::ostream& os, SATResult result);

// Base of the result of every solver level: the outcome and the status that
// the level's validators gave it, in one record that copies share until one
// of them changes it.
class SolverSolution {
public:
    struct Data {
        explicit Data(SolverResult result) : result(result), status(SolutionStatus::UNCHECKED) {}

        SolverResult result;
        SolutionStatus status;
    };

    explicit SolverSolution(SolverResult result);
    SolverSolution(const SolverSolution& other) = default;
    SolverSolution& operator=(const SolverSolution& other) = default;
    virtual ~SolverSolution() = 0;

    SolverResult result() const { return data_->result; }
    SolutionStatus status() const { return data_->status; }

    bool isSolved() const { return result() == SolverResult::SOLVED; }
    bool isUnknown() const { return result() == SolverResult::UNKNOWN; }
    bool isInfeasible() const { return result() == SolverResult::INFEASIBLE; }
    bool isFailed() const { return result() == SolverResult::FAILED; }

    void setValid() { setStatus(SolutionStatus::ACCEPTED); }
    void setInvalid() { setStatus(SolutionStatus::REJECTED); }

    // Accepted, or unchecked and solved; a rejected result is never good.
    bool isGood() const;
    // Not accepted; an unchecked solved result is both good and bad.
    bool isBad() const { return status() != SolutionStatus::ACCEPTED; }

    // Shares the other's result and status.
    void update(const SolverSolution& other) { data_ = other.data_; }

private:
    // Writes only on a change, so that a shared record is not copied for
    // nothing.
    void setStatus(SolutionStatus status);

    utils::SharedData<Data> data_;
};

// The result text, " (", the status text and ")".
std::ostream& operator<<(std::ostream& os, const SolverSolution& solution);

} // namespace solver

#endif
