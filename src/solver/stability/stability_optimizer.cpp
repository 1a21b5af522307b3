/*
 * Gives the pure virtual destructor the body derived destructors call, and hooks defaults that
 * change nothing.
 */
#include "solver/stability/stability_optimizer.h"

namespace solver {

StabilityOptimizer::~StabilityOptimizer() = default;

void StabilityOptimizer::reset() {}

bool StabilityOptimizer::refine(optimization::StabilityProblem&, StabilitySolution&)
{
    return false;
}

} // namespace solver
