#ifndef KORVANTH_SOLVER_SDP_LIBRARIES_CSDP_BACKEND_H
#define KORVANTH_SOLVER_SDP_LIBRARIES_CSDP_BACKEND_H

#include <iosfwd>
#include <memory>
#include <string>

#include "solver/sdp/sdp_solver.h"
#include "utils/non_copyable.h"

namespace solver {
namespace csdp_backend {

// CSDP's return code.
enum class CSDPReturnCode : int {
    FULL_SUCCESS = 0,
    SUCCESS_WITH_PRIMAL_INFEASIBLE = 1,
    SUCCESS_WITH_DUAL_INFEASIBLE = 2,
    PARTIAL_SUCCESS = 3,
    FAILED_WITH_MAXIMUM_ITERATION_REACHED = 4,
    FAILED_WITH_STUCK_AT_PRIMAL_FEASIBILITY = 5,
    FAILED_WITH_STUCK_AT_DUAL_FEASIBILITY = 6,
    FAILED_WITH_LACK_OF_PROGRESS = 7,
    FAILED_WITH_X_Z_O_SINGULAR = 8,
    FAILED_DETECTED_NAN_OR_INF = 9
};

// The code's name; a code outside the table raises utils::InternalError
// "unhandled case".
std::ostream& operator<<(std::ostream& os, CSDPReturnCode code);

// Solved for a (partial) success whose infeasibility measure is below 1e-4,
// unknown for the other successes and stalls, failed for the rest and for
// codes outside the table. CSDP never says infeasible.
SolverResult resultOf(CSDPReturnCode code, double infeasibility);

// The default SDP backend, over CSDP. Reads [CSDP] printlevel and Summary.
class CSDPBackend : public SDPSolver, utils::NonCopyable<CSDPBackend> {
public:
    // Without optimizers or validators (see SDPSolver).
    CSDPBackend();
    CSDPBackend(Optimizers optimizers, Validators validators);
    ~CSDPBackend() override;

    const std::string& getName() const override;

protected:
    SolverResult runLibrary(const sdp::RawSDP& sdp, sdp::RawOutcome& outcome) const override;
    // CSDP's certificate that the LMI's side is infeasible: the dual side
    // in the image form, the primal side in the kernel form. (One of the
    // other side's infeasibility says the objective is unbounded, which a
    // problem with solutions may well be.)
    bool provenInfeasible(const sdp::RawOutcome& outcome, bool kernelForm) const override;
    // A full success to CSDP's tolerances, a partial success to a thousand
    // times them: CSDP reports partial success for an answer that it could
    // not bring within its tolerances but within a factor of 1000 of them.
    double optimumTolerance(const sdp::RawOutcome& outcome) const override;
    // "[ II ] CSDP Result: " and the return code, when CSDP was called.
    void summarise(const SDPSolution& solution, const sdp::RawOutcome* outcome) const override;

private:
    int printlevel_;
    bool summary_;
};

} // namespace csdp_backend
} // namespace solver

#endif
