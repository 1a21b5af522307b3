/*
 * Turns violated constraints into tighter demands on a constraint system. The batch method sends
 * each inequality finding to strenghtenConstraint when its expression has no variables, and
 * otherwise to the single-finding method, which puts the counterexample's point into expression
 * and gap. Both paths lower a gap by margin(), and both can end in add(), which appends a new
 * constraint. count_ grows over the object's whole life and decides when batches stop, so a fresh
 * object starts again from 0.
 */
#include "solver/sos/sos_constraint_deducer.h"

#include <iostream>
#include <sstream>

#include "solver/base/settings.h"
#include "solver/base/solver_exception.h"
#include "utils/exception.h"

namespace solver {

SOSConstraintDeducer::SOSConstraintDeducer()
    : report_(boolSetting("SOSConstraintDeduction", "Report")),
      inheritNecessity_(boolSetting("SOSConstraintDeduction", "InheritConstraintNecessity")),
      errorMultiplier_(finiteSetting("SOSConstraintDeduction", "ErrorMultiplier")),
      maxExtraConstraints_(intSetting("SOSConstraintDeduction", "MaxExtraConstraints")),
      count_(0)
{
    // A negative multiplier would turn the safety margin into a concession.
    if (errorMultiplier_ < 0) {
        std::ostringstream message;
        message << "[SOSConstraintDeduction] ErrorMultiplier must not be negative, not " << errorMultiplier_;
        throw SolverException(message.str());
    }
}

// The absolute value makes the margin independent of the error's sign: an error of -0.5 with a
// multiplier of 2 gives 1. An error or a multiplier of 0 gives no margin.
math::Decimal SOSConstraintDeducer::margin(const SOSCounterExample& finding) const
{
    return math::abs(finding.error()) * math::Decimal(errorMultiplier_);
}

bool SOSConstraintDeducer::deduceExtraConstraints(optimization::ConstraintSystem<>& system,
                                                  const std::vector<std::shared_ptr<SOSCounterExample>>& findings)
{
    const int limit = maxExtraConstraints_ == -1 ? UNLIMITED_CAP : maxExtraConstraints_;
    // Tested once per batch and strictly: with a limit of 5, a count of 5 still lets a batch
    // through, and that batch may carry the count past 5. A negative limit other than -1 stops
    // every batch.
    if (count_ > limit) {
        return false;
    }
    const int before = count_;
    bool changed = false;
    for (const std::shared_ptr<SOSCounterExample>& finding : findings) {
        if (!finding) {
            throw utils::NullPointerException("counterexample is nullpointer");
        }
        const optimization::BaseConstraint<>& violated = finding->constraint();
        if (violated.type() == math::RelationType::EQ) {
            continue;
        }
        // Without variables in the expression, a point would change nothing there, so the existing
        // gap is tightened instead.
        const bool step = violated.expression().noSymbol() ? strenghtenConstraint(system, *finding)
                                                           : deduceExtraConstraints(system, *finding);
        // step is computed before the || so that a finding is still worked on after an earlier one
        // changed the system.
        changed = step || changed;
    }
    std::cerr << "More constraints: " << count_ << " diff: " << count_ - before << std::endl;
    return changed;
}

bool SOSConstraintDeducer::deduceExtraConstraints(optimization::ConstraintSystem<>& system,
                                                  const SOSCounterExample& finding)
{
    const optimization::BaseConstraint<>& violated = finding.constraint();
    if (violated.type() == math::RelationType::EQ) {
        return false;
    }
    if (report_) {
        std::cerr << "[ II ] analysing violated constraint: " << violated << std::endl;
    }
    // Copies, because substituteSymbol works in place and the finding keeps its constraint. An
    // expression a*x at x = 2 becomes 2*a, a demand on the parameter a alone.
    ParamPolynomial expression = violated.expression();
    ParamPolynomial gap = violated.gap();
    expression.substituteSymbol(finding.values());
    gap.substituteSymbol(finding.values());
    // A finding without a complete point (Z3 gave no usable model) tells
    // nothing about the parameters.
    if (!expression.noSymbol() || !gap.noSymbol()) {
        return false;
    }
    return add(system, violated, expression, gap, margin(finding));
}

bool SOSConstraintDeducer::strenghtenConstraint(optimization::ConstraintSystem<>& system,
                                                const SOSCounterExample& finding)
{
    const optimization::BaseConstraint<>& violated = finding.constraint();
    if (violated.type() == math::RelationType::EQ) {
        return false;
    }
    const math::Decimal m = margin(finding);
    if (report_) {
        std::cerr << "[ II ] analysing violated constraint: " << violated << std::endl;
    }
    // Matching compares the relation's type, not the whole relation: the gap
    // of a constraint strengthened before differs from the violated one's.
    std::vector<optimization::BaseConstraint<> > constraints;
    bool matched = false;
    int strengthened = 0;
    for (const optimization::BaseConstraint<>& c : system.constraints()) {
        if (c.type() != violated.type() || !(c.premises() == violated.premises()) ||
            !(c.expression() == violated.expression())) {
            constraints.push_back(c);
            continue;
        }
        matched = true;
        // A zero margin would leave the gap as it is. The constraint still counts as matched,
        // which keeps add() from being asked for a duplicate.
        if (math::is_zero(m)) {
            constraints.push_back(c);
            continue;
        }
        optimization::BaseConstraint<> copy(c);
        // A gap of 3 and a margin of 1 give 2. A second finding on the same constraint starts from
        // that 2, so margins accumulate.
        copy.gap(c.gap() - ParamPolynomial(m, ParamPolynomial::Term::getDefaultParameter()));
        if (report_) {
            std::cerr << "[ II ] strengthened a constraint: " << copy << std::endl;
        }
        constraints.push_back(copy);
        ++strengthened;
    }
    if (!matched) {
        return add(system, violated, violated.expression(), violated.gap(), m);
    }
    if (strengthened == 0) {
        return false;
    }
    // Assigned only after the loop, which reads system.constraints(). The list also holds the
    // untouched constraints, in their old order.
    system.assignConstraints(constraints.begin(), constraints.end());
    count_ += strengthened;
    return true;
}

bool SOSConstraintDeducer::add(optimization::ConstraintSystem<>& system, const optimization::BaseConstraint<>& violated,
                               const ParamPolynomial& expression, const ParamPolynomial& gap, const math::Decimal& m)
{
    const optimization::BaseConstraint<> deduced(
        expression, gap - ParamPolynomial(m, ParamPolynomial::Term::getDefaultParameter()), violated.type(),
        inheritNecessity_ ? violated.necessity() : optimization::ConstraintNecessity::NONE);
    if (report_) {
        std::cerr << "[ II ] deduced a new constraint: " << deduced << std::endl;
    }
    // Only growth of the system counts as a change: if addConstraint leaves the size as it was,
    // count_ stays and the result is false.
    const std::size_t before = system.constraints().size();
    system.addConstraint(deduced);
    const std::size_t after = system.constraints().size();
    if (after <= before) {
        return false;
    }
    count_ += static_cast<int>(after - before);
    return true;
}

} // namespace solver
