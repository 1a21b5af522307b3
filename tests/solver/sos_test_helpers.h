#ifndef KORVANTH_TESTS_SOLVER_SOS_TEST_HELPERS_H
#define KORVANTH_TESTS_SOLVER_SOS_TEST_HELPERS_H

#include <sstream>
#include <string>

#include "math/decimal.h"
#include "math/parameter.h"
#include "optimization/constraint_system.h"

namespace sos_test {

typedef optimization::BaseConstraint<> Constraint;
typedef optimization::ConstraintSystem<> System;
typedef optimization::DefaultPolynomialCore::Polynomial Polynomial;
typedef optimization::DefaultPolynomialCore::ParamPolynomial ParamPolynomial;
typedef optimization::DefaultPolynomialCore::Premise Premise;

using math::Decimal;
using math::Parameter;
using math::RelationType;
using optimization::ConstraintNecessity;

inline const math::Symbol& sx()
{
    static const math::Symbol s("x", false, math::SymbolType::STATE);
    return s;
}
inline const math::Symbol& sy()
{
    static const math::Symbol s("y", false, math::SymbolType::STATE);
    return s;
}
inline const math::Symbol& sz()
{
    static const math::Symbol s("z", false, math::SymbolType::STATE);
    return s;
}

// c * s^e, and constants.
inline Polynomial pow(const math::Symbol& s, unsigned e, const Decimal& c = Decimal(1)) { return Polynomial(s, e, c); }
inline Polynomial num(const Decimal& c) { return Polynomial(c); }

// A plain polynomial as a parametric one, and p * parameter.
inline ParamPolynomial plain(const Polynomial& p)
{
    return ParamPolynomial(p, ParamPolynomial::Term::getDefaultParameter());
}
inline ParamPolynomial times(const Polynomial& p, const Parameter& parameter) { return ParamPolynomial(p, parameter); }

} // namespace sos_test

#endif
