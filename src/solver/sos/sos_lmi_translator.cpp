#include "solver/sos/sos_lmi_translator.h"

#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "math/helpers.h"
#include "math/matrix.h"
#include "math/order.h"
#include "solver/base/diagnostics.h"
#include "solver/sos/newton_polytope.h"
#include "solver/base/solver_exception.h"
#include "solver/sos/sos_dependencies.h"
#include "utils/exception.h"

namespace solver {

namespace {

typedef optimization::LMIConstraint LMIConstraint;

// The gap of a strict constraint that has none: p > 0 is demanded as
// p - 1e-6 >= 0, which implies it, where p + 1e-6 >= 0 would not.
SOSLMITranslator::ParamPolynomial strictGap()
{
    return SOSLMITranslator::ParamPolynomial(math::Decimal(-1) / math::Decimal(1000000),
                                             math::ParamMonomial::getDefaultParameter());
}

// The Gram basis of a constraint without premises: the half Newton
// polytope of its expression and its gap together, in monomial order.
SOSLMITranslator::Basis gramBasis(const SOSLMITranslator::Constraint& constraint)
{
    NewtonPolytope polytope;
    polytope.extend({constraint.expression(), constraint.gap()}, 2);
    return SOSLMITranslator::Basis(polytope.begin(), polytope.end());
}

typedef std::set<SOSLMITranslator::Monomial, math::Order<SOSLMITranslator::Monomial> > MonomialSet;

SOSLMITranslator::Monomial withoutCoefficient(const SOSLMITranslator::Monomial& monomial)
{
    return SOSLMITranslator::Monomial(monomial.terms(), math::Decimal(1));
}

// Every product of two members of the basis.
MonomialSet products(const SOSLMITranslator::Basis& basis)
{
    MonomialSet result{math::Order<SOSLMITranslator::Monomial>(math::DEG_REVLEX)};
    for (std::size_t i = 0; i < basis.size(); ++i) {
        for (std::size_t j = i; j < basis.size(); ++j) {
            result.insert(basis[i] * basis[j]);
        }
    }
    return result;
}

// The terms of the polynomial whose monomial is (not) among the products.
SOSLMITranslator::ParamPolynomial restrictTo(const SOSLMITranslator::ParamPolynomial& polynomial,
                                             const MonomialSet& products, bool inside)
{
    std::vector<SOSLMITranslator::ParamPolynomial::Term> terms;
    bool dropped = false;
    for (const auto& term : polynomial) {
        if ((products.count(withoutCoefficient(term.monomial())) > 0) == inside) {
            terms.push_back(term);
        } else {
            dropped = true;
        }
    }
    if (!dropped) {
        return polynomial;
    }
    return terms.empty() ? SOSLMITranslator::ParamPolynomial() : SOSLMITranslator::ParamPolynomial(terms);
}

} // namespace

LMIConstraint scalarLMI(const LinearForm& form, optimization::ConstraintNecessity necessity)
{
    typedef SumsOfSquares::LinMatTerm Term;
    LMIConstraint lmi(1, necessity);
    for (const auto& term : form.terms) {
        lmi.addTerm(Term(term.first, math::Matrix(1, 1, term.second)));
    }
    if (!math::is_zero<math::Decimal>(form.constant)) {
        lmi.addTerm(Term(math::Matrix(1, 1, form.constant)));
    }
    return lmi;
}

SOSLMITranslator::Data::Data()
    : sprocedure(SProcedure::ELIMINATE_VARIABLES | SProcedure::FREE_EQUALITY_MULTIPLIERS
                 | SProcedure::POSITIVE_INEQUALITY_MULTIPLIERS)
    , generator("SOS_")
{
}

SOSLMITranslator::SOSLMITranslator() = default;

optimization::LMIProblem& SOSLMITranslator::sos2lmi(const System& system, optimization::LMIProblem& problem)
{
    std::vector<Constraint> parts;
    std::vector<std::size_t> owners;
    for (std::size_t i = 0; i < system.constraints().size(); ++i) {
        // Weight 0: the multipliers do not enter the objective.
        for (Constraint& part : data_->sprocedure.removePremises(system.constraints()[i], 0.0)) {
            parts.push_back(std::move(part));
            owners.push_back(i);
        }
    }
    translate(parts, owners, problem);
    return problem;
}

void SOSLMITranslator::sos2lmi(const Constraint& constraint, optimization::LMIProblem& problem)
{
    std::vector<Constraint> parts = data_->sprocedure.removePremises(constraint, 0.0);
    translate(parts, std::vector<std::size_t>(parts.size(), LMIOrigin::NO_CONSTRAINT), problem);
}

void SOSLMITranslator::translate(std::vector<Constraint> parts, const std::vector<std::size_t>& owners,
                                 optimization::LMIProblem& problem)
{
    LinearEqualities& equalities = data_.write()->equalities;
    const std::size_t residualBefore = equalities.residual().size();

    // First every equality the parts demand of the parameters: an equality
    // constraint holds for all x only when each of its coefficients is 0,
    // and a monomial that no product of two basis monomials gives must
    // have the coefficient 0 in a sum of squares.
    std::vector<Basis> bases(parts.size());
    std::vector<MonomialSet> representable(parts.size(), MonomialSet(math::Order<Monomial>(math::DEG_REVLEX)));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Constraint& part = parts[i];
        if (part.type() == math::RelationType::EQ) {
            diagnostics::warning() << "!!!!!!!!!!!!!! encoding equality";
            for (const LinearForm& form : LinearEqualities::coefficients(part.expression())) {
                equalities.add(form);
            }
            continue;
        }
        if (part.type() == math::RelationType::GT && optimization::isZeroPolynomial(part.gap())) {
            part.gap(strictGap());
        }
        bases[i] = gramBasis(part);
        representable[i] = products(bases[i]);
        const ParamPolynomial outside =
            restrictTo(part.expression() + part.gap(), representable[i], false);
        for (const LinearForm& form : LinearEqualities::coefficients(outside)) {
            equalities.add(form);
        }
    }

    // Then the LMIs over the parameters the equalities leave, without the
    // monomials the equalities make vanish.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Constraint& part = parts[i];
        if (part.type() == math::RelationType::EQ) {
            data_.write()->unprovable.insert(owners[i]);
            continue;
        }
        const ParamPolynomial expression = equalities.apply(part.expression());
        Constraint reduced(part);
        reduced.expression(restrictTo(expression, representable[i], true));
        reduced.gap(restrictTo(equalities.apply(part.gap()), representable[i], true));
        const std::size_t before = problem.constraints().size();
        sos2lmi(reduced, bases[i], problem);
        if (part.type() == math::RelationType::GT) {
            // Its proof needs the gap, which the Gram form of the
            // expression alone does not show.
            data_.write()->unprovable.insert(owners[i]);
        }
        data_.write()->origins.push_back(LMIOrigin{owners[i], before, restrictTo(expression, representable[i], false)});
    }

    // Equalities that no free parameter could carry are demanded as two
    // inequalities.
    const std::vector<LinearForm>& residual = equalities.residual();
    for (std::size_t k = residualBefore; k < residual.size(); ++k) {
        LinearForm negated;
        negated.add(residual[k], math::Decimal(-1));
        problem.addConstraint(scalarLMI(residual[k], optimization::ConstraintNecessity::HARD));
        problem.addConstraint(scalarLMI(negated, optimization::ConstraintNecessity::HARD));
    }
    problem.parameters(data_.write()->lmiParameters);
}

std::set<std::size_t> SOSLMITranslator::provable() const
{
    std::set<std::size_t> result;
    for (const LMIOrigin& origin : data_->origins) {
        if (origin.constraint != LMIOrigin::NO_CONSTRAINT && data_->unprovable.count(origin.constraint) == 0) {
            result.insert(origin.constraint);
        }
    }
    return result;
}

void SOSLMITranslator::sos2lmi(const Constraint& constraint, const Basis& basis, optimization::LMIProblem& problem)
{
    const unsigned n = static_cast<unsigned>(basis.size());
    const optimization::ConstraintNecessity necessity = constraint.necessity();
    std::vector<LMIConstraint> lmis;
    switch (constraint.type()) {
    case math::RelationType::GT:
        diagnostics::warning() << "!!!!!!!!!!!!!! encoding strict inequality as unstrict inequality with gap";
        // fall through
    case math::RelationType::GE: {
        LMIConstraint lmi(n, necessity);
        LinMatExpr expression = lmi.expression();
        lmi.expression(sos2lmi(constraint.expression(), basis, expression));
        ParamPolynomial gap = constraint.gap();
        if (constraint.type() == math::RelationType::GT && optimization::isZeroPolynomial(gap)) {
            gap = strictGap();
        }
        if (!optimization::isZeroPolynomial(gap)) {
            LinMatExpr gapExpression = lmi.gap();
            lmi.gap(sos2lmi(gap, basis, gapExpression));
        }
        lmis.push_back(lmi);
        break;
    }
    case math::RelationType::EQ: {
        diagnostics::warning() << "!!!!!!!!!!!!!! encoding equality";
        const ParamPolynomial& p = constraint.expression();
        for (const ParamPolynomial& side : {p, -p}) {
            LMIConstraint lmi(n, necessity);
            LinMatExpr expression = lmi.expression();
            lmi.expression(sos2lmi(side, basis, expression));
            lmis.push_back(lmi);
        }
        break;
    }
    default:
        throw utils::InternalError("unhandled case");
    }

    // The same free directions for every LMI of the constraint, summed up
    // once: added one by one, each of thousands of terms would be sorted in.
    const SOSDependencies dependencies(basis);
    LinMatExpr::Terms directions;
    directions.reserve(dependencies.entries().size());
    for (const SOSDependencies::Matrix& d : dependencies) {
        const math::Parameter free =
            data_->generator.newParameter(math::Parameter::NONE, 0.0, false, math::Parameter::ResolutionType::ROUNDING);
        directions.emplace_back(free, d);
    }
    const LinMatExpr freeDirections(directions);
    for (LMIConstraint& lmi : lmis) {
        // Without directions the sum would be a zero term, which is not to
        // replace the expression's own.
        if (!directions.empty()) {
            LinMatExpr expression = lmi.expression();
            expression += freeDirections;
            lmi.expression(expression);
        }
        problem.addConstraint(lmi);
    }
}

SOSLMITranslator::LinMatExpr& SOSLMITranslator::sos2lmi(const ParamPolynomial& polynomial, const Basis& basis,
                                                        LinMatExpr& expression)
{
    const SumsOfSquares sos(polynomial, basis);
    sos.toLinMatrixExpr(expression);
    if (!sos.reproduces(basis, polynomial)) {
        ParamPolynomial rebuilt;
        sos.reverse(basis, rebuilt);
        std::ostringstream message;
        message << "SumsOfSquares-decomposition failed!\n"
                << "Original expression:\t" << polynomial << std::endl
                << "Lead to expression: \t" << rebuilt << std::endl;
        throw SolverException(message.str());
    }
    return expression;
}

std::shared_ptr<SOSSolution> SOSLMITranslator::lmi2sos(const System& system, const LMISolution& solution) const
{
    auto answer = std::make_shared<SOSSolution>(static_cast<const SolverSolution&>(solution));
    std::set<math::Parameter> parameters;
    system.parameters(parameters);
    std::map<math::Parameter, math::Decimal> values;
    for (const auto& entry : solution.values()) {
        if (entry.second.rows() > 0 && entry.second.columns() > 0) {
            values[entry.first] = entry.second.at(0, 0);
        }
    }
    for (const math::Parameter& parameter : parameters) {
        if (values.count(parameter) == 0 && data_->lmiParameters.count(parameter) > 0) {
            std::ostringstream message;
            message << "Solver has not produced a value for " << parameter;
            throw SolverException(message.str());
        }
    }
    // A parameter in no LMI and no equality is bound by nothing: 0 serves.
    data_->equalities.complete(values);
    for (const math::Parameter& parameter : parameters) {
        const auto found = values.find(parameter);
        answer->setValue(parameter, found == values.end() ? math::Decimal(0) : found->second);
    }
    return answer;
}

} // namespace solver
