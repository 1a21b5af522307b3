#include "optimization/lmi_problem.h"

#include <sstream>
#include <string>

#include "math/lin_term.h"
#include "math/math_exception.h"
#include "utils/string_join.h"
#include "writer/latex.h"

namespace optimization {

LMIConstraint::Data::Data(unsigned dimension_)
    : dimension(dimension_), expression(Term(dimension_)), gap(Term(dimension_))
{
}

LMIConstraint::LMIConstraint(unsigned dimension, ConstraintNecessity necessity)
    : Constraint(necessity), data_(Data(dimension))
{
}

LMIConstraint::~LMIConstraint() = default;

// A term of another size would not add into the expression but stand beside
// it, and only the SDP translation would stumble over it, far from the cause.
void LMIConstraint::checkSize(const Term& term) const
{
    std::uint32_t rows = dimension();
    std::uint32_t columns = dimension();
    if (term.isTypeConstant() || term.isTypeScalar()) {
        rows = term.matrix().rows();
        columns = term.matrix().columns();
    } else if (term.isTypeProduct()) {
        rows = term.firstMatrix().rows();
        columns = term.secondMatrix().columns();
    }
    if (rows != dimension() || columns != dimension()) {
        std::ostringstream message;
        message << "LMI term of size " << rows << "x" << columns << " does not fit a constraint of dimension "
                << dimension();
        throw math::MatrixException(message.str());
    }
}

void LMIConstraint::checkSize(const Expression& expression) const
{
    for (const Term& term : expression) {
        checkSize(term);
    }
}

void LMIConstraint::expression(const Expression& expression)
{
    checkSize(expression);
    data_.write()->expression = expression;
}

void LMIConstraint::gap(const Expression& gap)
{
    checkSize(gap);
    data_.write()->gap = gap;
}

void LMIConstraint::addTerm(const Term& term)
{
    checkSize(term);
    data_.write()->expression += term;
}

void LMIConstraint::addGapTerm(const Term& term)
{
    checkSize(term);
    data_.write()->gap += term;
}

namespace {

// Whether the values hold one for a parameter of the expression. Without
// one, substituting would rebuild the same expression term by term, which
// for the thousands of terms of a sums-of-squares constraint is most of the
// time the optimizers of the LMI level spend.
bool mentions(const LMIConstraint::Expression& expression, const std::map<math::Parameter, LMIConstraint::Matrix>& values)
{
    if (values.empty()) {
        return false;
    }
    for (const LMIConstraint::Term& term : expression) {
        if ((term.isTypeScalar() || term.isTypeProduct()) && values.count(term.parameter()) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

void LMIConstraint::substituteParam(const std::map<math::Parameter, Matrix>& values)
{
    // Built apart, so that a value of the wrong size leaves the constraint
    // as it was.
    Expression expression(data_->expression);
    Expression gap(data_->gap);
    if (mentions(expression, values)) {
        expression.substitute(values);
    }
    if (mentions(gap, values)) {
        gap.substitute(values);
    }
    Data& d = *data_.write();
    d.expression = expression;
    d.gap = gap;
}

std::set<math::Parameter>& LMIConstraint::parameters(std::set<math::Parameter>& out) const
{
    data_->expression.parameters(out);
    data_->gap.parameters(out);
    return out;
}

namespace {

template<class Out>
Out& writeConstraint(Out& out, const LMIConstraint& constraint, const char* relation)
{
    out << constraint.expression();
    if (!constraint.gap().isZero()) {
        out << " (+ " << constraint.gap() << ")";
    }
    out << relation;
    return out;
}

} // namespace

std::ostream& operator<<(std::ostream& os, const LMIConstraint& constraint)
{
    return writeConstraint(os, constraint, " >= 0");
}

writer::LaTeX& operator<<(writer::LaTeX& latex, const LMIConstraint& constraint)
{
    const writer::LaTeXScope scope = latex.alignScope();
    return writeConstraint(latex, constraint, " \\geq 0");
}

LMIProblem::LMIProblem() = default;

LMIProblem::~LMIProblem() = default;

void LMIProblem::addConstraint(const LMIConstraint& constraint)
{
    const LMIConstraint added(constraint);
    data_.write()->constraints.push_back(added);
}

void LMIProblem::substituteParam(const std::map<math::Parameter, LMIConstraint::Matrix>& values)
{
    // Each element detaches its own record too: copies of this problem made
    // before may share them.
    Constraints substituted(data_->constraints);
    for (LMIConstraint& constraint : substituted) {
        constraint.substituteParam(values);
    }
    data_.write()->constraints = substituted;
}

std::set<math::Parameter>& LMIProblem::parameters(std::set<math::Parameter>& out) const
{
    for (const LMIConstraint& constraint : data_->constraints) {
        constraint.parameters(out);
    }
    return out;
}

std::ostream& operator<<(std::ostream& os, const LMIProblem& problem)
{
    typedef math::DoubleLinTerm ObjectiveTerm;
    math::DoubleLinExpr objective;
    std::set<math::Parameter> parameters;
    unsigned n = 0;
    for (const LMIConstraint& constraint : problem.constraints()) {
        os << "Constraint #" << ++n << " (" << constraint.necessity() << "):\t" << constraint << "\n";
        constraint.parameters(parameters);
    }
    for (const math::Parameter& parameter : parameters) {
        objective += ObjectiveTerm(parameter, parameter.weight());
        if (parameter.isStrictlyPositive()) {
            os << "Constraint #" << ++n << " (" << ConstraintNecessity::HARD << "):\t" << parameter << " > 0 \n";
        } else if (parameter.isPositive()) {
            os << "Constraint #" << ++n << " (" << ConstraintNecessity::HARD << "):\t" << parameter << " >= 0 \n";
        }
    }
    return os << "Minimize: " << objective;
}

writer::LaTeX& operator<<(writer::LaTeX& latex, const LMIProblem& problem)
{
    const writer::LaTeXScope scope = latex.alignScope();
    return utils::writeJoined(latex, problem.constraints(), "\\\\\n");
}

} // namespace optimization
