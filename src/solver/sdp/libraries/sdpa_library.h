#ifndef KORVANTH_SOLVER_SDP_LIBRARIES_SDPA_LIBRARY_H
#define KORVANTH_SOLVER_SDP_LIBRARIES_SDPA_LIBRARY_H

#include "solver/sdp/sdp_raw.h"

namespace solver {
namespace sdpa_backend {

// SDPA run on one SDP with the backend's fixed parameters; diagonal blocks
// go in as linear cones. The data must pass sdp::checkInvariants (checked
// here first). Standard output is redirected to standard error during the
// calls. The outcome's code is SDPA's phase, its values are x and its matrix
// is SDPA's dual matrix Y. A thread of SDPA's that the system refuses
// raises CannotRun, or std::bad_alloc when its stack did not fit in memory,
// once SDPA has returned (see ThreadWatch).
sdp::RawOutcome solveRaw(const sdp::RawSDP& sdp);

// The relative gap between the objectives below which SDPA reports an
// optimum (its epsilonStar; its epsilonDash, the relative infeasibility, is
// the same).
extern const double OPTIMUM_TOLERANCE;

// SDPA's phases, as the library numbers them.
enum Phase : int { noINFO, pFEAS, dFEAS, pdFEAS, pdINF, pFEAS_dINF, pINF_dFEAS, pdOPT, pUNBD, dUNBD };

} // namespace sdpa_backend
} // namespace solver

#endif
