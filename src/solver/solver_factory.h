#ifndef KORVANTH_SOLVER_SOLVER_FACTORY_H
#define KORVANTH_SOLVER_SOLVER_FACTORY_H

#include <list>
#include <memory>

namespace solver {

class EigenvalueSolver;

// Builds the levels of the solver chain from the [SolverEngine] section of
// the configuration; every new... reads its key when called.
class SolverFactory {
public:
    SolverFactory() = delete;

    // By [SolverEngine] EigenvalueBackend; a value outside the table raises
    // SolverException "No such backend.".
    static std::shared_ptr<EigenvalueSolver> newEigenvalueSolver();
    // A copy of the one list of every backend, Eigen first, built on first
    // use.
    static std::list<std::shared_ptr<EigenvalueSolver> > eigenvalueSolvers();
};

} // namespace solver

#endif
