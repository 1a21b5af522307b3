/*
 * Holds the base defaults for checks of an LMI solution: a whole-problem pass built on the
 * per-constraint check, and a resolve that proposes nothing.
 */
#include "solver/lmi/lmi_validator.h"

namespace solver {

// Pure virtual in the header, yet derived destructors call it, so it still needs a body.
LMIValidator::~LMIValidator() = default;

bool LMIValidator::resolve(const LMICounterExample&, const LMISolution&, Replacements&) const
{
    return false;
}

void LMIValidator::validate(const optimization::LMIProblem& problem, const LMISolution& solution,
                            CounterExamples& out) const
{
    for (const optimization::LMIConstraint& constraint : problem.constraints()) {
        if (!constraint.isNonessential()) {
            validate(problem, constraint, solution, out);
        }
    }
}

} // namespace solver
