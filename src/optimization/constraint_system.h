#ifndef KORVANTH_OPTIMIZATION_CONSTRAINT_SYSTEM_H
#define KORVANTH_OPTIMIZATION_CONSTRAINT_SYSTEM_H

#include <cmath>
#include <cstddef>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/decimal.h"
#include "math/param_polynomial.h"
#include "math/parameter.h"
#include "math/polynomial.h"
#include "math/relation.h"
#include "math/symbol.h"
#include "optimization/constraint.h"
#include "optimization/fwd.h"
#include "optimization/problem.h"
#include "utils/shared_data.h"

namespace optimization {

// The polynomial types a constraint system works over: parametric
// polynomials in the symbols S with coefficients linear in the parameters P
// and numbers V, and plain polynomials for the premises.
template<class P, class S, class V>
struct PolynomialCore {
    typedef P Parameter;
    typedef S Symbol;
    typedef V Number;
    typedef math::TPolynomial<S, V> Polynomial;
    typedef math::TParamMonomial<S, P, V> ParamMonomial;
    typedef math::TParamPolynomial<S, P, V> ParamPolynomial;
    typedef math::Relation<Polynomial> Premise;
    typedef math::Relation<ParamPolynomial> ParamRelation;
};

// True when every coefficient is exactly 0. Unlike isZero(), this also holds
// for a lone term 0*p, which a parametric polynomial may keep.
template<class P, class S, class V>
bool isZeroPolynomial(const math::TParamPolynomial<S, P, V>& polynomial)
{
    for (const auto& term : polynomial) {
        if (!math::is_zero<V>(term.coefficient())) {
            return false;
        }
    }
    return true;
}

// A hash of the parameters, power products and absolute coefficients of the
// terms in order: equal expressions, and an expression and its negation,
// share it. A constraint can only equal or oppose one of the same shape, so
// that thousands of constraints (one per mode and condition) are not
// searched whole for each one added or looked up.
template<class ParamPolynomial>
std::size_t shapeOf(const ParamPolynomial& p)
{
    std::size_t hash = 0;
    const auto mix = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2); };
    for (const auto& term : p) {
        mix(std::hash<double>()(std::fabs(term.coefficient().toDouble())));
        mix(std::hash<std::string>()(term.parameter().name()));
        for (const auto& power : term.monomial().terms()) {
            mix(std::hash<std::string>()(power.symbol().name()));
            mix(power.exponent());
        }
        mix(0);
    }
    return hash;
}

// One polynomial constraint: wherever every premise holds, the expression
// compared with zero holds. The gap is what the floating-point solver is
// asked for on top (its LMIs demand expression + gap): room for its answer
// to be rounded, and no part of the condition. The exact checks
// prove the expression alone, so a condition that must hold strictly says
// so in its relation (">") or through a strictly positive parameter in its
// expression, never through its gap. (A premise, a relation of a region,
// reads expression + gap compared with zero.)
// Relation, necessity and premises are three records that copies share
// until each is written.
template<class Core>
class BaseConstraint : public Core::ParamRelation, public Constraint {
public:
    typedef typename Core::ParamRelation ParamRelation;
    typedef typename Core::ParamPolynomial ParamPolynomial;
    typedef typename Core::Premise Premise;
    typedef std::vector<Premise> Premises;
    typedef typename Premises::const_iterator const_iterator;

    struct Data {
        Premises premises;
    };

    BaseConstraint(math::RelationType type, ConstraintNecessity necessity);
    BaseConstraint(const ParamPolynomial& expression, math::RelationType type, ConstraintNecessity necessity);
    BaseConstraint(const ParamPolynomial& expression, const ParamPolynomial& gap, math::RelationType type,
                   ConstraintNecessity necessity);
    // Moves copy on purpose: a moved-from constraint keeps its records.
    BaseConstraint(const BaseConstraint&) = default;
    BaseConstraint& operator=(const BaseConstraint&) = default;
    ~BaseConstraint() override;

    // expression := expression + p; a zero p changes nothing.
    void addTerm(const ParamPolynomial& p);
    // gap := gap + p; a zero p changes nothing.
    void addGapTerm(const ParamPolynomial& p);

    void addPremise(const Premise& premise);

    template<class Iterator>
    void addPremises(Iterator first, Iterator last)
    {
        // Held apart: the range may be this constraint's own premises.
        const Premises added(first, last);
        Premises& own = premises_.write()->premises;
        own.insert(own.end(), added.begin(), added.end());
    }

    const Premises& premises() const { return premises_->premises; }
    void premises(const Premises& premises);
    const_iterator begin() const { return premises_->premises.begin(); }
    const_iterator end() const { return premises_->premises.end(); }

    // Equal premises in order and equal relations; the necessity does not
    // count.
    bool operator==(const BaseConstraint& other) const;
    bool operator!=(const BaseConstraint& other) const { return !(*this == other); }

    // Both share one premise record, or hold equal premises in equal order.
    bool samePremises(const BaseConstraint& other) const;

private:
    utils::SharedData<Data> premises_;
};

// "premise AND premise implies relation"; the relation alone without
// premises. The necessity is not printed.
template<class Core>
std::ostream& operator<<(std::ostream& os, const BaseConstraint<Core>& constraint);

// The problem of the sums-of-squares level: an ordered list of polynomial
// constraints without zero constraints, duplicates or opposite inequalities.
template<class Core>
class ConstraintSystem : public virtual Problem {
public:
    typedef typename Core::Parameter Parameter;
    typedef typename Core::Number Number;
    typedef typename Core::ParamMonomial ParamMonomial;
    typedef typename Core::ParamPolynomial ParamPolynomial;
    typedef BaseConstraint<Core> ConstraintType;
    typedef std::vector<ConstraintType> Constraints;

    struct Data {
        Constraints constraints;
        // The positions of the constraints by the shape of their
        // expression (see addConstraint), for the first `indexed` of them.
        std::unordered_map<std::size_t, std::vector<std::size_t>> byShape;
        std::size_t indexed = 0;
    };

    ConstraintSystem();
    ConstraintSystem(const ConstraintSystem&) = default;
    ConstraintSystem& operator=(const ConstraintSystem&) = default;
    ~ConstraintSystem() override;

    const Constraints& constraints() const { return data_->constraints; }

    // Drops a constraint whose expression is zero or that is present
    // already; p >= 0 meeting -p >= 0 under equal premises becomes p == 0.
    void addConstraint(const ConstraintType& constraint);

    std::set<Parameter>& parameters(std::set<Parameter>& out) const;

    // Substitute into every relation and add the results to a fresh system,
    // so that what became zero, equal or opposite is dropped or fused.
    void substitute(const ParamMonomial& monomial, const ParamPolynomial& replacement);
    void substituteParam(const std::map<Parameter, Number>& values);

    // Takes the range as it is, without the tests of addConstraint.
    template<class Iterator>
    void assignConstraints(Iterator first, Iterator last)
    {
        ConstraintSystem fresh;
        fresh.data_.write()->constraints.assign(first, last);
        data_ = fresh.data_;
    }

private:
    template<class Substitution>
    void rebuild(Substitution substitution);

    utils::SharedData<Data> data_;
};

extern template class BaseConstraint<DefaultPolynomialCore>;
extern template class ConstraintSystem<DefaultPolynomialCore>;
extern template std::ostream& operator<<(std::ostream&, const BaseConstraint<DefaultPolynomialCore>&);

} // namespace optimization

#endif
