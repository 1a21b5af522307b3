#ifndef KORVANTH_SOLVER_LMI_LMI_OPTIMIZER_H
#define KORVANTH_SOLVER_LMI_LMI_OPTIMIZER_H

#include "optimization/lmi_problem.h"
#include "solver/lmi/lmi_solution.h"

namespace solver {

// A transformation of an LMI problem before, between and after the solves
// of one LMI solve loop.
class LMIOptimizer {
public:
    LMIOptimizer() = default;
    virtual ~LMIOptimizer() = 0;

    // Forgets what earlier solves learned; by default nothing.
    virtual void reset();
    // Transforms the problem before the first solve.
    virtual void preprocess(optimization::LMIProblem& problem) = 0;
    // Transforms the problem after a solve, using its solution; true when
    // anything changed. `aggressive` asks for a bolder refinement. By
    // default nothing changes.
    virtual bool refine(optimization::LMIProblem& problem, LMISolution& solution, bool aggressive);
    // Asks every later refine of this solve to take all it finds at once
    // instead of a few per solve; reset() takes the request back. By default
    // nothing changes.
    virtual void takeAllAtOnce();
    // Puts into the final solution what the transformations took out of the
    // problem.
    virtual void postprocess(LMISolution& solution) = 0;
};

} // namespace solver

#endif
