/*
 * Supplies neutral defaults for an optimizer: nothing to forget between solves and nothing
 * refined.
 */
#include "solver/sos/sos_optimizer.h"

namespace solver {

SOSOptimizer::~SOSOptimizer() = default;

void SOSOptimizer::reset() {}

bool SOSOptimizer::refine(optimization::ConstraintSystem<>&, SOSSolution&, bool)
{
    return false;
}

} // namespace solver
