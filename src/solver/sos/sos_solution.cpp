/*
 * Keeps the parameter values and monomial replacements found so far and puts them into polynomials
 * or whole systems, replacements first and values second. Everything sits in one shared record:
 * reads go through data_ directly, changes through data_.write(). certify files a constraint
 * together with the values its parameters have at that moment, and isCertified accepts it later
 * only while those values still hold and no replacement exists.
 */
#include "solver/sos/sos_solution.h"

#include <ostream>
#include <set>

#include "math/substitution_chain.h"

namespace solver {

SOSSolution::SOSSolution(SolverResult result) : SolverSolution(result) {}

SOSSolution::SOSSolution(const SolverSolution& other) : SolverSolution(other) {}

SOSSolution::~SOSSolution() = default;

const math::Decimal& SOSSolution::value(const math::Parameter& parameter) const
{
    const auto found = data_->values.find(parameter);
    return found == data_->values.end() ? math::getZero<math::Decimal>() : found->second;
}

void SOSSolution::setValue(const math::Parameter& parameter, const math::Decimal& value)
{
    data_.write()->values[parameter] = value;
}

void SOSSolution::replace(const ParamMonomial& monomial, const ParamPolynomial& polynomial)
{
    data_.write()->replacements.emplace_back(monomial, polynomial);
}

SOSSolution::Polynomial SOSSolution::insertInto(const ParamPolynomial& polynomial) const
{
    // A list of one polynomial gives exactly one result, so front() is always there.
    return insertInto(std::vector<ParamPolynomial>{polynomial}).front();
}

std::vector<SOSSolution::Polynomial> SOSSolution::insertInto(const std::vector<ParamPolynomial>& polynomials) const
{
    // One chain serves the whole list. Replacements must run before evaluate, because their
    // right-hand sides can bring in parameters that still need a value.
    const math::SubstitutionChain replacements(data_->replacements.begin(), data_->replacements.end());
    std::vector<Polynomial> result;
    result.reserve(polynomials.size());
    for (const ParamPolynomial& p : polynomials) {
        result.push_back(replacements.appliedTo(p).evaluate(data_->values));
    }
    return result;
}

optimization::ConstraintSystem<> SOSSolution::insertInto(const optimization::ConstraintSystem<>& system) const
{
    optimization::ConstraintSystem<> result(system);
    for (const auto& [monomial, replacement] : data_->replacements) {
        result.substitute(monomial, replacement);
    }
    result.substituteParam(data_->values);
    return result;
}

void SOSSolution::update(const SOSSolution& other)
{
    // Held apart: other may be this solution or share its record.
    const utils::SharedData<Data> taken = other.data_;
    Data& d = *data_.write();
    // Appending keeps this solution's own replacements ahead of the ones from other, so those act
    // on what the earlier ones leave.
    d.replacements.insert(d.replacements.end(), taken->replacements.begin(), taken->replacements.end());
    // The value from other wins: with a:=1 here and a:=2 there, a ends as 2, and a certificate
    // made with a:=1 no longer matches.
    for (const auto& [parameter, value] : taken->values) {
        d.values[parameter] = value;
    }
    SolverSolution::update(other);
}

void SOSSolution::certify(const optimization::BaseConstraint<>& constraint)
{
    Certificate certificate{constraint, {}};
    std::set<math::Parameter> parameters;
    constraint.parameters(parameters);
    for (const math::Parameter& parameter : parameters) {
        // A parameter without a value is recorded as zero, so setting it to zero explicitly later
        // keeps the certificate usable.
        certificate.values[parameter] = value(parameter);
    }
    Data& d = *data_.write();
    // The position is the size before the append below, so these two lines must keep their order.
    d.byShape[optimization::shapeOf(constraint.expression())].push_back(d.certificates.size());
    d.certificates.push_back(std::move(certificate));
}

bool SOSSolution::isCertified(const optimization::BaseConstraint<>& constraint) const
{
    // A certificate records values but no replacements, so it says nothing about a solution that
    // has any.
    if (!data_->replacements.empty()) {
        return false;
    }
    // The shape only picks the candidates; the comparison of constraint and type below decides.
    const auto same = data_->byShape.find(optimization::shapeOf(constraint.expression()));
    if (same == data_->byShape.end()) {
        return false;
    }
    for (const std::size_t position : same->second) {
        const Certificate& certificate = data_->certificates[position];
        if (!(certificate.constraint == constraint) ||
            certificate.constraint.type() != constraint.type()) {
            continue;
        }
        bool same = true;
        for (const auto& [parameter, value] : certificate.values) {
            same = same && this->value(parameter) == value;
        }
        std::set<math::Parameter> parameters;
        constraint.parameters(parameters);
        // The check also runs the other way: a parameter of the constraint that the certificate
        // never recorded has no proven value.
        for (const math::Parameter& parameter : parameters) {
            same = same && certificate.values.count(parameter) > 0;
        }
        if (same) {
            return true;
        }
    }
    return false;
}

std::ostream& operator<<(std::ostream& os, const SOSSolution& solution)
{
    os << "SOSSolution( " << static_cast<const SolverSolution&>(solution) << "; {";
    const char* separator = "";
    for (const auto& [monomial, polynomial] : solution.replaceMonomials()) {
        os << separator << monomial << "|->" << polynomial;
        separator = ", ";
    }
    os << "}; {";
    separator = "";
    for (const auto& [parameter, value] : solution.values()) {
        os << separator << parameter << ":=" << value;
        separator = ", ";
    }
    return os << "})";
}

} // namespace solver
