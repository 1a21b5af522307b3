/*
 * Stores and prints one finding of a validator. The constructor takes the system and the violated
 * constraint, while error and point start as 0 and empty and are filled in afterwards through the
 * setters. Reads go through data_-> and changes through data_.write().
 */
#include "solver/sos/sos_counter_example.h"

#include <ostream>
#include <utility>

#include "solver/base/solver_exception.h"
#include "solver/sos/sos_validator.h"

namespace solver {

SOSCounterExample::Data::Data(std::shared_ptr<const SOSValidator> validator,
                              const optimization::ConstraintSystem<>& system,
                              const optimization::BaseConstraint<>& constraint)
    : validator(std::move(validator)), system(system), constraint(constraint), error(0)
{
}

SOSCounterExample::SOSCounterExample(const std::shared_ptr<const SOSValidator>& validator, SATResult result,
                                     const optimization::ConstraintSystem<>& system,
                                     const optimization::BaseConstraint<>& constraint)
    : CounterExample(validator, result), data_(validator, system, constraint)
{
}

SOSCounterExample::~SOSCounterExample() = default;

const math::Decimal& SOSCounterExample::value(const math::Symbol& symbol) const
{
    const auto found = data_->point.find(symbol);
    // A missing coordinate raises instead of reading as 0, which would pass for a real value of
    // the point.
    if (found == data_->point.end()) {
        throw SolverException("No value for symbol \"" + symbol.name() + "\" in counter example.");
    }
    return found->second;
}

void SOSCounterExample::error(const math::Decimal& value)
{
    data_.write()->error = value;
}

void SOSCounterExample::value(const math::Symbol& symbol, const math::Decimal& value)
{
    // Setting a symbol again replaces its earlier value.
    data_.write()->point[symbol] = value;
}

std::ostream& operator<<(std::ostream& os, const SOSCounterExample& example)
{
    // The cast picks the base class's operator<<; without it this function would call itself
    // without end.
    os << static_cast<const CounterExample&>(example) << "\n\tConstraint: " << example.constraint() << "\n\tValues: ";
    // Empty before the first value, a blank after it, giving "x=1 y=2" in the map's symbol order.
    const char* separator = "";
    for (const auto& [symbol, value] : example.values()) {
        os << separator << symbol << "=" << value;
        separator = " ";
    }
    return os << "\n\tGap: " << example.error() << " <= 0 " << std::endl;
}

} // namespace solver
