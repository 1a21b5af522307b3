#ifndef KORVANTH_SOLVER_LMI_LMI_VALIDATOR_H
#define KORVANTH_SOLVER_LMI_LMI_VALIDATOR_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "math/decimal.h"
#include "math/matrix.h"
#include "math/parameter.h"
#include "optimization/lmi_problem.h"
#include "solver/lmi/lmi_counter_example.h"
#include "solver/lmi/lmi_solution.h"
#include "utils/shared_from_this.h"

namespace solver {

// A check of an LMI solution against its problem. Held by shared pointer:
// its findings point back at it.
class LMIValidator : public utils::inheritable_enable_shared_from_this<LMIValidator> {
public:
    typedef std::vector<std::shared_ptr<LMICounterExample> > CounterExamples;
    typedef std::map<math::Parameter, math::Matrix > Replacements;

    LMIValidator() = default;
    virtual ~LMIValidator() = 0;

    // The display name, owned by the validator class.
    virtual const std::string& name() const = 0;

    // Proposes in `replacements` new values that would remove the finding;
    // true when it proposed any. By default nothing.
    virtual bool resolve(const LMICounterExample& finding, const LMISolution& solution,
                         Replacements& replacements) const;

    // Appends the findings for one constraint.
    virtual void validate(const optimization::LMIProblem& problem, const optimization::LMIConstraint& constraint,
                          const LMISolution& solution, CounterExamples& out) const = 0;

    // Appends the findings for the whole problem; by default those of every
    // constraint that is not nonessential, in order.
    virtual void validate(const optimization::LMIProblem& problem, const LMISolution& solution,
                          CounterExamples& out) const;
};

} // namespace solver

#endif
