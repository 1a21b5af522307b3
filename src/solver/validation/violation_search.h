#ifndef KORVANTH_SOLVER_VALIDATION_VIOLATION_SEARCH_H
#define KORVANTH_SOLVER_VALIDATION_VIOLATION_SEARCH_H

#include <map>
#include <set>
#include <vector>

#include "math/decimal.h"
#include "math/polynomial.h"
#include "math/relation.h"
#include "math/relation_type.h"
#include "math/symbol.h"

namespace solver {

// A point where a constraint fails, proven in exact arithmetic.
struct Violation {
    std::map<math::Symbol, math::Decimal> point;
    // The expression's exact value at the point.
    math::Decimal value;
};

// Looks for a point that satisfies every premise and breaks `expression type
// 0` beyond `margin` (in the sense of violatesRelation), as an SMT query
// would, but without one: points along the axes and random directions at
// radii from 2^-16 to 2^16, a few steps of descent from the most violating
// ones, all in floating point. A candidate counts only once it is rounded
// to a short exact point at which the premises hold and the relation fails
// in exact arithmetic, so a found point is a counterexample as sound as one
// from Z3. The point has a coordinate for every symbol of the expression,
// of the premises and of `coordinates` (0 where the constraint does not
// depend on it). False says nothing about the constraint: the violation may
// be too small for floating point to see, or lie where sampling does not
// reach (an equality premise that no sampled point meets exactly). The
// search is deterministic: the same constraint gives the same point.
bool findViolation(const math::Polynomial& expression, math::RelationType type,
                   const std::vector<math::PolynomialRelation>& premises, const math::Decimal& margin,
                   const std::set<math::Symbol>& coordinates, Violation& found);

} // namespace solver

#endif
