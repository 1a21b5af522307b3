#ifndef KORVANTH_SOLVER_SOS_SOS_SOLUTION_H
#define KORVANTH_SOLVER_SOS_SOS_SOLUTION_H

#include <iosfwd>
#include <cstddef>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "math/decimal.h"
#include "math/param_polynomial.h"
#include "math/parameter.h"
#include "math/polynomial.h"
#include "math/symbol.h"
#include "optimization/constraint_system.h"
#include "solver/base/solver_solution.h"
#include "utils/shared_data.h"

namespace solver {

// The answer of the sums-of-squares level: an exact value for each parameter
// and the monomials that were replaced on the way (applied in list order).
// A copy-on-write value.
class SOSSolution : public SolverSolution {
public:
    typedef math::ParamMonomial ParamMonomial;
    typedef math::ParamPolynomial ParamPolynomial;
    typedef math::Polynomial Polynomial;
    typedef std::map<math::Parameter, math::Decimal> Values;
    typedef std::vector<std::pair<ParamMonomial, ParamPolynomial> > Replacements;

    // A constraint proven to hold for every point of its premises, with the
    // values of its parameters the proof used.
    struct Certificate {
        optimization::BaseConstraint<> constraint;
        Values values;
    };

    struct Data {
        Values values;
        Replacements replacements;
        std::vector<Certificate> certificates;
        // The positions of the certificates by the shape of their
        // constraint's expression (optimization::shapeOf).
        std::unordered_map<std::size_t, std::vector<std::size_t>> byShape;
    };

    explicit SOSSolution(SolverResult result);
    // Shares the result and status of a solution of another level, with no
    // values and no replacements.
    explicit SOSSolution(const SolverSolution& other);
    SOSSolution(const SOSSolution& other) = default;
    SOSSolution& operator=(const SOSSolution& other) = default;
    ~SOSSolution() override;

    const Values& values() const { return data_->values; }
    // The value, or a shared zero when the parameter has none.
    const math::Decimal& value(const math::Parameter& parameter) const;
    void setValue(const math::Parameter& parameter, const math::Decimal& value);

    const Replacements& replaceMonomials() const { return data_->replacements; }
    void replace(const ParamMonomial& monomial, const ParamPolynomial& polynomial);

    // The polynomial with every replacement applied in order, then evaluated
    // with the values: terms without a parameter stay, terms whose parameter
    // has a value are multiplied by it, the others are dropped.
    Polynomial insertInto(const ParamPolynomial& polynomial) const;
    // The same for each polynomial, in order.
    std::vector<Polynomial> insertInto(const std::vector<ParamPolynomial>& polynomials) const;
    // The system with every replacement applied in order, then the values
    // substituted (constraints that became zero, equal or opposite are
    // dropped or fused on the way).
    optimization::ConstraintSystem<> insertInto(const optimization::ConstraintSystem<>& system) const;

    // Appends other's replacements, takes over its values (overwriting), and
    // shares its result and status.
    void update(const SOSSolution& other);

    // Records that the constraint holds exactly, wherever its premises
    // hold, at the values its parameters have now (an exact sums-of-squares
    // certificate was checked for them).
    void certify(const optimization::BaseConstraint<>& constraint);
    // True when a certificate of the constraint exists, no replacement was
    // made since, and every parameter of the constraint still has the value
    // the certificate used.
    bool isCertified(const optimization::BaseConstraint<>& constraint) const;

private:
    utils::SharedData<Data> data_;
};

// "SOSSolution( ", the result and status, "; {", the replacements as
// monomial "|->" polynomial joined by ", ", "}", "; {", the values as
// parameter ":=" value joined by ", ", "}" and ")".
std::ostream& operator<<(std::ostream& os, const SOSSolution& solution);

} // namespace solver

#endif
