#include "solver/sos_lmi_translator.h"

#include <iostream>
#include <set>
#include <sstream>

#include "solver/newton_polytope.h"
#include "solver/solver_exception.h"
#include "solver/sos_dependencies.h"
#include "utils/exception.h"

namespace solver {

namespace {

typedef optimization::LMIConstraint LMIConstraint;

// The gap of a strict constraint that has none: p > 0 is demanded as
// p - 1e-6 >= 0, which implies it, where p + 1e-6 >= 0 would not.
SOSLMITranslator::ParamPolynomial strictGap()
{
    return SOSLMITranslator::ParamPolynomial(math::Decimal(-1) / math::Decimal(1000000),
                                             math::TParamMonomial<math::Symbol, math::Parameter,
                                                                  math::Decimal>::getDefaultParameter());
}

// The Gram basis of a constraint without premises: the Newton polytopes of
// its expression and of its gap together, in monomial order.
SOSLMITranslator::Basis gramBasis(const SOSLMITranslator::Constraint& constraint)
{
    NewtonPolytope polytope;
    polytope.extend(constraint.expression(), 2);
    polytope.extend(constraint.gap(), 2);
    return SOSLMITranslator::Basis(polytope.begin(), polytope.end());
}

} // namespace

SOSLMITranslator::Data::Data()
    : sprocedure(SProcedure::ELIMINATE_VARIABLES | SProcedure::FREE_EQUALITY_MULTIPLIERS
                 | SProcedure::POSITIVE_INEQUALITY_MULTIPLIERS)
    , generator("SOS_")
{
}

SOSLMITranslator::SOSLMITranslator() = default;

optimization::LMIProblem& SOSLMITranslator::sos2lmi(const System& system, optimization::LMIProblem& problem)
{
    for (const Constraint& constraint : system.constraints()) {
        sos2lmi(constraint, problem);
    }
    return problem;
}

void SOSLMITranslator::sos2lmi(const Constraint& constraint, optimization::LMIProblem& problem)
{
    // Weight 0: the multipliers do not enter the objective.
    for (const Constraint& withoutPremises : data_->sprocedure.removePremises(constraint, 0.0)) {
        sos2lmi(withoutPremises, gramBasis(withoutPremises), problem);
    }
}

void SOSLMITranslator::sos2lmi(const Constraint& constraint, const Basis& basis, optimization::LMIProblem& problem)
{
    const unsigned n = static_cast<unsigned>(basis.size());
    const optimization::ConstraintNecessity necessity = constraint.necessity();
    std::vector<LMIConstraint> lmis;
    switch (constraint.type()) {
    case math::RelationType::GT:
        std::cerr << "[ WW ] !!!!!!!!!!!!!! encoding strict inequality as unstrict inequality with gap" << std::endl;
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
        std::cerr << "[ WW ] !!!!!!!!!!!!!! encoding equality" << std::endl;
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
    ParamPolynomial rebuilt;
    sos.reverse(basis, rebuilt);
    // Compared by difference: a lone term 0*p equals the zero polynomial.
    if (!optimization::isZeroPolynomial(rebuilt - polynomial)) {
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
    for (const math::Parameter& parameter : parameters) {
        const auto found = solution.values().find(parameter);
        if (found == solution.values().end()) {
            std::ostringstream message;
            message << "Solver has not produced a value for " << parameter;
            throw SolverException(message.str());
        }
        answer->setValue(parameter, found->second.at(0, 0));
    }
    return answer;
}

} // namespace solver
