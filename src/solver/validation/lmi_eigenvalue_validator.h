#ifndef KORVANTH_SOLVER_VALIDATION_LMI_EIGENVALUE_VALIDATOR_H
#define KORVANTH_SOLVER_VALIDATION_LMI_EIGENVALUE_VALIDATOR_H

#include <memory>
#include <string>

#include "math/decimal.h"
#include "math/matrix.h"
#include "optimization/lmi_problem.h"
#include "solver/lmi/lmi_validator.h"

namespace solver {

class EigenvalueSolver;

// The numeric check of an LMI solution: each essential constraint, with the
// solution's values put in, must have no eigenvalue below a (negative)
// tolerance margin.
class LMIEigenvalueValidator : public LMIValidator {
public:
    // Reads the [EigenvalueValidator] settings and decides with the given
    // eigenvalue backend; a non-finite margin or threshold raises
    // SolverException, a null backend utils::NullPointerException.
    explicit LMIEigenvalueValidator(std::shared_ptr<EigenvalueSolver> eigenvalueSolver);
    ~LMIEigenvalueValidator() override;

    const std::string& name() const override;

    // For the first scalar term whose parameter's resolution kind applies:
    // slack (1) below the positive threshold becomes 0, doubling (3) becomes
    // twice the magnitude, halving (4) below the strictly positive threshold
    // becomes half the magnitude. At most one parameter per call.
    bool resolve(const LMICounterExample& finding, const LMISolution& solution,
                 Replacements& replacements) const override;

    using LMIValidator::validate;
    // A 1 x 1 constraint with a negative value is a finding whatever the
    // margins (its error is that value); a constraint whose matrix fails
    // checkPositivSemidefinite is another. Hard constraints, and every
    // constraint of a failed or infeasible solution, get the hard margin.
    void validate(const optimization::LMIProblem& problem, const optimization::LMIConstraint& constraint,
                  const LMISolution& solution, CounterExamples& out) const override;

    // True when the smallest real part of the eigenvalues of the symmetric
    // part of the matrix is not below the margin. A matrix the backend cannot
    // decompose (too large for doubles, no convergence) is rejected.
    bool checkPositivSemidefinite(const math::Matrix& matrix, bool hard) const;

private:
    std::shared_ptr<EigenvalueSolver> eigenvalueSolver_;
    bool reportIssues_;
    double softMargin_;
    double hardMargin_;
    double positiveThreshold_;
    double strictlyPositiveThreshold_;
    bool normGeqOne_;
};

} // namespace solver

#endif
