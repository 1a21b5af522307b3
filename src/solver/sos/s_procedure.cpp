#include "solver/sos/s_procedure.h"

#include <cstddef>
#include <set>

#include "math/order.h"
#include "math/polynomial.h"
#include "utils/exception.h"

namespace solver {

namespace {

using math::Polynomial;
using math::ParamPolynomial;

bool withinDegree(unsigned degree, int lower, int upper)
{
    return (lower < 0 || degree >= static_cast<unsigned>(lower)) &&
           (upper < 0 || degree <= static_cast<unsigned>(upper));
}

bool hasInequalityPremise(const optimization::BaseConstraint<>& constraint)
{
    for (const math::PolynomialRelation& p : constraint.premises()) {
        if (p.type() != math::RelationType::EQ) {
            return true;
        }
    }
    return false;
}

} // namespace

SProcedure::Data::Data(unsigned config_) : generator("SProc_"), config(config_) {}

SProcedure::SProcedure(unsigned config) : data_(Data(config)) {}

unsigned SProcedure::cfg() const { return data_->config; }

void SProcedure::apply(optimization::BaseConstraint<>& constraint, double weight) const
{
    apply(constraint, -1, static_cast<int>(constraint.expression().degree()), weight);
}

void SProcedure::apply(optimization::BaseConstraint<>& constraint, int lower, int upper, double weight) const
{
    const unsigned config = data_->config;
    if (constraint.premises().empty() || config == 0) {
        return;
    }
    const bool positiveMultipliers = (config & POSITIVE_INEQUALITY_MULTIPLIERS) != 0;
    if (positiveMultipliers && constraint.type() == math::RelationType::EQ && hasInequalityPremise(constraint)) {
        throw utils::WrongUsage("an equality under inequality premises needs one constraint per side");
    }
    std::set<Polynomial, math::Order<Polynomial>> inequalities{math::Order<Polynomial>(math::DEG_REVLEX)};
    std::vector<Polynomial> equalities;
    for (const math::PolynomialRelation& premise : constraint.premises()) {
        const Polynomial q = premise.expression() + premise.gap();
        if (premise.type() == math::RelationType::EQ) {
            equalities.push_back(q);
        } else if (positiveMultipliers) {
            inequalities.insert(q);
        } else {
            throw utils::InternalError("unhandled case");
        }
    }
    math::EqualitySolution solution;
    if ((config & ELIMINATE_VARIABLES) != 0) {
        solution = math::solveEqualities(equalities);
        if (solution.contradictory) {
            // No point satisfies the premises: the constraint holds there
            // whatever it says.
            constraint.expression(ParamPolynomial());
            constraint.gap(ParamPolynomial());
            constraint.premises(std::vector<math::PolynomialRelation>());
            return;
        }
    } else {
        for (std::size_t i = 0; i < equalities.size(); ++i) {
            solution.unused.push_back(i);
        }
    }
    std::vector<ParamPolynomial> terms;
    if ((config & FREE_EQUALITY_MULTIPLIERS) != 0) {
        for (const std::size_t i : solution.unused) {
            const math::Parameter lambda = data_->generator.newParameter(
                math::Parameter::NONE, weight, false, math::Parameter::ResolutionType::ROUNDING);
            terms.push_back(equalities[i] * lambda);
        }
    }
    const auto multiplier = [&]() {
        return data_->generator.newParameter(math::Parameter::POSITIVE, weight, false,
                                             math::Parameter::ResolutionType::ROUNDING);
    };
    for (auto i = inequalities.begin(); i != inequalities.end(); ++i) {
        if (withinDegree(i->degree(), lower, upper)) {
            terms.push_back(*i * multiplier());
        }
        for (auto j = i; j != inequalities.end(); ++j) {
            const Polynomial product = *i * *j;
            if (withinDegree(product.degree(), lower, upper)) {
                terms.push_back(product * multiplier());
            }
        }
    }
    ParamPolynomial expression = constraint.expression();
    for (const ParamPolynomial& t : terms) {
        expression -= t;
    }
    // The substitution is the identity where the premises hold, so the
    // gap asked of the solver stays what it was there, too.
    expression.substituteSymbol(solution.substitution);
    constraint.expression(expression);
    if (!optimization::isZeroPolynomial(constraint.gap())) {
        ParamPolynomial gap = constraint.gap();
        gap.substituteSymbol(solution.substitution);
        constraint.gap(gap);
    }
    constraint.premises(std::vector<math::PolynomialRelation>());
}

std::vector<optimization::BaseConstraint<> >
SProcedure::removePremises(const optimization::BaseConstraint<>& constraint, double weight) const
{
    std::vector<optimization::BaseConstraint<> > result;
    if (constraint.type() == math::RelationType::EQ && (data_->config & POSITIVE_INEQUALITY_MULTIPLIERS) != 0 &&
        hasInequalityPremise(constraint)) {
        const ParamPolynomial& p = constraint.expression();
        for (const ParamPolynomial& side : {p, -p}) {
            optimization::BaseConstraint<> half(side, math::RelationType::GE, constraint.necessity());
            half.premises(constraint.premises());
            apply(half, weight);
            result.push_back(half);
        }
        return result;
    }
    result.push_back(constraint);
    apply(result.back(), weight);
    return result;
}

} // namespace solver
