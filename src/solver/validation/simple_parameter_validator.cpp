/*
 * Checks the sign requirements of single parameters, for LMI and for SOS solutions alike. The
 * overloads taking a constraint, a problem or a system collect the parameters and pass them one by
 * one to the overload for a single parameter, which asks issue for a verdict and turns a rejection
 * into a finding on a constraint made of that parameter alone. LMI findings can go to resolve,
 * which relies on that one-term shape to know which value to replace. LMI values are judged with
 * the configured tolerances, SOS values by stricter limits.
 */
#include "solver/validation/simple_parameter_validator.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <set>

#include "math/lin_mat_term.h"
#include "solver/base/settings.h"
#include "utils/exception.h"

namespace solver {

namespace {

using math::Matrix;

// Besides being printed, these pointers serve as verdicts: the SOS overload compares the address
// it gets from issue with NOT_POSITIVE. Return these constants themselves, not copies of their
// text.
const char* const NOT_POSITIVE = " should be positive, but has value ";
const char* const NOT_STRICTLY_POSITIVE = " should be strictly positive, but has value ";

Matrix oneByOne(const math::Decimal& value)
{
    return Matrix(1, 1, value);
}

} // namespace

SimpleParameterValidator::SimpleParameterValidator()
    : reportIssues_(boolSetting("ParameterValidator", "ReportIssues"))
    , positiveThreshold_(finiteSetting("ParameterValidator", "PositiveThreshold"))
    , strictlyPositiveThreshold_(finiteSetting("ParameterValidator", "StrictlyPositiveThreshold"))
    , strictlyPositiveReplacement_(strictlyPositiveReplacement())
{
}

SimpleParameterValidator::~SimpleParameterValidator() = default;

const std::string& SimpleParameterValidator::name() const
{
    static const std::string name = "Simple Parameter Validator";
    return name;
}

// Returns null when the value is acceptable, else the constant naming the broken requirement. The
// result does not depend on whether issues are reported.
const char* SimpleParameterValidator::issue(const math::Parameter& parameter, const math::Decimal& value,
                                            bool exact) const
{
    // An exact check allows no negative tolerance: a threshold of -1e-6 is raised to 0, so -1e-7
    // passes the numeric check but fails here. A threshold of 0.01 would stay as it is.
    const double positive = exact ? std::max(positiveThreshold_, 0.0) : positiveThreshold_;
    // In the exact check any value above 0 counts as strictly positive, however small.
    const double strictlyPositive = exact ? 0.0 : strictlyPositiveThreshold_;
    const char* text = nullptr;
    // The comparisons differ at the limit: a value equal to its threshold passes as positive but
    // fails as strictly positive. For a parameter that answers true to both questions, the first
    // failure decides the text.
    if (parameter.isPositive() && value < positive) {
        text = NOT_POSITIVE;
    } else if (parameter.isStrictlyPositive() && value <= strictlyPositive) {
        text = NOT_STRICTLY_POSITIVE;
    }
    if (text != nullptr && reportIssues_) {
        std::cerr << "[ WW ] " << name() << " rejecting: Parameter " << parameter << text << value << std::endl;
    }
    return text;
}

void SimpleParameterValidator::validate(const optimization::LMIProblem& problem, const math::Parameter& parameter,
                                        const LMISolution& solution, LMIValidator::CounterExamples& out) const
{
    if (!parameter.isScalar()) {
        std::cerr << "[ WW ] Parameter validation for non-scalar parameters is not yet implemented" << std::endl;
        return;
    }
    const math::Decimal value = solution.value(parameter).toScalar();
    if (issue(parameter, value, false) == nullptr) {
        return;
    }
    // A finding has to carry a constraint, so one is built with the single term 1 * parameter.
    // resolve throws on an expression with more terms, so keep it to this one.
    optimization::LMIConstraint constraint(parameter.dimension(), optimization::ConstraintNecessity::NONE);
    constraint.addTerm(math::LinMatTerm(parameter, oneByOne(math::Decimal(1))));
    // The qualifier picks the LMI base, as a finding of this kind names an LMI validator; the SOS
    // overload picks the other base.
    auto finding = std::make_shared<LMICounterExample>(LMIValidator::shared_from_this(), SATResult::SAT, problem,
                                                       constraint);
    finding->error(value);
    out.push_back(finding);
}

void SimpleParameterValidator::validate(const optimization::LMIProblem& problem,
                                        const optimization::LMIConstraint& constraint, const LMISolution& solution,
                                        LMIValidator::CounterExamples& out) const
{
    // The set holds a parameter once even if several terms use it, so one call gives at most one
    // finding for it.
    std::set<math::Parameter> parameters;
    constraint.parameters(parameters);
    for (const math::Parameter& parameter : parameters) {
        validate(problem, parameter, solution, out);
    }
}

void SimpleParameterValidator::validate(const optimization::LMIProblem& problem, const LMISolution& solution,
                                        LMIValidator::CounterExamples& out) const
{
    std::set<math::Parameter> parameters;
    problem.parameters(parameters);
    for (const math::Parameter& parameter : parameters) {
        validate(problem, parameter, solution, out);
    }
}

void SimpleParameterValidator::validate(const optimization::ConstraintSystem<>& system,
                                        const math::Parameter& parameter, const SOSSolution& solution,
                                        SOSValidator::CounterExamples& out) const
{
    // The SOS solution yields a plain number, so no test for matrix parameters is needed before
    // the exact check.
    const math::Decimal value = solution.value(parameter);
    const char* text = issue(parameter, value, true);
    if (text == nullptr) {
        return;
    }
    // States the broken requirement as a constraint on the parameter p itself: p >= 0 for a
    // positive one, p > 0 for a strictly positive one.
    const optimization::BaseConstraint<> constraint(
        SOSSolution::ParamPolynomial(math::Decimal(1), parameter),
        text == NOT_POSITIVE ? math::RelationType::GE : math::RelationType::GT,
        optimization::ConstraintNecessity::NONE);
    auto finding = std::make_shared<SOSCounterExample>(SOSValidator::shared_from_this(), SATResult::SAT, system,
                                                       constraint);
    finding->error(value);
    out.push_back(finding);
}

void SimpleParameterValidator::validate(const optimization::ConstraintSystem<>& system,
                                        const optimization::BaseConstraint<>& constraint, const SOSSolution& solution,
                                        SOSValidator::CounterExamples& out) const
{
    std::set<math::Parameter> parameters;
    constraint.parameters(parameters);
    for (const math::Parameter& parameter : parameters) {
        validate(system, parameter, solution, out);
    }
}

void SimpleParameterValidator::validate(const optimization::ConstraintSystem<>& system, const SOSSolution& solution,
                                        SOSValidator::CounterExamples& out) const
{
    std::set<math::Parameter> parameters;
    system.parameters(parameters);
    for (const math::Parameter& parameter : parameters) {
        validate(system, parameter, solution, out);
    }
}

// Proposes a value for the finding's only parameter according to its resolution kind. False means
// that no replacement is offered and the map is untouched; the solution is not changed in either
// case.
bool SimpleParameterValidator::resolve(const LMICounterExample& finding, const LMISolution& solution,
                                       LMIValidator::Replacements& replacements) const
{
    const auto& expression = finding.constraint().expression();
    if (expression.isZero() || expression.isConstant()) {
        throw utils::WrongUsage("Constraint does not containt a parameter");
    }
    // With several terms it would be unclear which parameter to change, so such a finding counts
    // as a caller's error rather than as unresolvable.
    if (expression.terms().size() != 1) {
        throw utils::WrongUsage("Constraint does not containt exactly one term");
    }
    const math::Parameter& p = expression.terms().front().parameter();
    if (!p.isScalar()) {
        return false;
    }
    const Matrix& old = solution.value(p);
    const math::Decimal v = old.toScalar();
    const math::Decimal zero(0);

    Matrix proposal;
    const char* report = nullptr;
    switch (p.resolutionType()) {
    case math::Parameter::ResolutionType::NONE:
        return false;
    case math::Parameter::ResolutionType::SLACK:
        // Only a negative slack is replaced. This case stores its result and returns by itself,
        // because its message differs from the shared one at the end.
        if (!(v < zero)) {
            return false;
        }
        if (reportIssues_) {
            std::cerr << "[ II ] Removing slack variable " << p << " was " << old << std::endl;
        }
        replacements[p] = oneByOne(zero);
        return true;
    case math::Parameter::ResolutionType::ROUNDING: {
        // Only values that math::nearZero accepts count as rounding noise. A clearly negative
        // value, say -3, is a real violation, and rounding leaves it alone.
        const bool negativeNearZero = v < zero && math::nearZero(v);
        // With a threshold of 1e-6, the values 0 and 1e-6 are both replaced, while 0.5 yields
        // false.
        if (p.isStrictlyPositive() && (negativeNearZero || (v >= zero && v <= strictlyPositiveThreshold_))) {
            // The small positive value alone may not pass the strictly
            // positive test of this very validator.
            proposal = oneByOne(strictlyPositiveReplacement_);
        } else if (p.isPositive() && !p.isStrictlyPositive() && negativeNearZero) {
            // Zero is enough here, since the parameter need not be strictly positive.
            proposal = oneByOne(zero);
        } else {
            return false;
        }
        report = "[ II ] Rounding ";
        break;
    }
    case math::Parameter::ResolutionType::DOUBLING:
        if (!(v < zero)) {
            return false;
        }
        // Flips the sign and moves further from zero: -0.3 becomes 0.6. Values of 0 and above were
        // turned away before.
        proposal = oneByOne(math::Decimal(2) * math::abs(v));
        report = "[ II ] Trying to resolve violation on ";
        break;
    case math::Parameter::ResolutionType::HALVING:
        if (!(v < zero)) {
            return false;
        }
        // Flips the sign but stays closer to zero: -0.3 becomes 0.15.
        proposal = oneByOne(math::abs(v) * math::Decimal(0.5));
        report = "[ II ] Trying to resolve violation on ";
        break;
    default:
        // A new resolution kind needs a case of its own; falling through would store an empty
        // matrix as the proposal.
        throw utils::InternalError("unhandled case");
    }
    // Each case that gets here has set both report and proposal, so the pointer is not null when
    // printed.
    if (reportIssues_) {
        std::cerr << report << p << " from " << old << " to " << proposal << std::endl;
    }
    // Overwrites a replacement already stored for this parameter.
    replacements[p] = proposal;
    return true;
}

} // namespace solver
