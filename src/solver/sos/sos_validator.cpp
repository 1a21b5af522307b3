#include "solver/sos/sos_validator.h"

namespace solver {

SOSValidator::~SOSValidator() = default;

bool SOSValidator::resolve(const SOSCounterExample&, const SOSSolution&, std::map<math::Parameter, math::Decimal>&) const
{
    return false;
}

void SOSValidator::validate(const optimization::ConstraintSystem<>& system, const SOSSolution& solution,
                            CounterExamples& out) const
{
    for (const optimization::BaseConstraint<>& constraint : system.constraints()) {
        if (!constraint.isNonessential()) {
            validate(system, constraint, solution, out);
        }
    }
}

} // namespace solver
