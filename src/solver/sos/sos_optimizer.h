#ifndef KORVANTH_SOLVER_SOS_SOS_OPTIMIZER_H
#define KORVANTH_SOLVER_SOS_SOS_OPTIMIZER_H

#include "optimization/constraint_system.h"
#include "solver/sos/sos_solution.h"

namespace solver {

// A transformation of a constraint system before, between and after the
// solves of one SOS solve loop.
class SOSOptimizer {
public:
    SOSOptimizer() = default;
    virtual ~SOSOptimizer() = 0;

    // Forgets what earlier solves learned; by default nothing.
    virtual void reset();
    virtual void preprocess(optimization::ConstraintSystem<>& system) = 0;
    // True when it changed the system; `aggressive` asks for a bolder
    // refinement. By default nothing changes.
    virtual bool refine(optimization::ConstraintSystem<>& system, SOSSolution& solution, bool aggressive);
    virtual void postprocess(SOSSolution& solution) = 0;
};

} // namespace solver

#endif
