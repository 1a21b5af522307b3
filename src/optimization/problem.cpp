/*
 * Gives the virtual destructor its single definition, out of line.
 */
#include "optimization/problem.h"

namespace optimization {

Problem::~Problem() = default;

} // namespace optimization
