/*
 * Keeps the matrix found for each parameter, with the two objective values, in a record that
 * several solutions may share; writers therefore call prepareWrite before they change it.
 */
#include "solver/lmi_solution.h"

#include <ostream>

namespace solver {

LMISolution::LMISolution(SolverResult result, double primalObjective, double dualObjective)
    : SolverSolution(result), data_(primalObjective, dualObjective)
{
}

LMISolution::~LMISolution() = default;

const LMISolution::Matrix& LMISolution::value(const math::Parameter& parameter) const
{
    // Static, because a reference is returned: a parameter without a value yields this empty
    // matrix and is not added to the record.
    static const Matrix empty;
    const auto found = data_->values.find(parameter);
    return found == data_->values.end() ? empty : found->second;
}

void LMISolution::setValue(const math::Parameter& parameter, const Matrix& value)
{
    data_.prepareWrite();
    data_->values[parameter] = value;
}

// Merges rather than replaces: parameters that other lacks keep their values here, while both
// objectives are overwritten.
void LMISolution::update(const LMISolution& other)
{
    // Held apart: other may be this solution or share its record.
    const utils::SharedData<Data> taken = other.data_;
    data_.prepareWrite();
    for (const auto& [parameter, value] : taken->values) {
        data_->values[parameter] = value;
    }
    data_->primalObjective = taken->primalObjective;
    data_->dualObjective = taken->dualObjective;
    SolverSolution::update(other);
}

std::ostream& operator<<(std::ostream& os, const LMISolution& solution)
{
    os << "LMISolution( " << static_cast<const SolverSolution&>(solution) << "; {";
    const char* separator = "";
    for (const auto& [parameter, value] : solution.values()) {
        os << separator << parameter << ":=" << value;
        separator = ", ";
    }
    return os << "})";
}

} // namespace solver
