#ifndef KORVANTH_SOLVER_VALIDATION_SIMPLE_PARAMETER_VALIDATOR_H
#define KORVANTH_SOLVER_VALIDATION_SIMPLE_PARAMETER_VALIDATOR_H

#include <string>

#include "math/decimal.h"
#include "math/parameter.h"
#include "optimization/constraint_system.h"
#include "optimization/lmi_problem.h"
#include "solver/lmi/lmi_validator.h"
#include "solver/sos/sos_validator.h"

namespace solver {

// Checks that parameters declared positive or strictly positive have values
// that respect the declaration, on the SOS level and on the LMI level; on
// the LMI level it also proposes corrected values for its findings.
//
// The rule for a parameter p with value v: p positive (or strictly positive)
// and v < the positive threshold: " should be positive, but has value ";
// otherwise p strictly positive and v <= the strictly positive threshold:
// " should be strictly positive, but has value ". On the SOS level, where
// the values are exact, the strictly positive threshold is 0.
class SimpleParameterValidator : public SOSValidator, public LMIValidator {
public:
    // Reads [ParameterValidator] ReportIssues, PositiveThreshold,
    // StrictlyPositiveThreshold and [Solver] SmallPositiveValue; a
    // non-finite number raises SolverException.
    SimpleParameterValidator();
    ~SimpleParameterValidator() override;

    const std::string& name() const override;

    // LMI level. A finding's constraint is p*[1] with necessity NONE, its
    // error v. A non-scalar parameter is not checked (a warning line), a
    // value that is not 1 x 1 raises the matrix error.
    void validate(const optimization::LMIProblem& problem, const math::Parameter& parameter,
                  const LMISolution& solution, LMIValidator::CounterExamples& out) const;
    // Every parameter of the constraint, expression and gap.
    void validate(const optimization::LMIProblem& problem, const optimization::LMIConstraint& constraint,
                  const LMISolution& solution, LMIValidator::CounterExamples& out) const override;
    // Every parameter of the problem.
    void validate(const optimization::LMIProblem& problem, const LMISolution& solution,
                  LMIValidator::CounterExamples& out) const override;

    // SOS level. A parameter without a value counts as 0; a finding's
    // constraint is 1*p >= 0 (or > 0 for the strict issue), necessity NONE,
    // with error v and no point.
    void validate(const optimization::ConstraintSystem<>& system, const math::Parameter& parameter,
                  const SOSSolution& solution, SOSValidator::CounterExamples& out) const;
    // Every parameter of the constraint's relation, expression and gap.
    void validate(const optimization::ConstraintSystem<>& system, const optimization::BaseConstraint<>& constraint,
                  const SOSSolution& solution, SOSValidator::CounterExamples& out) const override;
    // Every parameter of the system.
    void validate(const optimization::ConstraintSystem<>& system, const SOSSolution& solution,
                  SOSValidator::CounterExamples& out) const override;

    using SOSValidator::resolve;
    // Proposes a value for the parameter of one of its own LMI findings, by
    // the parameter's resolution kind: slack (1) v < 0 becomes 0; rounding
    // (2) of a strictly positive p with v near zero and negative, or v in
    // [0, strictly positive threshold], becomes the larger of the small
    // positive value and twice that threshold (so that it passes this very
    // rule), of a positive p with v near zero and negative becomes 0;
    // doubling (3) and halving (4) of v < 0 become 2|v| and |v|/2.
    bool resolve(const LMICounterExample& finding, const LMISolution& solution,
                 LMIValidator::Replacements& replacements) const override;

private:
    // The issue text for the value, or null when there is none; writes the
    // report line when one is found and reports are asked for.
    // At the SOS level the values are exact and a proof rests on them: there
    // a threshold below zero never lets a negative (or, for strictly
    // positive parameters, a zero) value pass, and strict positivity is
    // decided against 0 itself: the strictly positive threshold guards the
    // floating-point answers of the LMI level, where a value just above 0
    // may be noise, while a slow decrease proven exactly is still a proof.
    const char* issue(const math::Parameter& parameter, const math::Decimal& value, bool exact) const;

    bool reportIssues_;
    double positiveThreshold_;
    double strictlyPositiveThreshold_;
    // What rounding proposes for a strictly positive parameter.
    math::Decimal strictlyPositiveReplacement_;
};

} // namespace solver

#endif
