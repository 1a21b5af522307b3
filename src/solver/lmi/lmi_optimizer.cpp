/*
 * Optional steps do nothing by default; the pure virtual destructor still needs its body.
 */
#include "solver/lmi/lmi_optimizer.h"

namespace solver {

LMIOptimizer::~LMIOptimizer() = default;

void LMIOptimizer::reset() {}

void LMIOptimizer::takeAllAtOnce() {}

bool LMIOptimizer::refine(optimization::LMIProblem&, LMISolution&, bool)
{
    return false;
}

} // namespace solver
