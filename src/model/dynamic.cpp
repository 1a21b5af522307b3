/*
 * Keeps one flow per variable in a copy-on-write map that addDynamic alone changes. The queries
 * walk that map and add to the caller's sets without clearing them, so results of several dynamics
 * can be gathered in one set.
 */
#include "model/dynamic.h"

namespace model {

CGDynamic::CGDynamic() = default;

void CGDynamic::addDynamic(const math::Symbol& x, const math::Polynomial& p)
{
    data_.write()->flows[x] = p;
}

void CGDynamic::addDynamic(const math::Symbol& x, const math::Symbol& y)
{
    // The symbol becomes a polynomial with exponent 1 and coefficient one.
    addDynamic(x, math::Polynomial(y, 1, math::getOne<math::Decimal>()));
}

void CGDynamic::sides(std::set<math::Symbol>& lhs, std::set<math::Symbol>& rhs, Dependencies& deps) const
{
    for (const auto& [x, p] : data_->flows) {
        lhs.insert(x);
        p.symbols(rhs);
        // deps[x] creates the entry even when p mentions no symbol, so a constant flow leaves x
        // with an empty set.
        p.symbols(deps[x]);
    }
}

std::set<math::Symbol>& CGDynamic::collectVariables(std::set<math::Symbol>& out) const
{
    for (const auto& [x, p] : data_->flows) {
        out.insert(x);
        p.symbols(out);
    }
    return out;
}

std::set<math::Symbol>& CGDynamic::collectVariablesWithFlow(std::set<math::Symbol>& out) const
{
    for (const auto& [x, p] : data_->flows) {
        if (!p.isZero()) {
            out.insert(x);
        }
    }
    return out;
}

CGDynamic CGDynamic::reverse() const
{
    CGDynamic result;
    for (const auto& [x, p] : data_->flows) {
        // The first call gives result its own flows; this object's map stays as it is during the
        // walk.
        result.addDynamic(x, -p);
    }
    return result;
}

bool CGDynamic::operator==(const CGDynamic& other) const
{
    return data_ == other.data_ || data_->flows == other.data_->flows;
}

std::ostream& operator<<(std::ostream& os, const CGDynamic& dynamic)
{
    return writeAssignments(os, dynamic.dynamicsPerVariable(), "' := ");
}

} // namespace model
