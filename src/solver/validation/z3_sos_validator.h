#ifndef KORVANTH_SOLVER_VALIDATION_Z3_SOS_VALIDATOR_H
#define KORVANTH_SOLVER_VALIDATION_Z3_SOS_VALIDATOR_H

#include <memory>
#include <string>
#include <vector>

#include "solver/sos/sos_validator.h"
#include "solver/checks/z3_check.h"

namespace solver {

// Checks an SOS solution exactly: with the solution's values inserted, Z3
// must prove of every essential constraint that no point satisfying its
// premises violates it. Every answer short of that proof is a finding.
class Z3SOSValidator : public SOSValidator {
public:
    // Reads [Z3Validator]; a margin that is not a finite number raises
    // solver::SolverException. `limits` bound each Z3 query; the queries
    // draw on the budget of `session`, without one on that of the run
    // (checkWithZ3).
    explicit Z3SOSValidator(Z3Limits limits = Z3Limits(), std::shared_ptr<Z3Session> session = nullptr);
    ~Z3SOSValidator() override;

    const std::string& name() const override;

    using SOSValidator::validate;
    // Appends at most one finding for the constraint.
    void validate(const optimization::ConstraintSystem<>& system, const optimization::BaseConstraint<>& constraint,
                  const SOSSolution& solution,
                  std::vector<std::shared_ptr<SOSCounterExample>>& out) const override;
    // Without Z3: a constant decided exactly, or a point found by
    // findViolation at which the constraint fails exactly.
    bool settle(const optimization::ConstraintSystem<>& system, const optimization::BaseConstraint<>& constraint,
                const SOSSolution& solution, std::vector<std::shared_ptr<SOSCounterExample>>& out) const override;
    // Asks Z3.
    void decide(const optimization::ConstraintSystem<>& system, const optimization::BaseConstraint<>& constraint,
                const SOSSolution& solution, std::vector<std::shared_ptr<SOSCounterExample>>& out) const override;

private:
    math::Decimal margin(const optimization::BaseConstraint<>& constraint) const;
    // Appends the finding of an answer that is no proof; its report line
    // names who found it (`finder`): Z3, or the search before it.
    void report(const optimization::ConstraintSystem<>& system, const optimization::BaseConstraint<>& constraint,
                const math::Polynomial& q, const Z3Answer& answer, const char* finder,
                std::vector<std::shared_ptr<SOSCounterExample>>& out) const;

    bool reportIssues_;
    double hardMargin_;
    double softMargin_;
    Z3Limits limits_;
    std::shared_ptr<Z3Session> session_;
};

} // namespace solver

#endif
