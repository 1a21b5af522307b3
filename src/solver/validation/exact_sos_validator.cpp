/*
 * Judges a constraint of an SOS solution by the cheapest evidence first. Validation runs settle
 * and goes on to decide only when settle returns false. An exact certificate ends the check;
 * otherwise both steps are handed to the wrapped validator, and without one settle has the last
 * word.
 */
#include "solver/validation/exact_sos_validator.h"

#include "math/helpers.h"
#include "solver/sos/sos_counter_example.h"

namespace solver {

ExactSOSValidator::ExactSOSValidator(std::shared_ptr<const SOSValidator> smt) : smt_(std::move(smt)) {}

ExactSOSValidator::~ExactSOSValidator() = default;

const std::string& ExactSOSValidator::name() const
{
    static const std::string text("Exact Validator");
    return text;
}

void ExactSOSValidator::validate(const optimization::ConstraintSystem<>& system,
                                 const optimization::BaseConstraint<>& constraint, const SOSSolution& solution,
                                 std::vector<std::shared_ptr<SOSCounterExample>>& out) const
{
    if (!settle(system, constraint, solution, out)) {
        decide(system, constraint, solution, out);
    }
}

bool ExactSOSValidator::settle(const optimization::ConstraintSystem<>& system,
                               const optimization::BaseConstraint<>& constraint, const SOSSolution& solution,
                               std::vector<std::shared_ptr<SOSCounterExample>>& out) const
{
    if (solution.isCertified(constraint)) {
        return true;
    }
    // The wrapped validator's answer is returned as it is, so the constant test below runs only
    // without one.
    if (smt_) {
        return smt_->settle(system, constraint, solution, out);
    }
    if (!settleConstant(system, constraint, solution.insertInto(constraint.expression()),
                        math::getZero<math::Decimal>(), out)) {
        // MAYBE_SAT records that the constraint is unproven, not that it is refuted. The result is
        // still true, since decide has nothing to add without a wrapped validator.
        out.push_back(
            std::make_shared<SOSCounterExample>(shared_from_this(), SATResult::MAYBE_SAT, system, constraint));
    }
    return true;
}

void ExactSOSValidator::decide(const optimization::ConstraintSystem<>& system,
                               const optimization::BaseConstraint<>& constraint, const SOSSolution& solution,
                               std::vector<std::shared_ptr<SOSCounterExample>>& out) const
{
    if (smt_) {
        smt_->decide(system, constraint, solution, out);
    }
}

} // namespace solver
