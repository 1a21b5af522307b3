/*
 * Runs SDPA on a raw problem and turns the phase it ends in into a SolverResult. The phase travels
 * in the outcome's code, which runLibrary translates and optimumTolerance consults again to choose
 * a tolerance.
 */
#include "solver/sdp/libraries/sdpa_backend.h"

#include <utility>

#include "solver/base/diagnostics.h"
#include "solver/sdp/libraries/sdpa_library.h"
#include "solver/base/settings.h"
#include "utils/exception.h"

namespace solver {
namespace sdpa_backend {

SolverResult resultOf(int phase)
{
    switch (phase) {
    case pdFEAS:
    case pdOPT:
        return SolverResult::SOLVED;
    case pdINF:
        return SolverResult::INFEASIBLE;
    // Findings about one side alone, such as pINF_dFEAS, stay unknown here; only pdINF counts as
    // infeasible.
    case noINFO:
    case pFEAS:
    case dFEAS:
    case pFEAS_dINF:
    case pINF_dFEAS:
    case pUNBD:
    case dUNBD:
        return SolverResult::UNKNOWN;
    }
    throw utils::InternalError("got non-standard return code from SDPA");
}

SDPABackend::SDPABackend() : SDPABackend({}, {}) {}

SDPABackend::SDPABackend(Optimizers optimizers, Validators validators)
    : SDPSolver(std::move(optimizers), std::move(validators))
    , summary_(boolSetting("SDPA", "Summary"))
{
}

SDPABackend::~SDPABackend() = default;

const std::string& SDPABackend::getName() const
{
    static const std::string name("SDPA");
    return name;
}

SolverResult SDPABackend::runLibrary(const sdp::RawSDP& sdp, sdp::RawOutcome& outcome) const
{
    // Assigned before the code is translated, so the caller's outcome is filled even when resultOf
    // throws.
    outcome = solveRaw(sdp);
    return resultOf(outcome.code);
}

double SDPABackend::optimumTolerance(const sdp::RawOutcome& outcome) const
{
    // pdFEAS also counts as solved, yet takes the base class's tolerance.
    return outcome.code == pdOPT ? OPTIMUM_TOLERANCE : SDPSolver::optimumTolerance(outcome);
}

void SDPABackend::summarise(const SDPSolution& solution, const sdp::RawOutcome*) const
{
    diagnostics::summary(summary_) << solution;
}

} // namespace sdpa_backend
} // namespace solver
