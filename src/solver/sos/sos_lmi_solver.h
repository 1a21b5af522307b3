#ifndef KORVANTH_SOLVER_SOS_SOS_LMI_SOLVER_H
#define KORVANTH_SOLVER_SOS_SOS_LMI_SOLVER_H

#include <memory>

#include "optimization/constraint_system.h"
#include "optimization/lmi_problem.h"
#include "solver/lmi/lmi_solution.h"
#include "solver/lmi/lmi_solver.h"
#include "solver/sos/exact_proof.h"
#include "solver/sos/sos_solution.h"
#include "solver/sos/sos_solver.h"

namespace solver {

// The SOS solver over an LMI solver: each solving step translates the
// constraint system into an LMI problem with a fresh translator, solves it,
// turns the answer into exact values with the exact proof and maps them
// back, with a certificate for each constraint they prove.
class SOSLMISolver : public SOSSolver {
public:
    // Reads the SOS solver's configuration, then keeps the LMI solver and
    // the exact proof; a null one raises utils::NullPointerException.
    SOSLMISolver(const std::shared_ptr<LMISolver>& lmiSolver, Validators validators,
                 std::shared_ptr<const ExactProof> proof);
    ~SOSLMISolver() override;

    // A system without constraints, or one whose LMI problem has no
    // parameter left to solve for, never reaches the LMI solver: its answer
    // is "Quality of solution is unknown." without values, and the
    // validators judge it.
    std::shared_ptr<SOSSolution> runSolver(const optimization::ConstraintSystem<>& system) const override;

    // The stored solver's solve loop, on the problem scaled by `scaling`
    // (see LMIScaling, made for this problem) and the answer mapped back.
    std::shared_ptr<LMISolution> solve_lmi(const optimization::LMIProblem& problem, const LMIScaling& scaling,
                                           LMISolver::SignRule signRule = LMISolver::SignRule::OFF) const;

private:
    std::shared_ptr<LMISolver> lmiSolver_;
    std::shared_ptr<const ExactProof> proof_;
};

} // namespace solver

#endif
