#ifndef KORVANTH_SOLVER_SDP_LIBRARIES_CSDP_LIBRARY_H
#define KORVANTH_SOLVER_SDP_LIBRARIES_CSDP_LIBRARY_H

#include "solver/sdp/sdp_raw.h"

namespace solver {
namespace csdp_backend {

// CSDP's interior-point solver run on one SDP with CSDP's default
// parameters and the given print level; nothing is read from the working
// directory. The data must pass sdp::checkInvariants (checked here first).
// Standard output is redirected to standard error during the call. The
// outcome's code is CSDP's return code, its values are the dual vector y and
// its matrix is X.
sdp::RawOutcome solveRaw(const sdp::RawSDP& sdp, int printlevel);

// The relative gap between the objectives (against 1 plus their sizes) and
// the relative infeasibilities below which CSDP reports full success.
extern const double OPTIMUM_TOLERANCE;
// The same for a partial success: within a factor of 1000 of them.
extern const double PARTIAL_TOLERANCE;

// For tests alone: while one lives, every Cholesky factorisation CSDP asks
// for in this thread fails once the first `successes` have been made, as
// they do where the iterates have grown out of range.
class FailingFactorisations {
public:
    explicit FailingFactorisations(int successes);
    ~FailingFactorisations();
    FailingFactorisations(const FailingFactorisations&) = delete;
    FailingFactorisations& operator=(const FailingFactorisations&) = delete;
};

} // namespace csdp_backend
} // namespace solver

#endif
