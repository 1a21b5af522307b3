/*
 * Builds a finding by handing the validator and result to the base class and keeping the
 * validator, problem and constraint in one data block, whose error is 0 until the setter replaces
 * it.
 */
#include "solver/lmi/lmi_counter_example.h"

#include <utility>

#include "solver/lmi/lmi_validator.h"

namespace solver {

// The parameter hides the member of the same name, so the move empties the by-value argument and
// not the stored pointer.
LMICounterExample::Data::Data(std::shared_ptr<const LMIValidator> validator, const optimization::LMIProblem& problem,
                              const optimization::LMIConstraint& constraint)
    : validator(std::move(validator)), problem(problem), constraint(constraint), error(0)
{
}

LMICounterExample::LMICounterExample(const std::shared_ptr<const LMIValidator>& validator, SATResult result,
                                     const optimization::LMIProblem& problem,
                                     const optimization::LMIConstraint& constraint)
    : CounterExample(validator, result), data_(validator, problem, constraint)
{
}

LMICounterExample::~LMICounterExample() = default;

void LMICounterExample::error(const math::Decimal& value)
{
    data_.write()->error = value;
}

} // namespace solver
