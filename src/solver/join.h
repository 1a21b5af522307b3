#ifndef KORVANTH_SOLVER_JOIN_H
#define KORVANTH_SOLVER_JOIN_H

#include "utils/string_join.h"

namespace solver {

// The solver's printers name the join unqualified.
using utils::writeJoined;

} // namespace solver

#endif
