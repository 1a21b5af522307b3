#include "solver/sos/sos_lmi_solver.h"

#include <set>

#include "solver/lmi/lmi_scaling.h"
#include "solver/validation/exact_rounding.h"
#include "solver/base/solver_exception.h"
#include "solver/sos/sos_lmi_translator.h"
#include "utils/exception.h"

namespace solver {

namespace {

// The coarse rungs of the rounding ladder that an optimum gets.
const std::size_t OPTIMUM_RUNGS = 2;

} // namespace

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
    if (translator.inconsistent()) {
        // Coefficients that must vanish for a sum of squares are non-zero
        // numbers: no parameter values can help.
        return std::make_shared<SOSSolution>(SolverResult::INFEASIBLE);
    }
    std::set<math::Parameter> parameters;
    problem.parameters(parameters);
    if (problem.constraints().empty() || parameters.empty()) {
        // Nothing to solve for: an SDP without variables, which no library
        // may be given and which proves nothing by itself.
        return std::make_shared<SOSSolution>(SolverResult::UNKNOWN);
    }
    // Solved in the scale the library works best in, the answer mapped back
    // exactly: the rounding and the exact proof below see the problem as it
    // is.
    const LMIScaling scaling(problem);
    const std::shared_ptr<LMISolution> answer = scaling.solve(*lmiSolver_, problem);
    if (!answer) {
        throw SolverException("LMISolver returned a nullpointer");
    }
    // The optimum itself first: rounded to short values it may land exactly
    // on the face of the cone it lies on (finer values of a point on the
    // boundary hardly ever do). Where it does not, a central point leaves
    // the rounding room.
    const ExactRounding rounding(problem, translator, scaling);
    ExactRounding::Result rounded = rounding.round(answer, OPTIMUM_RUNGS);
    if (!rounding.provesAll(rounded)) {
        const std::shared_ptr<LMISolution> central = rounding.backOff(*lmiSolver_, answer);
        if (central != answer) {
            ExactRounding::Result inner = rounding.round(central);
            if (inner.proven.size() > rounded.proven.size()) {
                rounded = inner;
            }
        }
    }
    std::shared_ptr<SOSSolution> result = translator.lmi2sos(system, *rounded.solution);
    for (const std::size_t position : rounded.proven) {
        result->certify(system.constraints().at(position));
    }
    return result;
}

std::shared_ptr<LMISolution> SOSLMISolver::solve_lmi(const optimization::LMIProblem& problem) const
{
    return LMIScaling(problem).solve(*lmiSolver_, problem);
}

} // namespace solver
