#ifndef KORVANTH_OPTIMIZATION_LMI_PROBLEM_H
#define KORVANTH_OPTIMIZATION_LMI_PROBLEM_H

#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "math/decimal.h"
#include "math/lin_expr.h"
#include "math/lin_mat_term.h"
#include "math/matrix.h"
#include "math/parameter.h"
#include "optimization/constraint.h"
#include "optimization/problem.h"
#include "utils/shared_data.h"

namespace writer {
class LaTeX;
}

namespace optimization {

// One linear matrix inequality: expression + gap is positive semidefinite.
// Every term is a square matrix of the constraint's dimension.
class LMIConstraint : public Constraint {
public:
    typedef math::LinMatTerm Term;
    typedef math::LinMatExpr Expression;
    typedef math::Matrix Matrix;

    struct Data {
        explicit Data(unsigned dimension_);

        unsigned dimension;
        Expression expression;
        Expression gap; // strictness margin of a strict inequality
    };

    // Zero expression and zero gap of that dimension.
    LMIConstraint(unsigned dimension, ConstraintNecessity necessity);
    LMIConstraint(const LMIConstraint&) = default;
    LMIConstraint& operator=(const LMIConstraint&) = default;
    ~LMIConstraint() override;

    unsigned dimension() const { return data_->dimension; }
    const Expression& expression() const { return data_->expression; }
    const Expression& gap() const { return data_->gap; }

    // Terms of another size raise math::MatrixException and change nothing.
    void expression(const Expression& expression);
    void gap(const Expression& gap);
    void addTerm(const Term& term);
    void addGapTerm(const Term& term);

    // Matrix values for the parameters, in the expression and then the gap.
    void substituteParam(const std::map<math::Parameter, Matrix>& values);
    std::set<math::Parameter>& parameters(std::set<math::Parameter>& out) const;

private:
    void checkSize(const Term& term) const;
    void checkSize(const Expression& expression) const;

    utils::SharedData<Data> data_;
};

// "expression (+ gap) >= 0", the gap only when it is not zero.
std::ostream& operator<<(std::ostream& os, const LMIConstraint& constraint);
writer::LaTeX& operator<<(writer::LaTeX& latex, const LMIConstraint& constraint);

// The problem of the LMI level: the inequalities in the order they were
// added, without any test.
class LMIProblem : public Problem {
public:
    typedef std::vector<LMIConstraint> Constraints;

    struct Data {
        Constraints constraints;
    };

    LMIProblem();
    LMIProblem(const LMIProblem&) = default;
    LMIProblem& operator=(const LMIProblem&) = default;
    ~LMIProblem() override;

    const Constraints& constraints() const { return data_->constraints; }
    void addConstraint(const LMIConstraint& constraint);

    void substituteParam(const std::map<math::Parameter, LMIConstraint::Matrix>& values);
    std::set<math::Parameter>& parameters(std::set<math::Parameter>& out) const;

private:
    utils::SharedData<Data> data_;
};

// Numbered constraints, sign constraints of the positive parameters and the
// objective of their weights.
std::ostream& operator<<(std::ostream& os, const LMIProblem& problem);
writer::LaTeX& operator<<(writer::LaTeX& latex, const LMIProblem& problem);

} // namespace optimization

#endif
