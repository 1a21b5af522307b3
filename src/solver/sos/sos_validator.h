#ifndef KORVANTH_SOLVER_SOS_SOS_VALIDATOR_H
#define KORVANTH_SOLVER_SOS_SOS_VALIDATOR_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "math/decimal.h"
#include "math/parameter.h"
#include "optimization/constraint_system.h"
#include "solver/sos/sos_counter_example.h"
#include "solver/sos/sos_solution.h"
#include "utils/shared_from_this.h"

namespace solver {

// A check of an SOS solution against its constraint system. Held by shared
// pointer: its findings point back at it.
class SOSValidator : public utils::inheritable_enable_shared_from_this<SOSValidator> {
public:
    typedef std::vector<std::shared_ptr<SOSCounterExample> > CounterExamples;

    SOSValidator() = default;
    virtual ~SOSValidator() = 0;

    virtual const std::string& name() const = 0;

    // Proposes in `replacements` new values that would remove the finding;
    // true when it proposed any. By default nothing.
    virtual bool resolve(const SOSCounterExample& finding, const SOSSolution& solution,
                         std::map<math::Parameter, math::Decimal>& replacements) const;

    // Appends the findings for one constraint.
    virtual void validate(const optimization::ConstraintSystem<>& system, const optimization::BaseConstraint<>& constraint,
                          const SOSSolution& solution, CounterExamples& out) const = 0;

    // The check of one constraint in two steps: `settle` decides it where
    // that is cheap (true when it did, its finding appended if it fails),
    // `decide` does the rest of validate's work for a constraint that
    // settle left open. By default nothing is cheap, and decide is validate.
    virtual bool settle(const optimization::ConstraintSystem<>& system,
                        const optimization::BaseConstraint<>& constraint, const SOSSolution& solution,
                        CounterExamples& out) const;
    virtual void decide(const optimization::ConstraintSystem<>& system,
                        const optimization::BaseConstraint<>& constraint, const SOSSolution& solution,
                        CounterExamples& out) const;

    // Appends the findings for the whole system, of every constraint that
    // is not nonessential, in the system's order: first what settle decides
    // of each; then decide for the ones left open, but only while `out`
    // holds no finding at all, neither one of settle's nor one that an
    // earlier check of the same solution put there (a parameter's sign).
    // A solution with any finding is rejected whatever the open constraints
    // give, so their costly checks (an SMT query may take minutes) could not
    // change the verdict on it, and skipping can only reject, never accept.
    // The next solve learns only from the findings there are: the points
    // that settle found, or none at all where only a sign rejected the
    // solution (the sign's own finding carries no point), so that an open
    // constraint that an SMT query would have refuted gives the deduction
    // nothing. With the deduction off, as by default, nothing learns from
    // points anyway.
    virtual void validate(const optimization::ConstraintSystem<>& system, const SOSSolution& solution,
                          CounterExamples& out) const;

protected:
    // When the constraint's expression with the solution's values inserted,
    // `q`, is a constant, decides it exactly: a value that violates the
    // relation with the margin becomes a finding with that value as its
    // error. True when `q` was a constant and so decided.
    bool settleConstant(const optimization::ConstraintSystem<>& system,
                        const optimization::BaseConstraint<>& constraint, const math::Polynomial& q,
                        const math::Decimal& margin, CounterExamples& out) const;
};

} // namespace solver

#endif
