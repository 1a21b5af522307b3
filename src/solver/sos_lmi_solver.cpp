#include "solver/sos_lmi_solver.h"

#include <set>

#include "solver/solver_exception.h"
#include "solver/sos_lmi_translator.h"
#include "utils/exception.h"

namespace solver {

SOSLMISolver::SOSLMISolver(const std::shared_ptr<LMISolver>& lmiSolver)
    : lmiSolver_(lmiSolver)
{
    if (!lmiSolver_) {
        throw utils::NullPointerException("SOSLMISolver needs an LMI solver");
    }
}

SOSLMISolver::~SOSLMISolver() = default;

std::shared_ptr<SOSSolution> SOSLMISolver::runSolver(const optimization::ConstraintSystem<>& system) const
{
    // A fresh translator each step, so that names start again at 1.
    SOSLMITranslator translator;
    optimization::LMIProblem problem;
    translator.sos2lmi(system, problem);
    std::set<math::Parameter> parameters;
    problem.parameters(parameters);
    if (problem.constraints().empty() || parameters.empty()) {
        // Nothing to solve for: an SDP without variables, which no library
        // may be given and which proves nothing by itself.
        return std::make_shared<SOSSolution>(SolverResult::UNKNOWN);
    }
    const std::shared_ptr<LMISolution> answer = solve_lmi(problem);
    if (!answer) {
        throw SolverException("LMISolver returned a nullpointer");
    }
    return translator.lmi2sos(system, *answer);
}

std::shared_ptr<LMISolution> SOSLMISolver::solve_lmi(const optimization::LMIProblem& problem) const
{
    return lmiSolver_->solve(problem);
}

} // namespace solver
