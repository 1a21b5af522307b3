/*
 * Keeps a conjunction of polynomial relations in a few normal forms. The comparator overloads
 * bring both sides together and turn < and <= round, so that they store only ==, >= and > against
 * zero. The storing overload drops duplicates and fuses opposite inequalities into an equation.
 * The queries read the stored set, and each change goes through data_.write(), so that regions
 * sharing the record do not see it.
 */
#include "model/region.h"

#include <algorithm>

#include "utils/exception.h"
#include "utils/string_join.h"

namespace model {

CGRegion::CGRegion() = default;

void CGRegion::addConstraint(const math::PolynomialRelation& relation)
{
    // Returning before write() leaves the record shared when the set would not change.
    if (data_->relations.count(relation) != 0) {
        return;
    }
    switch (relation.type()) {
    case math::RelationType::GE: {
        const math::Polynomial negated = -relation.expression();
        // With x >= 0 stored and -x >= 0 arriving, negated is x, the stored relation matches, and
        // the pair becomes x == 0. A strict relation is not a partner here.
        const auto opposite = std::find_if(data_->relations.begin(), data_->relations.end(),
                                           [&negated](const math::PolynomialRelation& r) {
                                               return r.type() == math::RelationType::GE && r.expression() == negated;
                                           });
        if (opposite == data_->relations.end()) {
            data_.write()->relations.insert(relation);
            return;
        }
        // Taken out before the write: the iterator points into the shared record.
        const math::PolynomialRelation found = *opposite;
        data_.write()->relations.erase(found);
        // The recursion goes one level deep: an equation is inserted directly, or dropped by the
        // duplicate check if it is already stored.
        addConstraint(math::PolynomialRelation(found.expression(), math::RelationType::EQ));
        return;
    }
    case math::RelationType::GT:
    case math::RelationType::EQ:
        data_.write()->relations.insert(relation);
        return;
    }
    // Each case above returns, so this is reached only for a relation type that has no case.
    throw utils::InternalError("unhandled case in switch");
}

void CGRegion::addConstraint(const math::Polynomial& p, math::RelationType type)
{
    addConstraint(math::PolynomialRelation(p, type));
}

void CGRegion::addConstraint(const math::Polynomial& p, const math::Comparator& comparator)
{
    switch (comparator) {
    case math::Comparator::EQ:
        return addConstraint(p, math::RelationType::EQ);
    case math::Comparator::LT:
        // The sign is turned because no "less than" form is stored: x < 3 arrives here as x - 3 <
        // 0 and is kept as 3 - x > 0.
        return addConstraint(math::Polynomial() - p, math::RelationType::GT);
    case math::Comparator::LE:
        return addConstraint(math::Polynomial() - p, math::RelationType::GE);
    case math::Comparator::GT:
        return addConstraint(p, math::RelationType::GT);
    case math::Comparator::GE:
        return addConstraint(p, math::RelationType::GE);
    case math::Comparator::NE:
        break;
    }
    // p != 0 means p > 0 or -p > 0, a choice that the switch maps to no relation type.
    throw utils::NotYetImplementedException("NotYetImplemented");
}

void CGRegion::addConstraint(const math::Polynomial& p, const math::Comparator& comparator, const math::Polynomial& q)
{
    if (comparator == math::Comparator::NE) {
        throw utils::NotYetImplementedException("NotYetImplemented");
    }
    addConstraint(p - q, comparator);
}

void CGRegion::addConstraint(const math::Symbol& x, const math::Comparator& comparator, const math::Decimal& value)
{
    addConstraint(math::Polynomial(x, 1, math::getOne<math::Decimal>()), comparator, math::Polynomial(value));
}

void CGRegion::addConstraint(const math::Decimal& value, const math::Comparator& comparator, const math::Symbol& x)
{
    addConstraint(math::Polynomial(value), comparator, math::Polynomial(x, 1, math::getOne<math::Decimal>()));
}

bool CGRegion::containsOrigin() const
{
    // One assignment of zero to the symbols of all relations serves every evaluation below.
    std::set<math::Symbol> symbols;
    for (const math::PolynomialRelation& r : data_->relations) {
        r.symbols(symbols);
    }
    std::map<math::Symbol, math::Decimal> origin;
    for (const math::Symbol& s : symbols) {
        origin.emplace(s, math::getZero<math::Decimal>());
    }
    const math::Decimal zero = math::getZero<math::Decimal>();
    // An empty region skips the loops and contains the origin. With a zero gap, 3 - x > 0 gives 3
    // and holds, x > 0 gives 0 and fails, and x >= 0 gives 0 and holds. The first relation that
    // fails settles the answer.
    for (const math::PolynomialRelation& r : data_->relations) {
        // The gap belongs to the relation: expression + gap is compared.
        const math::Decimal v = r.expression().evaluate(origin) + r.gap().evaluate(origin);
        switch (r.type()) {
        case math::RelationType::GE:
            if (v < zero) {
                return false;
            }
            break;
        case math::RelationType::GT:
            if (v <= zero) {
                return false;
            }
            break;
        case math::RelationType::EQ:
            if (v != zero) {
                return false;
            }
            break;
        default:
            throw utils::InternalError("unhandled case in switch");
        }
    }
    return true;
}

std::set<math::Symbol>& CGRegion::collectVariables(std::set<math::Symbol>& out) const
{
    for (const math::PolynomialRelation& r : data_->relations) {
        r.expression().symbols(out);
    }
    return out;
}

std::map<math::Symbol, math::Polynomial>& CGRegion::collectProjections(
    std::map<math::Symbol, math::Polynomial>& out) const
{
    std::vector<math::Polynomial> equations;
    for (const math::PolynomialRelation& r : data_->relations) {
        // The fusion in addConstraint matters here: x >= 0 with -x >= 0 is stored as an equation
        // and so takes part, while a remaining inequality is skipped.
        if (r.type() == math::RelationType::EQ) {
            equations.push_back(r.expression() + r.gap());
        }
    }
    const math::EqualitySolution solution = math::solveEqualities(equations);
    for (const auto& entry : solution.substitution) {
        // Replaces an entry that out already has for this symbol; entries for other symbols stay.
        out[entry.first] = entry.second;
    }
    return out;
}

bool CGRegion::operator<(const CGRegion& other) const
{
    // A shared record means equal sets, so the answer is false without a comparison. The
    // comparator is the one that sorts the sets, which keeps the two orders consistent.
    return !data_.sameRecord(other.data_)
        && std::lexicographical_compare(begin(), end(), other.begin(), other.end(),
                                        math::Order<math::PolynomialRelation>());
}

bool CGRegion::operator==(const CGRegion& other) const
{
    return this == &other || data_ == other.data_ || data_->relations == other.data_->relations;
}

std::ostream& operator<<(std::ostream& os, const CGRegion& region)
{
    return utils::writeJoined(os, region, ", ");
}

} // namespace model
