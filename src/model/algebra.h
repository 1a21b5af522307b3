#ifndef KORVANTH_MODEL_ALGEBRA_H
#define KORVANTH_MODEL_ALGEBRA_H

#include <map>
#include <ostream>

// The algebra the constraint-graph pieces are made of (its instances are
// named in math/fwd.h).
#include "math/decimal.h"
#include "math/param_polynomial.h"
#include "math/parameter.h"
#include "math/polynomial.h"
#include "math/relation.h"
#include "math/symbol.h"

namespace model {

// "x" assign "p" for every entry, in variable order, joined by ", ": the
// printed form of flows and resets.
std::ostream& writeAssignments(std::ostream& os, const std::map<math::Symbol, math::Polynomial>& entries,
                               const char* assign);

} // namespace model

#endif
