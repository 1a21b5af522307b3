#ifndef KORVANTH_SOLVER_BASE_SETTINGS_H
#define KORVANTH_SOLVER_BASE_SETTINGS_H

#include <string>

#include "math/decimal.h"

namespace solver {

// The configured value of [section] key.
bool boolSetting(const std::string& section, const std::string& key);
int intSetting(const std::string& section, const std::string& key);

// The configured double, which must be finite: a NaN makes every comparison
// false, and a margin of NaN or infinity would accept everything. Otherwise
// raises SolverException "[Section] Key must be a finite number, not ...".
double finiteSetting(const std::string& section, const std::string& key);

// What a strictly positive parameter whose value is too small is set to:
// [Solver] SmallPositiveValue, but at least twice [ParameterValidator]
// StrictlyPositiveThreshold, so that the value passes the parameter
// validator's test (value > threshold). Computed exactly, so that no finite
// setting overflows; a non-finite one raises as in finiteSetting.
math::Decimal strictlyPositiveReplacement();

} // namespace solver

#endif
