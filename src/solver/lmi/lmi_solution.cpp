/*
 * Evaluates matrix expressions at given parameter values and keeps the record of an LMI answer.
 * Both addValueOf overloads run the same walk over the terms and differ only in how they look up a
 * parameter: one in a solution's matrices, the other in a plain map of scalars. The sum is added
 * to and not cleared first, so what the caller put there stays part of the result. Changes to a
 * solution go through the write access of its shared record, while lookups read it directly.
 */
#include "solver/lmi/lmi_solution.h"

#include <cstdint>
#include <map>
#include <ostream>

#include "math/helpers.h"
#include "math/lin_mat_term.h"
#include "utils/exception.h"

namespace solver {

namespace {

// Adds the expression's terms to the matrix; `scalarOf(parameter, value)`
// sets a scalar term's factor and tells whether it is to be added at all,
// `addProduct(term)` adds a product term.
template <class ScalarOf, class AddProduct>
void addTerms(const optimization::LMIConstraint::Expression& expression, ScalarOf scalarOf, AddProduct addProduct,
              math::Matrix& sum)
{
    typedef math::LinMatTerm Term;
    // Declared once for the whole walk; scalarOf overwrites it before each use, and a false return
    // means it may hold an older term's value and must not be read.
    math::Decimal factor;
    for (const Term& term : expression) {
        if (term.isZero()) {
            continue;
        }
        if (term.isTypeConstant()) {
            term.matrix().forEachNonZero([&sum](std::uint32_t r, std::uint32_t c, const math::Decimal& v) {
                sum.at(r, c) += v;
            });
        } else if (term.isTypeScalar()) {
            if (scalarOf(term.parameter(), factor)) {
                term.matrix().forEachNonZero([&sum, &factor](std::uint32_t r, std::uint32_t c, const math::Decimal& v) {
                    // With a factor of 3, an entry of 2 adds 6 to the same position of the sum.
                    sum.at(r, c) += factor * v;
                });
            }
        } else if (term.isTypeProduct()) {
            addProduct(term);
        } else {
            throw utils::InternalError("unhandled case");
        }
    }
}

} // namespace

void addValueOf(const optimization::LMIConstraint::Expression& expression, const LMISolution& solution,
                math::Matrix& sum)
{
    addTerms(
        expression,
        [&solution](const math::Parameter& parameter, math::Decimal& factor) {
            factor = solution.value(parameter).toScalar();
            return true;
        },
        [&solution, &sum](const math::LinMatTerm& term) {
            sum += term.firstMatrix() * (solution.value(term.parameter()) * term.secondMatrix());
        },
        sum);
}

void addValueOf(const optimization::LMIConstraint::Expression& expression,
                const std::map<math::Parameter, math::Decimal>& values, math::Matrix& sum)
{
    addTerms(
        expression,
        [&values](const math::Parameter& parameter, math::Decimal& factor) {
            const auto found = values.find(parameter);
            // A zero value would add nothing, so the term's entries are not visited at all.
            if (found == values.end() || math::is_zero(found->second)) {
                return false;
            }
            factor = found->second;
            return true;
        },
        [](const math::LinMatTerm&) { throw utils::InternalError("a matrix parameter without a matrix value"); },
        sum);
}

LMISolution::LMISolution(SolverResult result, double primalObjective, double dualObjective)
    : SolverSolution(result), data_(primalObjective, dualObjective)
{
}

LMISolution::~LMISolution() = default;

const LMISolution::Matrix& LMISolution::value(const math::Parameter& parameter) const
{
    // Static, so the returned reference stays valid after the call when the parameter has no
    // value.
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
        // Values {a: 1, b: 2} updated from {b: 3} become {a: 1, b: 3}.
        d.values[parameter] = value;
    }
    d.primalObjective = taken->primalObjective;
    d.dualObjective = taken->dualObjective;
    // The refinable and signsRuledOut flags are not taken over; this solution keeps its own.
    d.optimumMargin = taken->optimumMargin;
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
