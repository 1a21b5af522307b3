#include "solver/stability/resolve_implicit_equalities.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "config/config.h"
#include "math/substitution_chain.h"
#include "solver/base/diagnostics.h"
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
math::SubstitutionChain chainOf(const Replacements& replacements)
{
    return math::SubstitutionChain(replacements.begin(), replacements.end());
}

model::LFTemplate replaced(const math::SubstitutionChain& chain, const model::LFTemplate& t)
{
    return model::LFTemplate(chain.appliedTo(t.polynomial()));
}

bool mentions(const std::set<math::Parameter>& eliminated, const ParamPolynomial& p)
{
    return std::any_of(p.begin(), p.end(),
                       [&eliminated](const ParamMonomial& t) { return eliminated.count(t.parameter()) > 0; });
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

// A replacement changes the substitution into a template only where the
// substitution meets the replacement's parameter, in the template or in a
// replacement substituted on the way (see resolves()). Substituting into
// every template after each elimination would cost, for a ring of modes with
// one equality per jump, the number of modes squared.
struct ResolveImplicitEqualities::Progress {
    struct Replaced {
        ParamPolynomial polynomial;
        std::set<math::Parameter> met;
    };

    // Positions are the replacements' monomials, in the map's order.
    struct Before {
        bool operator()(const ParamMonomial* a, const ParamMonomial* b) const { return order(*a, *b); }

        math::Order<ParamMonomial> order;
    };

    Progress(const Data& data, const optimization::StabilityProblem& problem)
        : chain(Before{data.replacements.key_comp()})
    {
        for (const auto& [monomial, replacement] : data.replacements) {
            chain.insert(&monomial, monomial, replacement);
        }
        for (const model::LFTemplate& t : data.templates) {
            Replaced r;
            r.polynomial = chain.appliedTo(t.polynomial(), &r.met);
            // Only where earlier replacements stand (no reset since).
            if (mentions(data.eliminated, r.polynomial)) {
                unresolved.push_back(templates.size());
            }
            take(templates.size(), std::move(r));
            templates.push_back(t.polynomial());
        }
        for (const StabilityConstraint& c : problem.constraints()) {
            if (c.isSimple()) {
                simple.push_back(c);
            }
        }
    }

    void take(std::size_t index, Replaced r)
    {
        if (index == replaced.size()) {
            replaced.emplace_back();
        }
        for (const math::Parameter& p : r.met) {
            if (replaced[index].met.count(p) == 0) {
                meeting[p].push_back(index);
            }
        }
        replaced[index] = std::move(r);
    }

    // The replacements as they stand.
    math::TSubstitutionChain<const ParamMonomial*, Before> chain;
    std::vector<ParamPolynomial> templates;
    std::vector<Replaced> replaced;
    // The templates whose substitution met each parameter (and perhaps a
    // few more, which only costs a substitution).
    std::map<math::Parameter, std::vector<std::size_t>> meeting;
    // Templates that kept an eliminated parameter from the start: every
    // elimination fails on them, as it would on any template.
    std::vector<std::size_t> unresolved;
    std::vector<StabilityConstraint> simple;
};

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
    // there are each zero. One difference is minus the sum of the others
    // exactly when the whole sum is zero, which is then so for every one of
    // them: one sum decides for the list (a sum per difference would cost
    // the list's length squared).
    std::vector<std::pair<model::CGRegion, ParamPolynomial>> equalities;
    for (const auto& [region, list] : jumps) {
        if (list.size() < 2) {
            continue;
        }
        std::vector<ParamPolynomial> differences(list.size());
        ParamPolynomial sum;
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i].flatten(differences[i], false);
            sum += differences[i];
        }
        if (!isZero(sum)) {
            continue;
        }
        for (const ParamPolynomial& difference : differences) {
            const ParamPolynomial p = -difference;
            {
                DiagnosticLine line = diagnostics::info();
                line << "Found equality: ";
                if (!region.isEmpty()) {
                    line << region << " implies ";
                }
                line << "0 == " << p;
            }
            equalities.emplace_back(region, p);
        }
    }

    Progress progress(*data_, problem);
    for (const auto& [region, p] : equalities) {
        eliminate(region, p, progress);
    }
    rewrite(problem);
}

void ResolveImplicitEqualities::eliminate(const model::CGRegion& region, const ParamPolynomial& equality,
                                          Progress& progress)
{
    // A polynomial that became zero stays zero under the later replacements.
    ParamPolynomial e = progress.chain.appliedTo(equality);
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

    const math::Parameter& parameter = isolated.monomial.parameter();
    Data& d = *data_.write();
    // What the elimination changes, kept to take it back: only a replacement
    // with the parameter (or a lone term, which any substitution sums up)
    // can change.
    std::vector<std::pair<ParamPolynomial*, ParamPolynomial>> changed;
    for (auto& entry : d.replacements) {
        ParamPolynomial& replacement = entry.second;
        if (replacement.monomials().size() == 1 || replacement.hasParameter(parameter)) {
            changed.emplace_back(&replacement, replacement);
        }
        replacement.substitute(isolated.monomial, isolated.replacement);
    }
    const bool newParameter = d.eliminated.insert(parameter).second;
    const auto [position, inserted] = d.replacements.emplace(isolated.monomial, isolated.replacement);
    if (inserted) {
        progress.chain.insert(&position->first, position->first, position->second);
    }
    // The replacement catches only terms divisible by the isolated monomial;
    // where a template keeps the parameter in another term, the elimination
    // is left out and the conditions stay as they are.
    if (!resolves(parameter, progress)) {
        for (auto& [replacement, before] : changed) {
            *replacement = std::move(before);
        }
        if (inserted) {
            progress.chain.erase(&position->first, parameter);
            d.replacements.erase(position);
        }
        if (newParameter) {
            d.eliminated.erase(parameter);
        }
    }
}

bool ResolveImplicitEqualities::resolves(const math::Parameter& parameter, Progress& progress) const
{
    // Before the last replacement every template was free of the eliminated
    // parameters (or is tried again each time). A template whose substitution did not meet the parameter
    // goes through the same replacements, which the last one left as they
    // were (they lack its parameter), and never offers the new replacement
    // a term: its result stays, free of the parameter as well.
    const std::set<math::Parameter>& eliminated = data_->eliminated;
    const auto& chain = progress.chain;
    std::vector<std::size_t> affected = progress.unresolved;
    const auto meeting = progress.meeting.find(parameter);
    if (meeting != progress.meeting.end()) {
        affected.insert(affected.end(), meeting->second.begin(), meeting->second.end());
    }
    std::sort(affected.begin(), affected.end());
    affected.erase(std::unique(affected.begin(), affected.end()), affected.end());
    std::vector<Progress::Replaced> again(affected.size());
    for (std::size_t i = 0; i < affected.size(); ++i) {
        again[i].polynomial = chain.appliedTo(progress.templates[affected[i]], &again[i].met);
        if (mentions(eliminated, again[i].polynomial)) {
            return false;
        }
    }
    for (const StabilityConstraint& c : progress.simple) {
        StabilityConstraint copy(c);
        copy.replaceEach([&chain](const ParamPolynomial& p) { return chain.appliedTo(p); });
        if (mentions(eliminated, copy.simpleConstraint())) {
            return false;
        }
    }
    for (std::size_t i = 0; i < affected.size(); ++i) {
        progress.take(affected[i], std::move(again[i]));
    }
    return true;
}

void ResolveImplicitEqualities::rewrite(optimization::StabilityProblem& problem) const
{
    const std::set<math::Parameter>& eliminated = data_->eliminated;
    const math::SubstitutionChain chain = chainOf(data_->replacements);
    const auto clean = [&eliminated](const model::LFTemplate& t) { return !mentions(eliminated, t.polynomial()); };
    optimization::StabilityProblem::Constraints kept;
    for (const StabilityConstraint& c : problem.constraints()) {
        StabilityConstraint copy(c);
        switch (c.constraintType()) {
        case Kind::NONE:
            continue;
        case Kind::SIMPLE:
            copy.substitute(chain);
            checked(!mentions(eliminated, copy.simpleConstraint()), "Resolution failed (simple).");
            break;
        case Kind::TYPE1:
        case Kind::TYPE2:
            copy.lf_template(replaced(chain, c.lf_template()));
            checked(clean(copy.lf_template()),
                    c.isType1() ? "Resolution failed (type1)." : "Resolution failed (type2).");
            break;
        case Kind::TYPE3: {
            copy.fromLFTemplate(replaced(chain, c.fromLFTemplate()));
            copy.toLFTemplate(replaced(chain, c.toLFTemplate()));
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
    diagnostics::summary() << static_cast<const SOSSolution&>(solution);
    if (data_->replacements.empty()) {
        return;
    }
    for (const auto& [monomial, replacement] : data_->replacements) {
        solution.replace(monomial, replacement);
    }
    std::vector<ParamPolynomial> polynomials;
    for (const model::LFTemplate& t : data_->templates) {
        polynomials.push_back(t.polynomial());
    }
    const std::vector<math::Polynomial> functions = solution.insertInto(polynomials);
    auto function = functions.begin();
    for (const model::LFTemplate& t : data_->templates) {
        solution.lf_function(t, *function++);
    }
}

} // namespace solver
