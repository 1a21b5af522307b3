#ifndef KORVANTH_OPTIMIZATION_FWD_H
#define KORVANTH_OPTIMIZATION_FWD_H

// The problem forms the solver chain passes between its levels, declared
// without their definitions, and the short names of their instances. The
// headers that use the short names include this one.

#include "math/fwd.h"

namespace optimization {

class Constraint;
class Problem;

// Polynomial constraints and systems of them, over a bundle of polynomial
// types; the solver chain uses one bundle.
template<class P, class S, class V>
struct PolynomialCore;
using DefaultPolynomialCore = PolynomialCore<math::Parameter, math::Symbol, math::Decimal>;
template<class Core = DefaultPolynomialCore>
class BaseConstraint;
template<class Core = DefaultPolynomialCore>
class ConstraintSystem;
using PolynomialConstraint = BaseConstraint<>;

// Stability conditions over the constraint graph, and the objective of a
// problem: a linear expression in its parameters.
class StabilityConstraint;
class StabilityProblem;
using Objective = math::LinExpr;

// Linear matrix inequalities, and the semidefinite programs they become.
class LMIConstraint;
class LMIProblem;
class VarInfo;
class SDPAData;

} // namespace optimization

#endif
