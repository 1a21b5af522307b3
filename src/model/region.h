#ifndef KORVANTH_MODEL_REGION_H
#define KORVANTH_MODEL_REGION_H

#include <map>
#include <ostream>
#include <set>

#include "math/operators.h"
#include "model/algebra.h"
#include "utils/shared_data.h"

namespace model {

// A conjunction of polynomial relations "p == 0", "p >= 0", "p > 0": a piece
// of a mode's invariant or of a jump's guard. The empty conjunction is the
// whole state space. Copies share the relations until one of them changes.
class CGRegion {
public:
    using Relations = std::set<math::PolynomialRelation, math::Order<math::PolynomialRelation>>;
    using const_iterator = Relations::const_iterator;

    CGRegion();

    const Relations& constraints() const { return data_->relations; }
    const_iterator begin() const { return data_->relations.begin(); }
    const_iterator end() const { return data_->relations.end(); }

    // Adds the relation unless it is present; p >= 0 next to -p >= 0 becomes
    // the single equation p == 0 (the expression already present is kept).
    void addConstraint(const math::PolynomialRelation& relation);
    void addConstraint(const math::Polynomial& p, math::RelationType type);
    // p compared with zero; "!=0" (or a comparator outside the table) raises
    // utils::NotYetImplementedException.
    void addConstraint(const math::Polynomial& p, const math::Comparator& comparator);
    // p compared with q.
    void addConstraint(const math::Polynomial& p, const math::Comparator& comparator, const math::Polynomial& q);
    void addConstraint(const math::Symbol& x, const math::Comparator& comparator, const math::Decimal& value);
    void addConstraint(const math::Decimal& value, const math::Comparator& comparator, const math::Symbol& x);

    bool isEmpty() const { return data_->relations.empty(); }
    // Whether every relation holds with all variables at zero.
    bool containsOrigin() const;
    // Adds the symbols of every relation's expression.
    std::set<math::Symbol>& collectVariables(std::set<math::Symbol>& out) const;
    // The substitution the region's equations allow (math::solveEqualities),
    // to be applied to all its symbols at once: on the region it is the
    // identity, and its images solve every equation it was solved from.
    std::map<math::Symbol, math::Polynomial>& collectProjections(
        std::map<math::Symbol, math::Polynomial>& out) const;

    // Lexicographic over the relation sets: the key order of maps of regions.
    bool operator<(const CGRegion& other) const;
    bool operator==(const CGRegion& other) const;
    bool operator!=(const CGRegion& other) const { return !(*this == other); }

private:
    struct Data {
        Relations relations;
    };

    utils::SharedData<Data> data_;
};

// The relations in order, joined by ", ".
std::ostream& operator<<(std::ostream& os, const CGRegion& region);

} // namespace model

#endif
