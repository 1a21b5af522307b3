#ifndef KORVANTH_SOLVER_LMI_LMI_DIMENSION_REDUZER_H
#define KORVANTH_SOLVER_LMI_LMI_DIMENSION_REDUZER_H

#include "optimization/lmi_problem.h"
#include "solver/lmi/lmi_optimizer.h"

namespace solver {

// Removes the rows and columns that no term of a constraint's expression
// touches, and drops the constraints whose expression is zero.
class LMIDimensionReduzer : public LMIOptimizer {
public:
    LMIDimensionReduzer() = default;
    ~LMIDimensionReduzer() override;

    // Reduces one constraint in place; true when it changed.
    bool preprocess(optimization::LMIConstraint& constraint);
    void preprocess(optimization::LMIProblem& problem) override;
    // As preprocess of the problem; true when any constraint was reduced.
    bool refine(optimization::LMIProblem& problem, LMISolution& solution, bool aggressive) override;
    void postprocess(LMISolution& solution) override;

private:
    bool reduce(optimization::LMIProblem& problem);
};

} // namespace solver

#endif
