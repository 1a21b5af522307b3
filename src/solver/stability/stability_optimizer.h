#ifndef KORVANTH_SOLVER_STABILITY_STABILITY_OPTIMIZER_H
#define KORVANTH_SOLVER_STABILITY_STABILITY_OPTIMIZER_H

#include "optimization/stability_problem.h"
#include "solver/stability/stability_solution.h"

namespace solver {

// A hook the stability problem solver runs around each solve: it may
// rewrite the problem before the translation, refine it after a solution and
// complete the solution at the end.
class StabilityOptimizer {
public:
    StabilityOptimizer() = default;
    StabilityOptimizer(const StabilityOptimizer&) = default;
    StabilityOptimizer& operator=(const StabilityOptimizer&) = default;
    virtual ~StabilityOptimizer() = 0;

    virtual void reset();
    virtual void preprocess(optimization::StabilityProblem& problem) = 0;
    // Whether the problem changed; no change unless overridden.
    virtual bool refine(optimization::StabilityProblem& problem, StabilitySolution& solution);
    virtual void postprocess(StabilitySolution& solution) = 0;
};

} // namespace solver

#endif
