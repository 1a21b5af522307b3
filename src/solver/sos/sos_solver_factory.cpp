/*
 * Builds the sums-of-squares solver that the configuration selects, on top of newLMISolver(); a
 * setting that matches no case throws.
 */
#include "config/config.h"
#include "solver/base/solver_exception.h"
#include "solver/solver_factory.h"
#include "solver/sos/sos_lmi_solver.h"

namespace solver {

std::shared_ptr<SOSSolver> SolverFactory::newSOSSolver()
{
    switch (config::Config::sosSolver()) {
    case config::SOSSolver::SOS_LMI:
        return std::make_shared<SOSLMISolver>(newLMISolver());
    }
    throw SolverException("No such solver");
}

} // namespace solver
