#include "solver/sos/sos_lmi_solver.h"

#include <cmath>
#include <set>
#include <utility>

#include "solver/lmi/lmi_scaling.h"
#include "solver/base/solver_exception.h"
#include "solver/sos/sos_lmi_translator.h"
#include "utils/exception.h"

namespace solver {

SOSLMISolver::SOSLMISolver(const std::shared_ptr<LMISolver>& lmiSolver, Validators validators,
                           std::shared_ptr<const ExactProof> proof)
    : SOSSolver(std::move(validators)), lmiSolver_(lmiSolver), proof_(std::move(proof))
{
    if (!lmiSolver_) {
        throw utils::NullPointerException("SOSLMISolver needs an LMI solver");
    }
    if (!proof_) {
        throw utils::NullPointerException("SOSLMISolver needs an exact proof");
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
    std::shared_ptr<SOSSolution> result;
    if (problem.constraints().empty() || parameters.empty()) {
        // Nothing to solve for: an SDP without variables, which no library
        // may be given and which proves nothing by itself. The values the
        // equalities and the signs give are left to the validators, which
        // decide every constraint exactly; where every constraint is
        // vacuous, its certificate below settles it.
        result = translator.lmi2sos(system, LMISolution(SolverResult::UNKNOWN, std::nan(""), std::nan("")));
    } else {
        // Solved in the scale the library works best in, the answer mapped
        // back exactly: the rounding and the exact proof below see the
        // problem as it is.
        const LMIScaling scaling(problem);
        // An LMI problem without an answer with the signs rules out every
        // answer only where the LMIs demand no more than the constraints.
        const std::shared_ptr<LMISolution> answer =
            solve_lmi(problem, scaling,
                      translator.keepsEveryPremise() ? LMISolver::SignRule::ON : LMISolver::SignRule::OFF);
        if (!answer) {
            throw SolverException("LMISolver returned a nullpointer");
        }
        const ExactProof::Result rounded = proof_->prove(problem, translator, scaling, *lmiSolver_, answer);
        result = translator.lmi2sos(system, *rounded.solution);
        for (const std::size_t position : rounded.proven) {
            result->certify(system.constraints().at(position));
        }
    }
    // Premises that hold nowhere, shown in exact arithmetic, prove their
    // constraints at any values.
    for (const std::size_t position : translator.vacuous()) {
        result->certify(system.constraints().at(position));
    }
    return result;
}

std::shared_ptr<LMISolution> SOSLMISolver::solve_lmi(const optimization::LMIProblem& problem,
                                                     const LMIScaling& scaling, LMISolver::SignRule signRule) const
{
    return scaling.solve(
        [this, signRule](const optimization::LMIProblem& scaled) { return lmiSolver_->solve(scaled, signRule); },
        problem);
}

} // namespace solver
