/*
 * Builds SDP and LMI solvers as the configuration names them. An LMI request is passed on to
 * newSDPSolver, so the SDP setting decides its backend as well, while sdpSolvers ignores the
 * configuration and returns one solver of each backend. The objects are created anew on each call.
 */
#include "solver/solver_factory.h"

#include "config/config.h"
#include "solver/sdp/libraries/csdp_backend.h"
#include "solver/sdp/libraries/sdpa_backend.h"
#include "solver/base/solver_exception.h"
#include "utils/exception.h"

namespace solver {

std::shared_ptr<SDPSolver> SolverFactory::newSDPSolver()
{
    switch (config::Config::sdpSolver()) {
    case config::SDPSolver::CSDP:
        return std::make_shared<csdp_backend::CSDPBackend>();
    case config::SDPSolver::SDPA:
        return std::make_shared<sdpa_backend::SDPABackend>();
    }
    // Reached only for a configured value outside the cases above, since the switch has no
    // default.
    throw SolverException("No such solver");
}

std::shared_ptr<LMISolver> SolverFactory::newLMISolver()
{
    switch (config::Config::lmiSolver()) {
    case config::LMISolver::LMI_SDP:
        return newSDPSolver();
    }
    throw SolverException("No such solver");
}

void SolverFactory::newLPSolver()
{
    switch (config::Config::lpSolver()) {
    case config::LPSolver::LP_LMI:
        throw utils::NotYetImplementedException("NotYetImplemented");
    }
    throw SolverException("No such solver");
}

std::list<std::shared_ptr<SDPSolver> > SolverFactory::sdpSolvers()
{
    return {std::make_shared<csdp_backend::CSDPBackend>(), std::make_shared<sdpa_backend::SDPABackend>()};
}

} // namespace solver
