#ifndef KORVANTH_MODEL_ALGEBRA_H
#define KORVANTH_MODEL_ALGEBRA_H

#include <map>
#include <ostream>

#include "math/decimal.h"
#include "math/param_polynomial.h"
#include "math/parameter.h"
#include "math/polynomial.h"
#include "math/relation.h"
#include "math/symbol.h"

namespace model {

// The algebra instances the constraint-graph pieces are made of.
using Polynomial = math::TPolynomial<math::Symbol, math::Decimal>;
using Monomial = math::TMonomial<math::Symbol, math::Decimal>;
using BaseTerm = math::TBaseTerm<math::Symbol, math::Decimal>;
using ParamPolynomial = math::TParamPolynomial<math::Symbol, math::Parameter, math::Decimal>;
using PolynomialRelation = math::Relation<Polynomial>;

// "x" assign "p" for every entry, in variable order, joined by ", ": the
// printed form of flows and resets.
std::ostream& writeAssignments(std::ostream& os, const std::map<math::Symbol, Polynomial>& entries,
                               const char* assign);

} // namespace model

#endif
