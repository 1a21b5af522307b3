/*
 * Checks an LMI constraint numerically by putting the solution's values into its expression and
 * comparing the lowest eigenvalue of the resulting matrix with a margin read from the settings.
 * Violations are appended to the caller's findings. A finding can then be handed to resolve, which
 * proposes a new value for one scalar parameter of the violated expression and leaves the solution
 * itself unchanged.
 */
#include "solver/validation/lmi_eigenvalue_validator.h"

#include <iostream>
#include <map>
#include <set>
#include <utility>

#include "math/lin_mat_term.h"
#include "solver/checks/eigenvalue_solver.h"
#include "solver/base/settings.h"
#include "solver/base/solver_exception.h"
#include "utils/exception.h"

namespace solver {

namespace {

using math::Matrix;

bool eigenvalueFlag(const std::string& key)
{
    return boolSetting("EigenvalueValidator", key);
}

} // namespace

LMIEigenvalueValidator::LMIEigenvalueValidator(std::shared_ptr<EigenvalueSolver> eigenvalueSolver)
    : eigenvalueSolver_(std::move(eigenvalueSolver))
    , reportIssues_(eigenvalueFlag("ReportIssues"))
    , softMargin_(finiteSetting("EigenvalueValidator", "SoftMargin"))
    , hardMargin_(finiteSetting("EigenvalueValidator", "HardMargin"))
    , positiveThreshold_(finiteSetting("EigenvalueValidator", "PositiveThreshold"))
    , strictlyPositiveThreshold_(finiteSetting("EigenvalueValidator", "StrictlyPositiveThreshold"))
    , normGeqOne_(eigenvalueFlag("NormGeqOne"))
{
    static_cast<void>(normGeqOne_); // read and kept; nothing depends on it
    // The members above are initialised first, so an unusable setting is raised before a null
    // backend is noticed.
    if (!eigenvalueSolver_) {
        throw utils::NullPointerException("LMIEigenvalueValidator needs an eigenvalue backend");
    }
}

LMIEigenvalueValidator::~LMIEigenvalueValidator() = default;

const std::string& LMIEigenvalueValidator::name() const
{
    static const std::string name = "Eigenvalue Validator";
    return name;
}

void LMIEigenvalueValidator::validate(const optimization::LMIProblem& problem,
                                      const optimization::LMIConstraint& constraint, const LMISolution& solution,
                                      CounterExamples& out) const
{
    const std::uint32_t d = constraint.dimension();
    Matrix m(d, d, math::Decimal(0));
    addValueOf(constraint.expression(), solution, m);
    // The gap does not count, but a parameter of it without a fitting value
    // fails as loudly as one of the expression.
    Matrix unused(d, d, math::Decimal(0));
    addValueOf(constraint.gap(), solution, unused);
    // A zero matrix is positive semidefinite, so it passes without the backend. The return has to
    // stay behind the gap's evaluation, or a bad gap parameter would go unnoticed here.
    if (m.isZero()) {
        return;
    }
    const auto self = shared_from_this();
    // This sign test has no tolerance: with a margin of -1e-6, a value of -1e-9 is reported here
    // although the eigenvalue check below accepts it.
    if (d == 1 && m.at(0, 0) < math::Decimal(0)) {
        auto finding = std::make_shared<LMICounterExample>(self, SATResult::SAT, problem, constraint);
        finding->error(m.at(0, 0));
        out.push_back(finding);
    }
    const bool hard = constraint.isHard() || solution.isFailed() || solution.isInfeasible();
    if (!checkPositivSemidefinite(m, hard)) {
        out.push_back(std::make_shared<LMICounterExample>(self, SATResult::SAT, problem, constraint));
    }
}

bool LMIEigenvalueValidator::checkPositivSemidefinite(const Matrix& matrix, bool hard) const
{
    // Repeated from validate because this method is public and can be called directly.
    if (matrix.isZero()) {
        return true;
    }
    math::Decimal lowest;
    try {
        lowest = eigenvalueSolver_->checkPositivSemidefinite(matrix).real();
    } catch (const SolverException& e) {
        if (reportIssues_) {
            std::cerr << "[ WW ] " << name() << ": Rejecting matrix: " << e.what() << std::endl;
        }
        // The setting only controls the message; the matrix is rejected either way.
        return false;
    }
    const double margin = hard ? hardMargin_ : softMargin_;
    // An eigenvalue equal to the margin passes. With a margin of -1e-6, -1e-5 is rejected, while
    // -1e-7 is accepted and at most logged.
    if (lowest < margin) {
        if (reportIssues_) {
            std::cerr << "[ WW ] " << name() << ": Rejecting negative eigenvalue: " << lowest << " < " << margin
                      << std::endl;
        }
        return false;
    }
    if (lowest < 0.0 && reportIssues_) {
        std::cerr << "[ WW ] " << name() << ": Accepting negative eigenvalue: " << margin << " < " << lowest
                  << " < 0.0" << std::endl;
    }
    return true;
}

bool LMIEigenvalueValidator::resolve(const LMICounterExample& finding, const LMISolution& solution,
                                     Replacements& replacements) const
{
    const auto& expression = finding.constraint().expression();
    if (expression.isZero() || expression.isConstant()) {
        throw utils::WrongUsage("Constraint does not containt a parameter");
    }
    for (const math::LinMatTerm& term : expression) {
        // The value is read with toScalar below, so terms with matrix parameters are passed over.
        if (!term.isTypeScalar() || !term.parameter().isScalar()) {
            continue;
        }
        const math::Parameter& p = term.parameter();
        const math::Decimal v = solution.value(p).toScalar();
        switch (p.resolutionType()) {
        case math::Parameter::ResolutionType::SLACK:
            // With a threshold of 0.001, a slack of -0.2 becomes 0. At 0.5 the break leaves only
            // the switch, and the loop tries the next term.
            if (v < positiveThreshold_) {
                replacements[p] = Matrix(1, 1, math::Decimal(0));
                return true;
            }
            break;
        case math::Parameter::ResolutionType::DOUBLING:
            // No threshold guards this case, so the search ends at the first doubling parameter:
            // -0.3 and 0.3 both become 0.6.
            replacements[p] = Matrix(1, 1, math::Decimal(2) * math::abs(v));
            return true;
        case math::Parameter::ResolutionType::HALVING:
            if (v < strictlyPositiveThreshold_) {
                // The magnitude makes the proposal non-negative: -0.4 becomes 0.2.
                replacements[p] = Matrix(1, 1, math::abs(v) / math::Decimal(2));
                return true;
            }
            break;
        default:
            break;
        }
    }
    // No term qualified, and replacements is as the caller passed it.
    return false;
}

} // namespace solver
