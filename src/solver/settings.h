#ifndef KORVANTH_SOLVER_SETTINGS_H
#define KORVANTH_SOLVER_SETTINGS_H

#include <string>

namespace solver {

// The configured double, which must be finite: a NaN makes every comparison
// false, and a margin of NaN or infinity would accept everything. Otherwise
// raises SolverException "[Section] Key must be a finite number, not ...".
double finiteSetting(const std::string& section, const std::string& key);

} // namespace solver

#endif
