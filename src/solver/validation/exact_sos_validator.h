#ifndef KORVANTH_SOLVER_VALIDATION_EXACT_SOS_VALIDATOR_H
#define KORVANTH_SOLVER_VALIDATION_EXACT_SOS_VALIDATOR_H

#include <memory>
#include <string>
#include <vector>

#include "solver/sos/sos_validator.h"

namespace solver {

// The exact check of an SOS solution. A constraint holds when the solution
// carries an exact sums-of-squares certificate of it (its Gram matrix and
// multipliers proven positive semidefinite and non-negative in exact
// arithmetic at the solution's values), or when its expression with the
// values inserted is a constant that satisfies its relation; what neither
// settles goes to the SMT check when there is one, and is a finding when
// there is none: a floating-point answer alone never proves a constraint.
// What is proven is the expression compared with zero; the gap gave the
// floating-point solver room and is no part of the constraint.
class ExactSOSValidator : public SOSValidator {
public:
    // `smt` may be null: then only certificates and constants prove.
    explicit ExactSOSValidator(std::shared_ptr<const SOSValidator> smt);
    ~ExactSOSValidator() override;

    const std::string& name() const override;

    using SOSValidator::validate;
    void validate(const optimization::ConstraintSystem<>& system, const optimization::BaseConstraint<>& constraint,
                  const SOSSolution& solution,
                  std::vector<std::shared_ptr<SOSCounterExample>>& out) const override;
    // A certificate settles a constraint; so does the SMT check's own cheap
    // step, and without an SMT check everything is settled here.
    bool settle(const optimization::ConstraintSystem<>& system, const optimization::BaseConstraint<>& constraint,
                const SOSSolution& solution, std::vector<std::shared_ptr<SOSCounterExample>>& out) const override;
    void decide(const optimization::ConstraintSystem<>& system, const optimization::BaseConstraint<>& constraint,
                const SOSSolution& solution, std::vector<std::shared_ptr<SOSCounterExample>>& out) const override;

private:
    std::shared_ptr<const SOSValidator> smt_;
};

} // namespace solver

#endif
