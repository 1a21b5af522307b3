#ifndef KORVANTH_SOLVER_SOS_SOS_CONSTRAINT_DEDUCER_H
#define KORVANTH_SOLVER_SOS_SOS_CONSTRAINT_DEDUCER_H

#include <memory>
#include <vector>

#include "optimization/constraint_system.h"
#include "solver/sos/sos_counter_example.h"

namespace solver {

// The counterexample-guided step of the SOS loop: every violation a
// validator found becomes a demand on the parameters (the violated
// constraint at the counterexample point, with a safety margin of
// |error| * ErrorMultiplier), so that the next solve avoids it.
class SOSConstraintDeducer {
public:
    // Reads [SOSConstraintDeduction]; a non-finite or negative
    // ErrorMultiplier raises solver::SolverException.
    SOSConstraintDeducer();

    // The loop's entry: deduces from every finding and tells whether the
    // system changed. Once more constraints were added or strengthened than
    // MaxExtraConstraints allows (-1: no limit), nothing more is done.
    bool deduceExtraConstraints(optimization::ConstraintSystem<>& system,
                                const std::vector<std::shared_ptr<SOSCounterExample>>& findings);
    // Adds the violated constraint evaluated at the finding's point.
    bool deduceExtraConstraints(optimization::ConstraintSystem<>& system, const SOSCounterExample& finding);
    // For a violated constraint on the parameters alone: moves the gap of
    // every matching constraint by the margin, or adds the constraint with
    // the margin when none matches.
    bool strenghtenConstraint(optimization::ConstraintSystem<>& system, const SOSCounterExample& finding);

    // Constraints added or strengthened so far.
    int count() const { return count_; }

    // "No limit" (-1) still stops here: every batch costs a full solve, and
    // counterexamples at ever new points could otherwise go on for ever.
    static constexpr int UNLIMITED_CAP = 1000;

private:
    typedef math::ParamPolynomial ParamPolynomial;

    math::Decimal margin(const SOSCounterExample& finding) const;
    bool add(optimization::ConstraintSystem<>& system, const optimization::BaseConstraint<>& violated,
             const ParamPolynomial& expression, const ParamPolynomial& gap, const math::Decimal& margin);

    bool report_;
    bool inheritNecessity_;
    double errorMultiplier_;
    int maxExtraConstraints_;
    int count_;
};

} // namespace solver

#endif
