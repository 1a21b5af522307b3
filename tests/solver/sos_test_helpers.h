/*
 * Builds small SOS inputs by hand: symbols, plain and parametric polynomials, constraints, and
 * counterexamples that need no real validator run. A test forms polynomials with pow and num,
 * lifts them to the parametric type with plain or times, and passes their sum to constraint.
 * finding then attaches an error and a point to such a constraint, under the name of a validator
 * that does no work.
 */
#ifndef KORVANTH_TESTS_SOLVER_SOS_TEST_HELPERS_H
#define KORVANTH_TESTS_SOLVER_SOS_TEST_HELPERS_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "math/decimal.h"
#include "math/parameter.h"
#include "optimization/constraint_system.h"
#include "solver/sos/sos_counter_example.h"
#include "solver/sos/sos_validator.h"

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

// The symbols are function-local statics, built on first use, so constants at namespace scope in a
// test can use them whatever the order of initialization across source files.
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
    // Sums need both sides in the parametric type, so x^2 + a is written plain(pow(sx(), 2)) +
    // times(num(1), a).
    return ParamPolynomial(p, ParamPolynomial::Term::getDefaultParameter());
}
inline ParamPolynomial times(const Polynomial& p, const Parameter& parameter) { return ParamPolynomial(p, parameter); }

// A constraint with premises.
inline Constraint constraint(const ParamPolynomial& e, std::vector<Premise> premises = {},
                             RelationType type = RelationType::GE,
                             ConstraintNecessity n = ConstraintNecessity::HARD)
{
    // With the defaults, constraint(e) is the hard condition e >= 0 without premises.
    Constraint c(e, type, n);
    c.premises(premises);
    return c;
}

// A validator that finds nothing by itself; it lends its name to findings
// made by hand.
class FakeValidator : public solver::SOSValidator {
public:
    const std::string& name() const override
    {
        // Static because name() returns a reference, which must outlive the call.
        static const std::string text("Fake Validator");
        return text;
    }
    void validate(const System&, const Constraint&, const solver::SOSSolution&, CounterExamples&) const override {}
};

// A finding on the constraint with the error and the point.
inline std::shared_ptr<solver::SOSCounterExample> finding(const System& system, const Constraint& violated,
                                                          const Decimal& error,
                                                          const std::map<math::Symbol, Decimal>& point = {})
{
    // Made once and shared, so findings from separate calls name the same validator object.
    static const auto validator = std::make_shared<FakeValidator>();
    auto f = std::make_shared<solver::SOSCounterExample>(validator, solver::SATResult::SAT, system, violated);
    f->error(error);
    // With the default empty map the finding carries an error but no point.
    for (const auto& coordinate : point) {
        f->value(coordinate.first, coordinate.second);
    }
    return f;
}

} // namespace sos_test

#endif
