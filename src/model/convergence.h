#ifndef KORVANTH_MODEL_CONVERGENCE_H
#define KORVANTH_MODEL_CONVERGENCE_H

#include <set>
#include <vector>

#include "math/symbol.h"
#include "model/dynamic.h"
#include "model/sub_mode.h"

namespace model {

// The variables that the alpha, beta and gamma terms of a condition must
// cover: those marked convergent, and what one pass of propagation along the
// flows adds (see below). Every overload adds to out and returns it.
std::set<math::Symbol>& collectConvergentVariables(const std::set<math::Symbol>& vars,
                                                   const std::vector<CGDynamic>& dynamics,
                                                   std::set<math::Symbol>& out);
std::set<math::Symbol>& collectConvergentVariables(const std::set<math::Symbol>& vars,
                                                   const std::vector<CGSubMode>& subModes,
                                                   std::set<math::Symbol>& out);

// One pass, not repeated to a fixed point: for every r of rhs and then every
// l of lhs, both in name order, when l is already in out and its flow uses r,
// r and everything the flow of l uses join out. A variable that joins during
// the pass propagates only to symbols visited after it.
std::set<math::Symbol>& collectConvergentVariables(const std::set<math::Symbol>& lhs,
                                                   const std::set<math::Symbol>& rhs,
                                                   const CGDynamic::Dependencies& deps,
                                                   std::set<math::Symbol>& out);

} // namespace model

#endif
