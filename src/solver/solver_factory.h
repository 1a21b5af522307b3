#ifndef KORVANTH_SOLVER_SOLVER_FACTORY_H
#define KORVANTH_SOLVER_SOLVER_FACTORY_H

#include <list>
#include <memory>
#include <vector>

namespace solver {

class EigenvalueSolver;
class ExactProof;
class LMIOptimizer;
class LMISolver;
class LMIValidator;
class SDPSolver;
class SOSSolver;
class SOSValidator;
class StabilityProblemSolver;

// Assembles the solver chain from the configuration: the one place that
// knows every level, so that each level is handed its validators,
// optimizers and checks instead of building them. Every new... builds
// afresh and reads its keys when called, in the order the levels read
// them: the checks a level receives are built before the level itself.
class SolverFactory {
public:
    SolverFactory() = delete;

    // A new stability problem solver with the configuration of this moment;
    // it builds a new SOS level (newSOSSolver) for every solve.
    static std::shared_ptr<StabilityProblemSolver> newStabilityProblemSolver();

    // By [SolverEngine] SOSSolver: SOS_LMI is a new SOSLMISolver over
    // newLMISolver(), with sosValidators() and newExactProof(); any other
    // value raises SolverException "No such solver".
    static std::shared_ptr<SOSSolver> newSOSSolver();
    // By [SOSSolver] ValidateSolution: none, or the parameter signs and the
    // exact check, with Z3 behind it by EnableZ3Validator.
    static std::vector<std::shared_ptr<SOSValidator> > sosValidators();
    // The exact rounding, with the eigenvalues of newEigenvalueSolver().
    static std::shared_ptr<const ExactProof> newExactProof();

    // By [SolverEngine] LMISolver: LMI_SDP is newSDPSolver(); any other
    // value raises SolverException "No such solver".
    static std::shared_ptr<LMISolver> newLMISolver();
    // By [SolverEngine] SDPSolver: a new CSDP or SDPA backend with
    // lmiOptimizers() and lmiValidators(); a value outside the table raises
    // SolverException "No such solver".
    static std::shared_ptr<SDPSolver> newSDPSolver();
    // A new list of one new backend of each kind, CSDP first, each with its
    // own optimizers and validators.
    static std::list<std::shared_ptr<SDPSolver> > sdpSolvers();
    // By [LMISolver] OptimizeProblem: none, or the zero detector and the
    // dimension reducer, each by its own key.
    static std::vector<std::shared_ptr<LMIOptimizer> > lmiOptimizers();
    // By [LMISolver] ValidateSolution: none, or the parameter and the
    // eigenvalue validators, each by its own key.
    static std::vector<std::shared_ptr<LMIValidator> > lmiValidators();
    // There is no LP level: LP_LMI raises utils::NotYetImplementedException,
    // any other value SolverException "No such solver".
    static void newLPSolver();

    // By [SolverEngine] EigenvalueBackend; a value outside the table raises
    // SolverException "No such backend.".
    static std::shared_ptr<EigenvalueSolver> newEigenvalueSolver();
    // A copy of the one list of every backend, Eigen first, built on first
    // use.
    static std::list<std::shared_ptr<EigenvalueSolver> > eigenvalueSolvers();
};

} // namespace solver

#endif
