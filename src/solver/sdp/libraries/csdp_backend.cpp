/*
 * Runs the CSDP library as an SDP backend and translates its return code for the solver chain.
 * runLibrary stores the raw outcome and derives the general result from it; provenInfeasible,
 * optimumTolerance and summarise later read the code from such an outcome again. That code is a
 * plain number cast to CSDPReturnCode, so it may match no enumerator.
 */
#include "solver/sdp/libraries/csdp_backend.h"

#include <ostream>
#include <utility>

#include "solver/base/diagnostics.h"
#include "solver/sdp/libraries/csdp_library.h"
#include "solver/base/settings.h"
#include "utils/exception.h"

namespace solver {
namespace csdp_backend {

std::ostream& operator<<(std::ostream& os, CSDPReturnCode code)
{
    switch (code) {
    case CSDPReturnCode::FULL_SUCCESS:
        return os << "FULL_SUCCESS";
    case CSDPReturnCode::SUCCESS_WITH_PRIMAL_INFEASIBLE:
        return os << "SUCCESS_WITH_PRIMAL_INFEASIBLE";
    case CSDPReturnCode::SUCCESS_WITH_DUAL_INFEASIBLE:
        return os << "SUCCESS_WITH_DUAL_INFEASIBLE";
    case CSDPReturnCode::PARTIAL_SUCCESS:
        return os << "PARTIAL_SUCCESS";
    case CSDPReturnCode::FAILED_WITH_MAXIMUM_ITERATION_REACHED:
        return os << "FAILED_WITH_MAXIMUM_ITERATION_REACHED";
    case CSDPReturnCode::FAILED_WITH_STUCK_AT_PRIMAL_FEASIBILITY:
        return os << "FAILED_WITH_STUCK_AT_PRIMAL_FEASIBILITY";
    case CSDPReturnCode::FAILED_WITH_STUCK_AT_DUAL_FEASIBILITY:
        return os << "FAILED_WITH_STUCK_AT_DUAL_FEASIBILITY";
    case CSDPReturnCode::FAILED_WITH_LACK_OF_PROGRESS:
        return os << "FAILED_WITH_LACK_OF_PROGRESS";
    case CSDPReturnCode::FAILED_WITH_X_Z_O_SINGULAR:
        return os << "FAILED_WITH_X_Z_O_SINGULAR";
    case CSDPReturnCode::FAILED_DETECTED_NAN_OR_INF:
        return os << "FAILED_DETECTED_NAN_OR_INF";
    }
    // Reached only by a number outside the enumeration, since each named code returns above.
    throw utils::InternalError("unhandled case");
}

// A success code alone is not enough: the measured infeasibility must also be below 1e-4, so 5e-5
// gives SOLVED and 2e-3 gives UNKNOWN.
SolverResult resultOf(CSDPReturnCode code, double infeasibility)
{
    switch (code) {
    case CSDPReturnCode::FULL_SUCCESS:
    case CSDPReturnCode::PARTIAL_SUCCESS:
        // A NaN measure fails the comparison: unknown.
        return infeasibility < 1e-4 ? SolverResult::SOLVED : SolverResult::UNKNOWN;
    // An infeasibility verdict is no solution, so it ends as UNKNOWN here; provenInfeasible is
    // what tells it apart from a run that merely got stuck.
    case CSDPReturnCode::SUCCESS_WITH_PRIMAL_INFEASIBLE:
    case CSDPReturnCode::SUCCESS_WITH_DUAL_INFEASIBLE:
    case CSDPReturnCode::FAILED_WITH_MAXIMUM_ITERATION_REACHED:
    case CSDPReturnCode::FAILED_WITH_STUCK_AT_PRIMAL_FEASIBILITY:
    case CSDPReturnCode::FAILED_WITH_STUCK_AT_DUAL_FEASIBILITY:
        return SolverResult::UNKNOWN;
    case CSDPReturnCode::FAILED_WITH_LACK_OF_PROGRESS:
    case CSDPReturnCode::FAILED_WITH_X_Z_O_SINGULAR:
    case CSDPReturnCode::FAILED_DETECTED_NAN_OR_INF:
        return SolverResult::FAILED;
    }
    // A number outside the enumeration counts as a failure here, while printing it throws.
    return SolverResult::FAILED;
}

CSDPBackend::CSDPBackend() : CSDPBackend({}, {}) {}

// Both settings are read once, at construction, and kept for the later solves.
CSDPBackend::CSDPBackend(Optimizers optimizers, Validators validators)
    : SDPSolver(std::move(optimizers), std::move(validators))
    , printlevel_(intSetting("CSDP", "printlevel"))
    , summary_(boolSetting("CSDP", "Summary"))
{
}

CSDPBackend::~CSDPBackend() = default;

const std::string& CSDPBackend::getName() const
{
    static const std::string name("CSDP");
    return name;
}

SolverResult CSDPBackend::runLibrary(const sdp::RawSDP& sdp, sdp::RawOutcome& outcome) const
{
    outcome = solveRaw(sdp, printlevel_);
    return resultOf(static_cast<CSDPReturnCode>(outcome.code), outcome.infeasibility);
}

// Only one of CSDP's two infeasibility verdicts counts for the given form: the primal one in
// kernel form, the dual one otherwise. The opposite verdict returns false.
bool CSDPBackend::provenInfeasible(const sdp::RawOutcome& outcome, bool kernelForm) const
{
    return static_cast<CSDPReturnCode>(outcome.code) == (kernelForm ? CSDPReturnCode::SUCCESS_WITH_PRIMAL_INFEASIBLE
                                                                    : CSDPReturnCode::SUCCESS_WITH_DUAL_INFEASIBLE);
}

// Partial success means that CSDP found a solution without reaching full accuracy, so it has a
// tolerance of its own; codes without success are left to the base class.
double CSDPBackend::optimumTolerance(const sdp::RawOutcome& outcome) const
{
    switch (static_cast<CSDPReturnCode>(outcome.code)) {
    case CSDPReturnCode::FULL_SUCCESS:
        return OPTIMUM_TOLERANCE;
    case CSDPReturnCode::PARTIAL_SUCCESS:
        return PARTIAL_TOLERANCE;
    default:
        return SDPSolver::optimumTolerance(outcome);
    }
}

void CSDPBackend::summarise(const SDPSolution&, const sdp::RawOutcome* outcome) const
{
    // Without an outcome there is no code to report, so nothing is printed.
    if (outcome != nullptr) {
        diagnostics::info(summary_) << "CSDP Result: " << static_cast<CSDPReturnCode>(outcome->code);
    }
}

} // namespace csdp_backend
} // namespace solver
