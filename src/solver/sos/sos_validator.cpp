/*
 * Checks a solution against a system in two passes, cheap before costly. The first lets settle
 * decide what it can; the second hands the constraints left open to decide, and is skipped once
 * there is a finding. A subclass that overrides neither step gets its own validate called for each
 * constraint left open.
 */
#include "solver/sos/sos_validator.h"

#include "solver/checks/z3_check.h"

namespace solver {

SOSValidator::~SOSValidator() = default;

bool SOSValidator::resolve(const SOSCounterExample&, const SOSSolution&, std::map<math::Parameter, math::Decimal>&) const
{
    return false;
}

bool SOSValidator::settle(const optimization::ConstraintSystem<>&, const optimization::BaseConstraint<>&,
                          const SOSSolution&, CounterExamples&) const
{
    return false;
}

void SOSValidator::decide(const optimization::ConstraintSystem<>& system,
                          const optimization::BaseConstraint<>& constraint, const SOSSolution& solution,
                          CounterExamples& out) const
{
    validate(system, constraint, solution, out);
}

void SOSValidator::validate(const optimization::ConstraintSystem<>& system, const SOSSolution& solution,
                            CounterExamples& out) const
{
    // The pointers lead into the system's own constraints, so the system must stay unchanged until
    // the second pass is done.
    std::vector<const optimization::BaseConstraint<>*> open;
    for (const optimization::BaseConstraint<>& constraint : system.constraints()) {
        if (!constraint.isNonessential() && !settle(system, constraint, solution, out)) {
            open.push_back(&constraint);
        }
    }
    if (!out.empty()) {
        return;
    }
    for (const optimization::BaseConstraint<>* constraint : open) {
        decide(system, *constraint, solution, out);
    }
}

bool SOSValidator::settleConstant(const optimization::ConstraintSystem<>& system,
                                  const optimization::BaseConstraint<>& constraint, const math::Polynomial& q,
                                  const math::Decimal& margin, CounterExamples& out) const
{
    if (!q.isConstant()) {
        return false;
    }
    const math::Decimal c = q.coefficient();
    if (violatesRelation(constraint.type(), c, margin)) {
        auto finding = std::make_shared<SOSCounterExample>(shared_from_this(), SATResult::SAT, system, constraint);
        finding->error(c);
        out.push_back(finding);
    }
    // True also for a violated relation: it means the constraint is decided, not that it holds.
    return true;
}

} // namespace solver
