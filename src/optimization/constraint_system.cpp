/*
 * Keeps a list of polynomial constraints reduced while it grows. addConstraint is the central
 * path: it brings the shape index up to date, looks up the few stored constraints worth comparing,
 * then drops, fuses or appends the new one. Both substitutions go through rebuild, which sends
 * altered copies down that same path into an empty system. The index covers only the positions
 * below indexed, so a change to the list other than appending has to reset it.
 */
#include "optimization/constraint_system.h"

#include <cstddef>
#include <vector>

#include "utils/exception.h"
#include "utils/string_join.h"

namespace optimization {

template<class Core>
BaseConstraint<Core>::BaseConstraint(math::RelationType type, ConstraintNecessity necessity)
    : ParamRelation(type), Constraint(necessity)
{
}

template<class Core>
BaseConstraint<Core>::BaseConstraint(const ParamPolynomial& expression, math::RelationType type,
                                     ConstraintNecessity necessity)
    : ParamRelation(expression, type), Constraint(necessity)
{
}

template<class Core>
BaseConstraint<Core>::BaseConstraint(const ParamPolynomial& expression, const ParamPolynomial& gap,
                                     math::RelationType type, ConstraintNecessity necessity)
    : ParamRelation(expression, gap, type), Constraint(necessity)
{
}

template<class Core>
BaseConstraint<Core>::~BaseConstraint() = default;

template<class Core>
void BaseConstraint<Core>::addTerm(const ParamPolynomial& p)
{
    if (!isZeroPolynomial(p)) {
        this->expression(this->expression() + p);
    }
}

template<class Core>
void BaseConstraint<Core>::addGapTerm(const ParamPolynomial& p)
{
    if (!isZeroPolynomial(p)) {
        this->gap(this->gap() + p);
    }
}

template<class Core>
void BaseConstraint<Core>::addPremise(const Premise& premise)
{
    // The argument may be an element of this constraint's own premises, so it is copied before
    // write() and push_back touch that list.
    const Premise added(premise);
    premises_.write()->premises.push_back(added);
}

template<class Core>
void BaseConstraint<Core>::premises(const Premises& premises)
{
    const Premises replacement(premises);
    premises_.write()->premises = replacement;
}

template<class Core>
bool BaseConstraint<Core>::samePremises(const BaseConstraint& other) const
{
    return premises_ == other.premises_ || premises_->premises == other.premises_->premises;
}

template<class Core>
bool BaseConstraint<Core>::operator==(const BaseConstraint& other) const
{
    // The casts select the comparison of the relation; without them the expression would call this
    // operator again.
    return samePremises(other)
        && static_cast<const ParamRelation&>(*this) == static_cast<const ParamRelation&>(other);
}

template<class Core>
std::ostream& operator<<(std::ostream& os, const BaseConstraint<Core>& constraint)
{
    // The constraint is itself the range here: its begin() and end() run over the premises.
    utils::writeJoined(os, constraint, " AND ");
    if (!constraint.premises().empty()) {
        os << " implies ";
    }
    return os << static_cast<const typename Core::ParamRelation&>(constraint);
}

template<class Core>
ConstraintSystem<Core>::ConstraintSystem() = default;

template<class Core>
ConstraintSystem<Core>::~ConstraintSystem() = default;

template<class Core>
void ConstraintSystem<Core>::addConstraint(const ConstraintType& constraint)
{
    if (isZeroPolynomial(constraint.expression())) {
        return;
    }
    Data& d = *data_.write();
    const Constraints& list = d.constraints;
    // Catches up with everything appended since the last call, be it one constraint or a whole
    // list from assignConstraints, where indexed starts at 0.
    for (; d.indexed < list.size(); ++d.indexed) {
        d.byShape[shapeOf(list[d.indexed].expression())].push_back(d.indexed);
    }
    const std::size_t shape = shapeOf(constraint.expression());
    const auto same = d.byShape.find(shape);
    // In the order of the list.
    const std::vector<std::size_t> none;
    const std::vector<std::size_t>& candidates = same == d.byShape.end() ? none : same->second;
    // Different expressions can share a hash, so each candidate is still compared in full.
    for (const std::size_t i : candidates) {
        if (list[i] == constraint) {
            return;
        }
    }
    switch (constraint.type()) {
    case math::RelationType::GE: {
        // The negation goes through a const reference: on a modifiable
        // polynomial, unary minus negates in place.
        const ParamPolynomial& expression = constraint.expression();
        const ParamPolynomial negated = -expression;
        for (const std::size_t i : candidates) {
            const ConstraintType& opposite = list[i];
            // With x - 1 >= 0 stored, adding 1 - x >= 0 under the same premises negates to x - 1,
            // matches, and yields x - 1 == 0.
            if (opposite.type() != math::RelationType::GE || !opposite.samePremises(constraint)
                || !(opposite.expression() == negated)) {
                continue;
            }
            // Both gapped inequalities together cannot hold; the equality
            // they bracket is what is meant.
            ConstraintType fused(opposite.expression(), math::RelationType::EQ,
                                 merge(constraint.necessity(), opposite.necessity()));
            // Must come before the erase, since opposite refers into the list and does not survive
            // it.
            fused.premises(opposite.premises());
            d.constraints.erase(d.constraints.begin() + static_cast<std::ptrdiff_t>(i));
            // The positions after it moved.
            d.byShape.clear();
            d.indexed = 0;
            // Added the regular way because the same equality may be present already. An EQ never
            // enters the GE case, so the recursion ends after one step.
            addConstraint(fused);
            return;
        }
        break;
    }
    case math::RelationType::GT:
    case math::RelationType::EQ:
        break;
    default:
        throw utils::InternalError("unhandled case in switch");
    }
    const ConstraintType added(constraint);
    // Not entered in byShape here; the next call does that.
    d.constraints.push_back(added);
}

template<class Core>
std::set<typename Core::Parameter>& ConstraintSystem<Core>::parameters(std::set<Parameter>& out) const
{
    for (const ConstraintType& constraint : data_->constraints) {
        constraint.parameters(out);
    }
    return out;
}

// The present record is replaced only after the last constraint went through, so an exception on
// the way leaves the system as it was.
template<class Core>
template<class Substitution>
void ConstraintSystem<Core>::rebuild(Substitution substitution)
{
    ConstraintSystem fresh;
    for (const ConstraintType& constraint : data_->constraints) {
        ConstraintType copy(constraint);
        substitution(copy);
        fresh.addConstraint(copy);
    }
    data_ = fresh.data_;
}

template<class Core>
void ConstraintSystem<Core>::substitute(const ParamMonomial& monomial, const ParamPolynomial& replacement)
{
    rebuild([&](ConstraintType& c) { c.substitute(monomial, replacement); });
}

template<class Core>
void ConstraintSystem<Core>::substituteParam(const std::map<Parameter, Number>& values)
{
    rebuild([&](ConstraintType& c) { c.substituteParam(values); });
}

// The member templates are defined in this source file and the header declares these instances
// extern, so another core needs its own instantiations here to link.
template class BaseConstraint<DefaultPolynomialCore>;
template class ConstraintSystem<DefaultPolynomialCore>;
template std::ostream& operator<<(std::ostream&, const BaseConstraint<DefaultPolynomialCore>&);

} // namespace optimization
