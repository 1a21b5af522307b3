#ifndef KORVANTH_SOLVER_SOLVER_FACTORY_H
#define KORVANTH_SOLVER_SOLVER_FACTORY_H

#include <list>
#include <memory>

namespace solver {

class EigenvalueSolver;
class LMISolver;
class SDPSolver;
class SOSSolver;
class StabilityProblemSolver;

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

    // By [SolverEngine] SOSSolver: SOS_LMI is a new SOSLMISolver over
    // newLMISolver(); any other value raises SolverException "No such
    // solver".
    static std::shared_ptr<SOSSolver> newSOSSolver();

    // By [SolverEngine] SDPSolver: a new CSDP or SDPA backend; a value
    // outside the table raises SolverException "No such solver".
    static std::shared_ptr<SDPSolver> newSDPSolver();
    // By [SolverEngine] LMISolver: LMI_SDP is newSDPSolver(); any other
    // value raises SolverException "No such solver".
    static std::shared_ptr<LMISolver> newLMISolver();
    // There is no LP level: LP_LMI raises utils::NotYetImplementedException,
    // any other value SolverException "No such solver".
    static void newLPSolver();
    // A new list of one new backend of each kind, CSDP first.
    static std::list<std::shared_ptr<SDPSolver> > sdpSolvers();

    // A new stability problem solver with the configuration of this moment.
    static std::shared_ptr<StabilityProblemSolver> newStabilityProblemSolver();
};

} // namespace solver

#endif
