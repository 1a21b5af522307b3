#ifndef KORVANTH_SOLVER_BASE_REFINE_H
#define KORVANTH_SOLVER_BASE_REFINE_H

namespace solver {

// One refinement step of a solver level: every optimizer refines gently;
// only when none of them changed anything is each asked in turn for a bolder
// refinement, and the first that changes something ends the step. True when
// the problem changed.
template<class Optimizers, class Problem, class Solution>
bool refineWith(const Optimizers& optimizers, Problem& problem, Solution& solution)
{
    bool changed = false;
    for (const auto& optimizer : optimizers) {
        changed = optimizer->refine(problem, solution, false) || changed;
    }
    if (changed) {
        return true;
    }
    for (const auto& optimizer : optimizers) {
        if (optimizer->refine(problem, solution, true)) {
            return true;
        }
    }
    return false;
}

} // namespace solver

#endif
