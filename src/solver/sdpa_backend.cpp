/*
 * Runs semidefinite programs through SDPA and maps its final phase to a SolverResult. runSDPSolver
 * passes solveWith a callback that calls solveRaw, stores the raw outcome through the reference
 * and returns the mapped phase. The summary setting is read once, at construction.
 */
#include "solver/sdpa_backend.h"

#include <iostream>

#include "solver/sdpa_library.h"
#include "solver/settings.h"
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
    case noINFO:
    case pFEAS:
    case dFEAS:
    case pFEAS_dINF:
    case pINF_dFEAS:
    case pUNBD:
    case dUNBD:
        return SolverResult::UNKNOWN;
    }
    // The switch has no default, so a phase outside the listed ones ends here instead of passing
    // as UNKNOWN.
    throw utils::InternalError("got non-standard return code from SDPA");
}

SDPABackend::SDPABackend()
    : summary_(boolSetting("SDPA", "Summary"))
{
}

SDPABackend::~SDPABackend() = default;

const std::string& SDPABackend::getName() const
{
    static const std::string name("SDPA");
    return name;
}

std::shared_ptr<SDPSolution> SDPABackend::runSDPSolver(const optimization::SDPAData& data) const
{
    const std::shared_ptr<SDPSolution> solution =
        solveWith(data, [](const sdp::RawSDP& sdp, sdp::RawOutcome& outcome) {
            outcome = solveRaw(sdp);
            return resultOf(outcome.code);
        });
    if (summary_) {
        std::cerr << *solution << std::endl;
    }
    return solution;
}

} // namespace sdpa_backend
} // namespace solver
