#include "solver/stability/resolve_implicit_equalities.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <utility>
#include <vector>

#include "config/config.h"
#include "utils/exception.h"

namespace solver {

namespace {

typedef ResolveImplicitEqualities::ParamMonomial ParamMonomial;
typedef ResolveImplicitEqualities::ParamPolynomial ParamPolynomial;
typedef ResolveImplicitEqualities::Replacements Replacements;
typedef optimization::StabilityConstraint StabilityConstraint;
typedef optimization::StabilityConstraintType Kind;

bool isZero(const ParamPolynomial& p)
{
    return optimization::isZeroPolynomial(p);
}

// Every replacement substituted, one after the other in the map's order.
ParamPolynomial replaced(const Replacements& replacements, const ParamPolynomial& p)
{
    ParamPolynomial result(p);
    for (const auto& [monomial, replacement] : replacements) {
        result.substitute(monomial, replacement);
    }
    return result;
}

model::LFTemplate replaced(const Replacements& replacements, const model::LFTemplate& t)
{
    return model::LFTemplate(replaced(replacements, t.polynomial()));
}

bool mentions(const std::set<math::Parameter>& eliminated, const ParamPolynomial& p)
{
    return std::any_of(eliminated.begin(), eliminated.end(),
                       [&p](const math::Parameter& parameter) { return p.hasParameter(parameter); });
}

bool mentions(const std::set<math::Parameter>& eliminated, const optimization::PolynomialConstraint& c)
{
    return mentions(eliminated, c.expression()) || mentions(eliminated, c.gap());
}

// An equality e == 0 solved for one of its monomials: m == r, m with
// coefficient 1.
struct Isolated {
    bool found = false;
    ParamMonomial monomial;
    ParamPolynomial replacement;
};

Isolated isolateAt(const ParamPolynomial& e, std::size_t index)
{
    const std::vector<ParamMonomial>& terms = e.monomials();
    const math::Decimal c = terms[index].coefficient();
    Isolated result;
    result.found = true;
    result.monomial = terms[index] / c;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (i != index) {
            result.replacement += -(terms[i] / c);
        }
    }
    return result;
}

// The first monomial of e that stands, with its parameter and power
// product, in the recorded equality as well.
Isolated isolate(const ParamPolynomial& equality, const ParamPolynomial& e)
{
    const std::vector<ParamMonomial>& terms = e.monomials();
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const ParamMonomial& t = terms[i];
        const bool recorded = std::any_of(equality.begin(), equality.end(), [&t](const ParamMonomial& q) {
            return !q.isConstant() && q.parameter() == t.parameter() && q.monomial().terms() == t.monomial().terms();
        });
        if (recorded && !math::is_zero<math::Decimal>(t.coefficient())) {
            return isolateAt(e, i);
        }
    }
    return Isolated();
}

// e divided by the largest monomial that divides each of its monomials.
ParamPolynomial reduceDegree(const ParamPolynomial& e)
{
    std::set<math::Symbol> symbols;
    e.symbols(symbols);
    std::vector<math::BaseTerm> factor;
    for (const math::Symbol& s : symbols) {
        unsigned smallest = std::numeric_limits<unsigned>::max();
        for (const ParamMonomial& t : e) {
            unsigned exponent = 0;
            for (const math::BaseTerm& power : t.terms()) {
                if (power.symbol() == s) {
                    exponent = power.exponent();
                }
            }
            smallest = std::min(smallest, exponent);
        }
        if (smallest > 0) {
            factor.emplace_back(s, smallest);
        }
    }
    const math::Monomial divisor(factor, math::Decimal(1));
    std::vector<ParamMonomial> quotients;
    for (const ParamMonomial& t : e) {
        ParamMonomial q(t);
        q /= divisor;
        quotients.push_back(q);
    }
    return ParamPolynomial(quotients);
}

void checked(bool clean, const char* message)
{
    if (!clean) {
        throw utils::InternalError(message);
    }
}

} // namespace

ResolveImplicitEqualities::ResolveImplicitEqualities() = default;

ResolveImplicitEqualities::~ResolveImplicitEqualities() = default;

void ResolveImplicitEqualities::reset()
{
    data_ = utils::SharedData<Data>();
}

void ResolveImplicitEqualities::preprocess(optimization::StabilityProblem& problem)
{
    problem.collectTemplates(data_.write()->templates);
    // Jumps that must decrease keep every condition: dropping one whose
    // difference vanishes would drop its -delta with it.
    if (utils::Singleton<config::Config>::instance().value<bool>("ConstraintGeneration", "StrictlyDecreasingJumps")) {
        return;
    }

    std::map<model::CGRegion, std::vector<StabilityConstraint>> jumps;
    for (const StabilityConstraint& c : problem.constraints()) {
        switch (c.constraintType()) {
        case Kind::NONE:
        case Kind::SIMPLE:
        case Kind::TYPE1:
        case Kind::TYPE2:
            break;
        case Kind::TYPE3:
            jumps[c.region()].push_back(c);
            break;
        default:
            throw utils::InternalError("unhandled case");
        }
    }
    if (std::none_of(jumps.begin(), jumps.end(), [](const auto& entry) { return entry.second.size() >= 2; })) {
        return;
    }

    // Differences that are each non-negative on the region and sum to zero
    // there are each zero.
    std::vector<std::pair<model::CGRegion, ParamPolynomial>> equalities;
    for (const auto& [region, list] : jumps) {
        if (list.size() < 2) {
            continue;
        }
        std::vector<ParamPolynomial> differences(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i].flatten(differences[i], false);
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const ParamPolynomial p = -std::as_const(differences[i]);
            ParamPolynomial q;
            for (std::size_t j = 0; j < list.size(); ++j) {
                if (j != i) {
                    q += differences[j];
                }
            }
            if (p == q) {
                std::cerr << "[ II ] Found equality: ";
                if (!region.isEmpty()) {
                    std::cerr << region << " implies ";
                }
                std::cerr << "0 == " << p << "\n";
                equalities.emplace_back(region, p);
            }
        }
    }

    for (const auto& [region, p] : equalities) {
        eliminate(problem, region, p);
    }
    rewrite(problem);
}

void ResolveImplicitEqualities::eliminate(const optimization::StabilityProblem& problem,
                                          const model::CGRegion& region, const ParamPolynomial& equality)
{
    ParamPolynomial e(equality);
    for (const auto& [monomial, replacement] : data_->replacements) {
        e.substitute(monomial, replacement);
        if (isZero(e)) {
            return;
        }
    }
    if (isZero(e)) {
        return;
    }
    if (!region.isEmpty()) {
        std::map<math::Symbol, math::Polynomial> projections;
        region.collectProjections(projections);
        e.substituteSymbol(projections);
        if (isZero(e)) {
            return;
        }
    }
    Isolated isolated = isolate(equality, e);
    if (!isolated.found) {
        isolated = isolateAt(reduceDegree(e), 0);
    }
    // A plain number has no coefficient to eliminate.
    if (isolated.monomial.hasDefaultParameter()) {
        return;
    }

    const Data before = *data_;
    Data& d = *data_.write();
    for (auto& entry : d.replacements) {
        entry.second.substitute(isolated.monomial, isolated.replacement);
    }
    d.eliminated.insert(isolated.monomial.parameter());
    d.replacements.emplace(isolated.monomial, isolated.replacement);
    // The replacement catches only terms divisible by the isolated monomial;
    // where a template keeps the parameter in another term, the elimination
    // is left out and the conditions stay as they are.
    if (!resolves(problem)) {
        *data_.write() = before;
    }
}

bool ResolveImplicitEqualities::resolves(const optimization::StabilityProblem& problem) const
{
    const Replacements& replacements = data_->replacements;
    const std::set<math::Parameter>& eliminated = data_->eliminated;
    for (const model::LFTemplate& t : data_->templates) {
        if (mentions(eliminated, replaced(replacements, t.polynomial()))) {
            return false;
        }
    }
    for (const StabilityConstraint& c : problem.constraints()) {
        if (c.isSimple()) {
            StabilityConstraint copy(c);
            for (const auto& [monomial, replacement] : replacements) {
                copy.substitute(monomial, replacement);
            }
            if (mentions(eliminated, copy.simpleConstraint())) {
                return false;
            }
        }
    }
    return true;
}

void ResolveImplicitEqualities::rewrite(optimization::StabilityProblem& problem) const
{
    const Replacements& replacements = data_->replacements;
    const std::set<math::Parameter>& eliminated = data_->eliminated;
    const auto clean = [&eliminated](const model::LFTemplate& t) { return !mentions(eliminated, t.polynomial()); };
    optimization::StabilityProblem::Constraints kept;
    for (const StabilityConstraint& c : problem.constraints()) {
        StabilityConstraint copy(c);
        switch (c.constraintType()) {
        case Kind::NONE:
            continue;
        case Kind::SIMPLE:
            for (const auto& [monomial, replacement] : replacements) {
                copy.substitute(monomial, replacement);
            }
            checked(!mentions(eliminated, copy.simpleConstraint()), "Resolution failed (simple).");
            break;
        case Kind::TYPE1:
        case Kind::TYPE2:
            copy.lf_template(replaced(replacements, c.lf_template()));
            checked(clean(copy.lf_template()),
                    c.isType1() ? "Resolution failed (type1)." : "Resolution failed (type2).");
            break;
        case Kind::TYPE3: {
            copy.fromLFTemplate(replaced(replacements, c.fromLFTemplate()));
            copy.toLFTemplate(replaced(replacements, c.toLFTemplate()));
            checked(clean(copy.fromLFTemplate()) && clean(copy.toLFTemplate()), "Resolution failed (type3).");
            ParamPolynomial difference;
            copy.flatten(difference, true);
            if (isZero(difference)) {
                continue;
            }
            break;
        }
        default:
            throw utils::InternalError("unhandled case");
        }
        kept.push_back(copy);
    }
    problem.assignConstraints(std::move(kept));
}

void ResolveImplicitEqualities::postprocess(StabilitySolution& solution)
{
    std::cerr << static_cast<const SOSSolution&>(solution) << "\n";
    if (data_->replacements.empty()) {
        return;
    }
    for (const auto& [monomial, replacement] : data_->replacements) {
        solution.replace(monomial, replacement);
    }
    for (const model::LFTemplate& t : data_->templates) {
        solution.lf_function(t, solution.insertInto(t.polynomial()));
    }
}

} // namespace solver
