#ifndef KORVANTH_MODEL_DYNAMIC_H
#define KORVANTH_MODEL_DYNAMIC_H

#include <map>
#include <ostream>
#include <set>

#include "model/algebra.h"
#include "utils/shared_data.h"

namespace model {

// One polynomial flow x' = p per variable, variables ordered by name. Copies
// share the flows until one of them changes.
class CGDynamic {
public:
    using Flows = std::map<math::Symbol, math::Polynomial>;
    using Dependencies = std::map<math::Symbol, std::set<math::Symbol>>;

    CGDynamic();

    const Flows& dynamicsPerVariable() const { return data_->flows; }

    // Sets the flow of x, replacing one already there.
    void addDynamic(const math::Symbol& x, const math::Polynomial& p);
    void addDynamic(const math::Symbol& x, const math::Monomial& m) { addDynamic(x, math::Polynomial(m)); }
    void addDynamic(const math::Symbol& x, const math::BaseTerm& t) { addDynamic(x, math::Polynomial(t)); }
    void addDynamic(const math::Symbol& x, const math::Symbol& y);
    void addDynamic(const math::Symbol& x, const math::Decimal& c) { addDynamic(x, math::Polynomial(c)); }

    template<class Flow>
    void replaceDynamic(const math::Symbol& x, const Flow& flow)
    {
        addDynamic(x, flow);
    }

    bool isEmpty() const { return data_->flows.empty(); }

    // For every flow x' = p: x joins lhs, the symbols of p join rhs and deps[x].
    void sides(std::set<math::Symbol>& lhs, std::set<math::Symbol>& rhs, Dependencies& deps) const;
    // Every variable with a flow and every symbol a flow mentions.
    std::set<math::Symbol>& collectVariables(std::set<math::Symbol>& out) const;
    // The variables whose flow is not the zero polynomial.
    std::set<math::Symbol>& collectVariablesWithFlow(std::set<math::Symbol>& out) const;
    // x' = -p for every flow x' = p.
    CGDynamic reverse() const;

    bool operator==(const CGDynamic& other) const;
    bool operator!=(const CGDynamic& other) const { return !(*this == other); }

private:
    struct Data {
        Flows flows;
    };

    utils::SharedData<Data> data_;
};

// "x' := p" per flow in variable order, joined by ", ".
std::ostream& operator<<(std::ostream& os, const CGDynamic& dynamic);

} // namespace model

#endif
