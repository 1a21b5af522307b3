#ifndef KORVANTH_SOLVER_SOS_LINEAR_EQUALITIES_H
#define KORVANTH_SOLVER_SOS_LINEAR_EQUALITIES_H

#include <iosfwd>
#include <map>
#include <set>
#include <vector>

#include "math/decimal.h"
#include "math/param_polynomial.h"
#include "math/parameter.h"
#include "math/symbol.h"

namespace solver {

// A linear form in parameters: the sum of coefficient * parameter plus a
// constant.
struct LinearForm {
    std::map<math::Parameter, math::Decimal> terms;
    math::Decimal constant;

    bool isConstant() const { return terms.empty(); }
    // The value at the given parameter values; a parameter without a value
    // counts as 0.
    math::Decimal evaluate(const std::map<math::Parameter, math::Decimal>& values) const;
    // Adds factor * other.
    void add(const LinearForm& other, const math::Decimal& factor);
    // Adds coefficient * parameter.
    void addTerm(const math::Parameter& parameter, const math::Decimal& coefficient);
};

std::ostream& operator<<(std::ostream& os, const LinearForm& form);

// Linear equalities "form = 0" between the parameters of a constraint
// system, solved exactly: each equality that holds a parameter free to be
// eliminated (no sign requirement, no objective weight) expresses that
// parameter through the others, and the parameter leaves every polynomial
// the equalities are applied to. Equalities without such a parameter stay
// behind as they are (reduced by the eliminations), and an equality that
// reduces to a non-zero constant makes the system inconsistent. The
// eliminated values follow exactly from the values of the others, so an
// answer in the remaining parameters satisfies every eliminated equality
// exactly.
class LinearEqualities {
public:
    typedef math::ParamPolynomial ParamPolynomial;

    // The coefficients, monomial by monomial, of a parametric polynomial.
    static std::vector<LinearForm> coefficients(const ParamPolynomial& polynomial);

    void add(const LinearForm& form);

    bool inconsistent() const { return inconsistent_; }
    const std::map<math::Parameter, LinearForm>& eliminated() const { return eliminated_; }
    // The equalities without a parameter to eliminate, in terms of the
    // parameters that remain (they hold no parameter that can be eliminated,
    // so later eliminations leave them as they are).
    const std::vector<LinearForm>& residual() const { return residual_; }

    LinearForm reduce(const LinearForm& form) const;
    // The polynomial with every eliminated parameter replaced by its form.
    ParamPolynomial apply(const ParamPolynomial& polynomial) const;
    // Sets the value of every eliminated parameter from the values of the
    // others (a parameter without a value counts as 0).
    void complete(std::map<math::Parameter, math::Decimal>& values) const;

    // Whether a parameter may take any value without changing the problem
    // otherwise: no sign requirement, no objective weight.
    static bool eliminable(const math::Parameter& parameter);

private:

    std::map<math::Parameter, LinearForm> eliminated_;
    std::vector<LinearForm> residual_;
    bool inconsistent_ = false;
};

} // namespace solver

#endif
