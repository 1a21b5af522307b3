#ifndef KORVANTH_SOLVER_SDP_LIBRARIES_SDPA_BACKEND_H
#define KORVANTH_SOLVER_SDP_LIBRARIES_SDPA_BACKEND_H

#include <memory>
#include <string>

#include "solver/sdp/sdp_solver.h"
#include "utils/non_copyable.h"

namespace solver {
namespace sdpa_backend {

// Solved for SDPA's phases pdFEAS (3) and pdOPT (7), infeasible for pdINF
// (4), unknown for the other phases up to 9; a phase above 9 raises
// utils::InternalError "got non-standard return code from SDPA".
SolverResult resultOf(int phase);

// The second SDP backend, over SDPA. Reads [SDPA] Summary.
class SDPABackend : public SDPSolver, utils::NonCopyable<SDPABackend> {
public:
    // Without optimizers or validators (see SDPSolver).
    SDPABackend();
    SDPABackend(Optimizers optimizers, Validators validators);
    ~SDPABackend() override;

    const std::string& getName() const override;

protected:
    SolverResult runLibrary(const sdp::RawSDP& sdp, sdp::RawOutcome& outcome) const override;
    // pdOPT only: pdFEAS is a feasible pair whose gap SDPA did not close.
    double optimumTolerance(const sdp::RawOutcome& outcome) const override;
    // The solution on standard error.
    void summarise(const SDPSolution& solution, const sdp::RawOutcome* outcome) const override;

private:
    bool summary_;
};

} // namespace sdpa_backend
} // namespace solver

#endif
