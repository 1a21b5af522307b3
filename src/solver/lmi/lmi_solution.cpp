#include "solver/lmi/lmi_solution.h"

#include <cstdint>
#include <ostream>

#include "math/lin_mat_term.h"
#include "utils/exception.h"

namespace solver {

void addValueOf(const optimization::LMIConstraint::Expression& expression, const LMISolution& solution,
                math::Matrix& sum)
{
    typedef math::LinMatTerm Term;
    for (const Term& term : expression) {
        if (term.isZero()) {
            continue;
        }
        if (term.isTypeConstant()) {
            term.matrix().forEachNonZero([&sum](std::uint32_t r, std::uint32_t c, const math::Decimal& v) {
                sum.at(r, c) += v;
            });
        } else if (term.isTypeScalar()) {
            const math::Decimal factor = solution.value(term.parameter()).toScalar();
            term.matrix().forEachNonZero([&sum, &factor](std::uint32_t r, std::uint32_t c, const math::Decimal& v) {
                sum.at(r, c) += factor * v;
            });
        } else if (term.isTypeProduct()) {
            sum += term.firstMatrix() * (solution.value(term.parameter()) * term.secondMatrix());
        } else {
            throw utils::InternalError("unhandled case");
        }
    }
}

LMISolution::LMISolution(SolverResult result, double primalObjective, double dualObjective)
    : SolverSolution(result), data_(primalObjective, dualObjective)
{
}

LMISolution::~LMISolution() = default;

const LMISolution::Matrix& LMISolution::value(const math::Parameter& parameter) const
{
    static const Matrix empty;
    const auto found = data_->values.find(parameter);
    return found == data_->values.end() ? empty : found->second;
}

void LMISolution::setValue(const math::Parameter& parameter, const Matrix& value)
{
    data_.write()->values[parameter] = value;
}

void LMISolution::update(const LMISolution& other)
{
    // Held apart: other may be this solution or share its record.
    const utils::SharedData<Data> taken = other.data_;
    Data& d = *data_.write();
    for (const auto& [parameter, value] : taken->values) {
        d.values[parameter] = value;
    }
    d.primalObjective = taken->primalObjective;
    d.dualObjective = taken->dualObjective;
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
