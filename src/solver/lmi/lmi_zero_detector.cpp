#include "solver/lmi/lmi_zero_detector.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "math/lin_mat_term.h"
#include "solver/base/settings.h"
#include "utils/exception.h"

namespace solver {

namespace {


// One parameter that refine fixes: its value in the solution and what it is
// fixed to.
struct LMIParamReplacement {
    math::Parameter parameter;
    math::Decimal oldValue;
    LMIZeroDetector::Matrix newValue;

    bool operator<(const LMIParamReplacement& other) const { return oldValue < other.oldValue; }
};

LMIZeroDetector::Matrix scalar(const math::Decimal& value)
{
    return LMIZeroDetector::Matrix(1, 1, value);
}

} // namespace

LMIZeroDetector::LMIZeroDetector()
    : maxRefineVars_(intSetting("LMISolver", "MaxRefineVarsPerSolve"))
    , strictlyPositiveValue_(strictlyPositiveReplacement())
{
}

LMIZeroDetector::~LMIZeroDetector() = default;

void LMIZeroDetector::reset()
{
    fixed_.clear();
    allAtOnce_ = false;
    infeasible_ = false;
}

void LMIZeroDetector::takeAllAtOnce()
{
    allAtOnce_ = true;
}

void LMIZeroDetector::analyze(const optimization::LMIConstraint& constraint)
{
    // Every diagonal entry (i, i) is scanned along the terms in order; only
    // non-zero entries can end a scan or name a parameter, so each term is
    // read once, through its stored entries.
    const auto entries = constraint.expression() + constraint.gap();
    const std::uint32_t d = constraint.dimension();
    std::vector<bool> ended(d, false);
    std::vector<std::vector<math::Parameter> > forced(d);
    for (const math::LinMatTerm& term : entries) {
        if (term.isTypeNone()) {
            continue; // an empty term is zero
        }
        if (term.isTypeProduct()) {
            ended.assign(d, true);
            break;
        }
        if (!term.isTypeScalar() && !term.isTypeConstant()) {
            throw utils::InternalError("unhandled case");
        }
        const bool scalar = term.isTypeScalar();
        const bool positive = scalar && term.parameter().isPositive();
        term.matrix().forEachNonZero([&](std::uint32_t r, std::uint32_t c, const math::Decimal& entry) {
            if (r != c || r >= d || ended[r]) {
                return;
            }
            if (!scalar) {
                ended[r] = entry > math::Decimal(0);
            } else if (positive && entry < math::Decimal(0)) {
                forced[r].push_back(term.parameter());
            } else {
                ended[r] = true;
            }
        });
    }
    for (std::uint32_t i = 0; i < d; ++i) {
        if (ended[i]) {
            continue;
        }
        for (const math::Parameter& parameter : forced[i]) {
            fixed_[parameter] = Matrix(parameter.dimension(), parameter.dimension(), math::Decimal(0));
            infeasible_ = infeasible_ || parameter.isStrictlyPositive();
        }
    }
}

void LMIZeroDetector::preprocess(optimization::LMIProblem& problem)
{
    for (const optimization::LMIConstraint& constraint : problem.constraints()) {
        analyze(constraint);
    }
    problem.substituteParam(fixed_);
}

bool LMIZeroDetector::refine(optimization::LMIProblem& problem, LMISolution& solution, bool aggressive)
{
    std::vector<LMIParamReplacement> replacements;
    for (const auto& [parameter, value] : solution.values()) {
        // A weight that is not a number is not 0 either.
        if (parameter.isAlwaysFree() || !(parameter.weight() == 0.0) || !parameter.isScalar()) {
            continue;
        }
        const math::Decimal v = value.toScalar();
        if (parameter.isStrictlyPositive() && v <= math::Decimal(0)) {
            replacements.push_back({parameter, v, scalar(strictlyPositiveValue_)});
        } else if (parameter.isPositive() && v < math::Decimal(0)) {
            replacements.push_back({parameter, v, scalar(math::Decimal(0))});
        } else if (aggressive && parameter.isNoneType() && v != math::Decimal(0) && math::nearZero(v)) {
            replacements.push_back({parameter, v, scalar(math::Decimal(0))});
        }
    }
    // With a limit of 0 (or below -1) nothing would be fixed, and reporting a
    // change then would have the problem solved again and again.
    std::size_t count = replacements.size();
    if (maxRefineVars_ != -1 && !(allAtOnce_ && maxRefineVars_ > 0)) {
        count = maxRefineVars_ < 0 ? 0 : std::min(count, static_cast<std::size_t>(maxRefineVars_));
    }
    if (count == 0) {
        return false;
    }
    std::stable_sort(replacements.begin(), replacements.end());

    std::cerr << "[ II ] Refine constraint system:" << std::endl << "[ II ] Fixing the following parameters:";
    for (std::size_t k = 0; k < count; ++k) {
        const LMIParamReplacement& r = replacements[k];
        std::cerr << " " << r.parameter << "(" << r.parameter.type() << ")"
                  << ":=" << r.newValue << "(was" << r.oldValue << ")";
        fixed_[r.parameter] = r.newValue;
        solution.setValue(r.parameter, r.newValue);
    }
    std::cerr << std::endl;

    problem.substituteParam(fixed_);
    for (const optimization::LMIConstraint& constraint : problem.constraints()) {
        analyze(constraint);
    }
    problem.substituteParam(fixed_);
    return true;
}

void LMIZeroDetector::postprocess(LMISolution& solution)
{
    for (const auto& [parameter, value] : fixed_) {
        solution.setValue(parameter, value);
    }
    // A strictly positive parameter forced to 0 shows that the problem as
    // refined has no solution, whatever the solver answered without it, and
    // the 0 written here would break the parameter's sign.
    if (infeasible_) {
        solution.setInvalid();
    }
}

} // namespace solver
