#include "solver/sos/sos_lmi_translator.h"

#include <algorithm>
#include <cstdint>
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
#include "solver/sos/sign_symmetry.h"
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

// The terms of the polynomial that `keep` keeps; the polynomial itself when
// it keeps them all.
template <class Keep>
SOSLMITranslator::ParamPolynomial keeping(const SOSLMITranslator::ParamPolynomial& polynomial, Keep keep)
{
    std::vector<SOSLMITranslator::ParamPolynomial::Term> terms;
    bool dropped = false;
    for (const auto& term : polynomial) {
        if (keep(term)) {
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

// The terms of the polynomial whose monomial is (not) among the products.
SOSLMITranslator::ParamPolynomial restrictTo(const SOSLMITranslator::ParamPolynomial& polynomial,
                                             const MonomialSet& products, bool inside)
{
    return keeping(polynomial, [&products, inside](const SOSLMITranslator::ParamPolynomial::Term& term) {
        return (products.count(withoutCoefficient(term.monomial())) > 0) == inside;
    });
}

// The polynomial without the terms of the given parameters.
SOSLMITranslator::ParamPolynomial without(const SOSLMITranslator::ParamPolynomial& polynomial,
                                          const std::set<math::Parameter>& parameters)
{
    return keeping(polynomial, [&parameters](const SOSLMITranslator::ParamPolynomial::Term& term) {
        return parameters.count(term.parameter()) == 0;
    });
}

// The block of each basis monomial, numbered by the first monomial of each
// sign pattern; empty when all share one pattern.
std::vector<std::size_t> blocksOf(const SOSLMITranslator::Basis& basis, const SignSymmetry& symmetry)
{
    if (!symmetry.any()) {
        return {};
    }
    std::map<SignSymmetry::Pattern, std::size_t> numbers;
    std::vector<std::size_t> blocks;
    blocks.reserve(basis.size());
    for (const SOSLMITranslator::Monomial& monomial : basis) {
        blocks.push_back(numbers.emplace(symmetry.patternOf(monomial), numbers.size()).first->second);
    }
    if (numbers.size() < 2) {
        return {};
    }
    return blocks;
}

// An LMI over a basis whose every matrix is 0 between blocks, as one LMI per
// block (in block order; the LMI itself without blocks) over the block's
// monomials; blocks without any term are left out, being 0 >= 0. An LMI
// with no term in any block stays as it is: the terms that its constraint's
// Gram form lacks are checked with its LMI, so it needs one. A matrix entry
// between two blocks raises utils::InternalError: the blocks would not be
// independent.
std::vector<LMIConstraint> splitIntoBlocks(const LMIConstraint& lmi, const std::vector<std::size_t>& blocks)
{
    typedef LMIConstraint::Term Term;
    if (blocks.empty()) {
        return {lmi};
    }
    const std::size_t count = *std::max_element(blocks.begin(), blocks.end()) + 1;
    std::vector<std::uint32_t> local(blocks.size());
    std::vector<std::uint32_t> sizes(count, 0);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        local[i] = sizes[blocks[i]]++;
    }
    const auto split = [&](const LMIConstraint::Expression& expression) {
        std::vector<std::vector<Term> > result(count);
        for (const Term& term : expression) {
            if (term.isTypeNone()) {
                continue;
            }
            if (!term.isTypeScalar() && !term.isTypeConstant()) {
                throw utils::InternalError("unhandled case");
            }
            std::map<std::size_t, math::Matrix> parts;
            term.matrix().forEachNonZero([&](std::uint32_t r, std::uint32_t c, const math::Decimal& value) {
                if (blocks[r] != blocks[c]) {
                    throw utils::InternalError("a Gram matrix with an entry between two sign patterns");
                }
                const std::size_t b = blocks[r];
                auto part = parts.find(b);
                if (part == parts.end()) {
                    part = parts.emplace(b, math::Matrix(sizes[b], sizes[b], math::Decimal(0))).first;
                }
                part->second.at(local[r], local[c]) = value;
            });
            for (const auto& part : parts) {
                result[part.first].push_back(term.isTypeScalar() ? Term(term.parameter(), part.second)
                                                                 : Term(part.second));
            }
        }
        return result;
    };
    const std::vector<std::vector<Term> > expressions = split(lmi.expression());
    const std::vector<std::vector<Term> > gaps = split(lmi.gap());
    std::vector<LMIConstraint> result;
    for (std::size_t b = 0; b < count; ++b) {
        if (expressions[b].empty()) {
            continue;
        }
        LMIConstraint part(sizes[b], lmi.necessity());
        part.expression(LMIConstraint::Expression(expressions[b]));
        if (!gaps[b].empty()) {
            part.gap(LMIConstraint::Expression(gaps[b]));
        }
        result.push_back(part);
    }
    if (result.empty()) {
        return {lmi};
    }
    return result;
}

// The Gram bases of the parts that are inequalities, and every product of
// two members of each, which the sums of squares can represent; a strict
// part without a gap gets its gap first. The count of dependency
// directions the bases have.
std::size_t takeBases(std::vector<SOSLMITranslator::Constraint>& parts, std::vector<SOSLMITranslator::Basis>& bases,
                      std::vector<MonomialSet>& representable)
{
    std::size_t directions = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SOSLMITranslator::Constraint& part = parts[i];
        if (part.type() == math::RelationType::EQ) {
            continue;
        }
        if (part.type() == math::RelationType::GT && optimization::isZeroPolynomial(part.gap())) {
            part.gap(strictGap());
        }
        bases[i] = gramBasis(part);
        representable[i] = products(bases[i]);
        const std::size_t n = bases[i].size();
        directions += n * (n + 1) / 2 - std::min(n * (n + 1) / 2, representable[i].size());
    }
    return directions;
}

// Parameters that a change of sign of variables negates, while it maps the
// parts onto themselves, are 0 in some answer whenever there is one (see
// SignSymmetry): they leave the parts, and the equalities fix them to 0.
void fixVanishing(const SignSymmetry& symmetry, std::vector<SOSLMITranslator::Constraint>& parts,
                  LinearEqualities& equalities)
{
    for (SOSLMITranslator::Constraint& part : parts) {
        part.expression(without(part.expression(), symmetry.vanishing()));
        part.gap(without(part.gap(), symmetry.vanishing()));
    }
    for (const math::Parameter& parameter : symmetry.vanishing()) {
        LinearForm zero;
        zero.addTerm(parameter, math::Decimal(1));
        equalities.add(zero);
    }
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

std::vector<SOSLMITranslator::Constraint> SOSLMITranslator::withoutPremises(const Constraint& constraint)
{
    if (data_->sprocedure.leavesOutPremises(constraint)) {
        data_.write()->premisesLeftOut = true;
    }
    // Weight 0: the multipliers do not enter the objective.
    return data_->sprocedure.removePremises(constraint, 0.0);
}

optimization::LMIProblem& SOSLMITranslator::sos2lmi(const System& system, optimization::LMIProblem& problem)
{
    std::vector<Constraint> parts;
    std::vector<std::size_t> owners;
    for (std::size_t i = 0; i < system.constraints().size(); ++i) {
        if (data_->sprocedure.isVacuous(system.constraints()[i])) {
            // It holds at any values: no LMI of its own, nor a part in the
            // sign symmetry of the others.
            data_.write()->vacuous.insert(i);
            continue;
        }
        for (Constraint& part : withoutPremises(system.constraints()[i])) {
            parts.push_back(std::move(part));
            owners.push_back(i);
        }
    }
    translate(parts, owners, problem, true);
    return problem;
}

void SOSLMITranslator::sos2lmi(const Constraint& constraint, optimization::LMIProblem& problem)
{
    std::vector<Constraint> parts = withoutPremises(constraint);
    // Parameters it shares with constraints translated apart may need the
    // values a sign symmetry of this one alone would fix to 0.
    translate(parts, std::vector<std::size_t>(parts.size(), LMIOrigin::NO_CONSTRAINT), problem, false);
}

void SOSLMITranslator::translate(std::vector<Constraint> parts, const std::vector<std::size_t>& owners,
                                 optimization::LMIProblem& problem, bool whole)
{
    LinearEqualities& equalities = data_.write()->equalities;
    const std::size_t residualBefore = equalities.residual().size();

    // The Gram bases of the inequalities, and every product of two members
    // of each, which the sums of squares can represent.
    std::vector<Basis> bases(parts.size());
    std::vector<MonomialSet> representable(parts.size(), MonomialSet(math::Order<Monomial>(math::DEG_REVLEX)));
    const std::size_t directions = takeBases(parts, bases, representable);

    // Small problems, and parts of a system translated apart, are
    // translated as they are.
    const SignSymmetry symmetry =
        whole && directions >= SignSymmetry::fewestDirections ? SignSymmetry(parts) : SignSymmetry();
    if (!symmetry.vanishing().empty()) {
        fixVanishing(symmetry, parts, equalities);
        takeBases(parts, bases, representable);
    }

    // First every equality the parts demand of the parameters: an equality
    // constraint holds for all x only when each of its coefficients is 0,
    // and a monomial that no product of two basis monomials gives must
    // have the coefficient 0 in a sum of squares.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Constraint& part = parts[i];
        if (part.type() == math::RelationType::EQ) {
            diagnostics::warning() << "!!!!!!!!!!!!!! encoding equality";
            for (const LinearForm& form : LinearEqualities::coefficients(part.expression())) {
                equalities.add(form);
            }
            continue;
        }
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
        // Split into one Gram block per sign pattern where a symmetry
        // allows it.
        const std::vector<std::size_t> blocks = blocksOf(bases[i], symmetry);
        for (const LMIConstraint& lmi : lmisOf(reduced, bases[i], blocks)) {
            for (const LMIConstraint& block : splitIntoBlocks(lmi, blocks)) {
                problem.addConstraint(block);
            }
        }
        if (part.type() == math::RelationType::GT) {
            // Its proof needs the gap, which the Gram form of the
            // expression alone does not show.
            data_.write()->unprovable.insert(owners[i]);
        }
        // The terms no product gives go with its first LMI.
        for (std::size_t lmi = before; lmi < problem.constraints().size(); ++lmi) {
            data_.write()->origins.push_back(LMIOrigin{
                owners[i], lmi, lmi == before ? restrictTo(expression, representable[i], false) : ParamPolynomial()});
        }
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
    for (const LMIConstraint& lmi : lmisOf(constraint, basis, {})) {
        problem.addConstraint(lmi);
    }
}

std::vector<LMIConstraint> SOSLMITranslator::lmisOf(const Constraint& constraint, const Basis& basis,
                                                   const std::vector<std::size_t>& blocks)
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
    const SOSDependencies dependencies(basis, blocks);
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
    }
    return lmis;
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
    // A parameter in no LMI and no equality is bound by nothing: it stands
    // only in constraints that hold at any values (vacuous ones, or terms
    // with the coefficient 0). 1 meets every sign, and leaves the function
    // of a mode whose conditions are all vacuous other than 0.
    for (const math::Parameter& parameter : parameters) {
        if (data_->lmiParameters.count(parameter) == 0 && data_->equalities.eliminated().count(parameter) == 0) {
            values.emplace(parameter, math::Decimal(1));
        }
    }
    data_->equalities.complete(values);
    for (const math::Parameter& parameter : parameters) {
        const auto found = values.find(parameter);
        answer->setValue(parameter, found == values.end() ? math::Decimal(0) : found->second);
    }
    return answer;
}

} // namespace solver
