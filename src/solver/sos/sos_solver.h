#ifndef KORVANTH_SOLVER_SOS_SOS_SOLVER_H
#define KORVANTH_SOLVER_SOS_SOS_SOLVER_H

#include <memory>
#include <vector>

#include "optimization/constraint_system.h"
#include "solver/sos/sos_optimizer.h"
#include "solver/sos/sos_solution.h"
#include "solver/sos/sos_validator.h"

namespace solver {

// The sums-of-squares level: solves a polynomial constraint system with the
// engine of a subclass (runSolver), validates the answer and, when
// configured, deduces constraints from the findings and solves again.
class SOSSolver {
public:
    typedef std::vector<std::shared_ptr<SOSValidator>> Validators;

    // Reads [SOSSolver]. The validators are chosen by whoever assembles the
    // chain; without any, an answer keeps the status its engine gave it.
    explicit SOSSolver(Validators validators);
    virtual ~SOSSolver() = 0;

    // Solves a copy of the system; the caller's system stays as it is.
    std::shared_ptr<SOSSolution> solve(const optimization::ConstraintSystem<>& system) const;

    // Runs the validators in order, each seeing the findings of those
    // before it (so that a rejected answer costs no further SMT checks);
    // the findings replace the contents of `out`.
    void checkSolution(const optimization::ConstraintSystem<>& system, SOSSolution& solution,
                       std::vector<std::shared_ptr<SOSCounterExample>>& out) const;

    // Offers the optimizers a chance to change the working system.
    bool refineProblem(optimization::ConstraintSystem<>& system, SOSSolution& solution) const;

    // One solving step of the engine; must return a solution.
    virtual std::shared_ptr<SOSSolution> runSolver(const optimization::ConstraintSystem<>& system) const = 0;

private:
    std::vector<std::shared_ptr<SOSOptimizer>> optimizers_;
    Validators validators_;
    bool refine_;
    bool deduce_;
    bool useFirstGood_;
    bool summary_;
};

} // namespace solver

#endif
