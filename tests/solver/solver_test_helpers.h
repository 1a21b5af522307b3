/*
 * Builds small matrices, LMI constraints and problems for solver tests, and changes the
 * configuration for a limited time. Matrices go into terms, lmi sums terms into a constraint, and
 * problemOf collects constraints in the order given; smallProblem is a ready example with a known
 * optimum. ConfigSetting stands apart from these: it writes to the one shared configuration
 * object, so all code that reads the entry sees the new value while the setting lives.
 */
#ifndef KORVANTH_TESTS_SOLVER_SOLVER_TEST_HELPERS_H
#define KORVANTH_TESTS_SOLVER_SOLVER_TEST_HELPERS_H

#include <cstdint>
#include <initializer_list>
#include <string>

#include "config/config.h"
#include "math/decimal.h"
#include "math/matrix.h"
#include "optimization/lmi_problem.h"
#include "support/stream_text.h"

namespace solver_test {

using math::Matrix;

using test_support::text;

// A matrix written row by row: matrix({{1, 2}, {3, 4}}).
inline Matrix matrix(std::initializer_list<std::initializer_list<math::Decimal> > rows)
{
    // The first row fixes the width, and an empty list gives a 0 x 0 matrix without touching
    // rows.begin(). A shorter later row keeps zeros at its end; no row may be longer than the
    // first.
    const auto columns = static_cast<std::uint32_t>(rows.size() == 0 ? 0 : rows.begin()->size());
    Matrix m(static_cast<std::uint32_t>(rows.size()), columns, math::Decimal(0));
    std::uint32_t r = 0;
    for (const auto& row : rows) {
        std::uint32_t c = 0;
        for (const math::Decimal& value : row) {
            m(r, c++) = value;
        }
        ++r;
    }
    return m;
}

// The 1 x 1 matrix [value].
inline Matrix scalar(const math::Decimal& value)
{
    return Matrix(1, 1, value);
}

typedef optimization::LMIConstraint::Term Term;

// The LMI of the given dimension whose expression is the sum of the terms.
inline optimization::LMIConstraint lmi(unsigned dimension, std::initializer_list<Term> terms,
                                       optimization::ConstraintNecessity necessity
                                       = optimization::ConstraintNecessity::SOFT)
{
    optimization::LMIConstraint constraint(dimension, necessity);
    for (const Term& term : terms) {
        constraint.addTerm(term);
    }
    return constraint;
}

inline optimization::LMIProblem problemOf(std::initializer_list<optimization::LMIConstraint> constraints)
{
    optimization::LMIProblem problem;
    for (const auto& constraint : constraints) {
        problem.addConstraint(constraint);
    }
    return problem;
}

// Minimise x1 + x2 (weights 1) subject to [[x1, 1], [1, x2]] >= 0 and
// x1 - 1/2 >= 0: optimum at x1 = x2 = 1.
inline optimization::LMIProblem smallProblem(const math::Parameter& x1, const math::Parameter& x2)
{
    // The terms add up to x1*[[1, 0], [0, 0]] + x2*[[0, 0], [0, 1]] + [[0, 1], [1, 0]], where the
    // term without a parameter is the constant part. Semidefiniteness needs x1*x2 >= 1, so x1 + x2
    // is at least 2, and the bound 1/2 is not active at the optimum.
    optimization::LMIConstraint gram(2, optimization::ConstraintNecessity::HARD);
    gram.addTerm(Term(x1, matrix({{1, 0}, {0, 0}})));
    gram.addTerm(Term(x2, matrix({{0, 0}, {0, 1}})));
    gram.addTerm(Term(matrix({{0, 1}, {1, 0}})));
    optimization::LMIConstraint bound(1, optimization::ConstraintNecessity::HARD);
    bound.addTerm(Term(x1, matrix({{1}})));
    bound.addTerm(Term(matrix({{math::Decimal(-1) / math::Decimal(2)}})));
    return problemOf({gram, bound});
}

// Sets one configuration entry for the lifetime of the object and restores
// the old value afterwards.
template<class T>
class ConfigSetting {
public:
    // The old value is read in the initializer list, before the body overwrites the entry.
    // Settings of the same key may nest, since scopes end in reverse order and each puts back what
    // it found.
    ConfigSetting(const std::string& section, const std::string& key, const T& value)
        : section_(section), key_(key), old_(store().value<T>(section, key))
    {
        store().value<T>(section, key, value);
    }
    ~ConfigSetting() { store().value<T>(section_, key_, old_); }
    // A copy would restore the old value a second time, possibly over a newer one.
    ConfigSetting(const ConfigSetting&) = delete;
    ConfigSetting& operator=(const ConfigSetting&) = delete;

private:
    static config::Config& store() { return utils::Singleton<config::Config>::instance(); }

    std::string section_;
    std::string key_;
    T old_;
};

} // namespace solver_test

#endif
