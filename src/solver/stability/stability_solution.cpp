/*
 * Stores a polynomial per template next to the SOS answer and can put that answer back into a
 * stability problem. Writing goes through the copy-on-write handle, reading does not.
 */
#include "solver/stability/stability_solution.h"

#include "math/substitution_chain.h"

namespace solver {

StabilitySolution::StabilitySolution(const SOSSolution& solution) : SOSSolution(solution) {}

StabilitySolution::StabilitySolution(SolverResult result) : SOSSolution(result) {}

StabilitySolution::StabilitySolution(const SolverSolution& solution) : SOSSolution(solution) {}

StabilitySolution::~StabilitySolution() = default;

const StabilitySolution::Polynomial& StabilitySolution::lf_function(const model::LFTemplate& lfTemplate) const
{
    return data_->functions.at(lfTemplate);
}

void StabilitySolution::lf_function(const model::LFTemplate& lfTemplate, const Polynomial& polynomial)
{
    data_.write()->functions.insert_or_assign(lfTemplate, polynomial);
}

optimization::StabilityProblem StabilitySolution::insertInto(const optimization::StabilityProblem& problem) const
{
    optimization::StabilityProblem result(problem.variables());
    const math::SubstitutionChain replacements(replaceMonomials().begin(), replaceMonomials().end());
    for (const optimization::StabilityConstraint& constraint : problem.constraints()) {
        optimization::StabilityConstraint copy(constraint);
        // Replacements go first because their polynomials can bring in parameters that the values
        // must then fill. If a maps to 2b and b is 3, a becomes 2b and then 6; in the reverse
        // order b would remain.
        copy.substitute(replacements);
        copy.substitute(values());
        result.addConstraint(copy);
    }
    return result;
}

} // namespace solver
