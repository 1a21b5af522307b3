#include "solver/sos/s_procedure.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "math/matrix.h"
#include "math/order.h"
#include "math/psd.h"
#include "math/polynomial.h"
#include "math/real_roots.h"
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

// Whether every power of the monomial is even: it is never below 0 with a
// positive coefficient, never above with a negative one.
bool evenPowersOnly(const math::Monomial& m)
{
    return std::all_of(m.begin(), m.end(), [](const math::BaseTerm& term) { return term.exponent() % 2 == 0; });
}

// Whether q takes no value above 0, or with `strictly` none from 0 up, and
// shows it term by term: its constant and every coefficient are negative (the
// constant may be 0 where not `strictly`) and every power is even.
bool belowZeroTermByTerm(const Polynomial& q, bool strictly)
{
    const math::Decimal zero(0);
    bool negativeConstant = false;
    for (const math::Monomial& m : q) {
        if (m.isConstant()) {
            negativeConstant = m.coefficient() < zero;
            if (zero < m.coefficient()) {
                return false;
            }
            continue;
        }
        if (!(m.coefficient() < zero) || !evenPowersOnly(m)) {
            return false;
        }
    }
    return negativeConstant || !strictly;
}

// The same for a q of degree 2 at most, exactly: -q is convex (its
// quadratic part positive semidefinite) and its least value, at a point
// where its gradient vanishes, is above 0 (0 or more where not `strictly`).
// Without such a point a convex -q falls without bound along a line.
bool belowZeroAsAQuadratic(const Polynomial& q, bool strictly)
{
    if (q.degree() > 2) {
        return false;
    }
    const Polynomial g = Polynomial() - q;
    std::set<math::Symbol> symbols;
    g.symbols(symbols);
    const std::vector<math::Symbol> order(symbols.begin(), symbols.end());
    const auto index = [&order](const math::Symbol& x) {
        return static_cast<std::uint32_t>(std::lower_bound(order.begin(), order.end(), x) - order.begin());
    };
    const std::uint32_t n = static_cast<std::uint32_t>(order.size());
    if (n == 0) {
        return false; // a constant, told term by term
    }
    math::Matrix hessian(n, n, math::Decimal(0));
    std::vector<Polynomial> gradient(n);
    for (const math::Monomial& m : g) {
        std::vector<std::uint32_t> at;
        for (const math::BaseTerm& term : m) {
            at.insert(at.end(), term.exponent(), index(term.symbol()));
            gradient[index(term.symbol())] += Polynomial(m.derivative(term.symbol()));
        }
        if (at.size() == 2) {
            // x^2 counts twice on the diagonal, x y once on each side.
            hessian.at(at[0], at[1]) += m.coefficient();
            hessian.at(at[1], at[0]) += m.coefficient();
        }
    }
    if (!math::isPositiveSemidefinite(hessian)) {
        return false;
    }
    const math::EqualitySolution stationary = math::solveEqualities(gradient);
    if (stationary.contradictory || !stationary.unused.empty()) {
        return false;
    }
    Polynomial least = g;
    least.substituteSymbol(stationary.substitution);
    if (!least.isConstant()) {
        return false;
    }
    const math::Decimal value = least.coefficient();
    return strictly ? math::Decimal(0) < value : !(value < math::Decimal(0));
}

// The work, in products of machine words, that counting the real roots of
// one premise may take: under a millisecond, some six times what a premise
// of degree 32 with two-digit coefficients takes. The numbers of the
// remainder sequence grow with the degree and the size of the
// coefficients; where they grow too far the premise keeps its multipliers
// (a premise of degree 64 with 18-digit fractions would take seconds).
const std::uint64_t ROOT_COUNT_WORK = 1000000;

// The same for a q in one variable: without a real root, its sign is that
// of its value at 0.
bool belowZeroInOneVariable(const Polynomial& q)
{
    std::set<math::Symbol> symbols;
    q.symbols(symbols);
    if (symbols.size() != 1) {
        return false;
    }
    std::vector<math::Decimal> p(q.degree() + 1, math::Decimal(0));
    for (const math::Monomial& m : q) {
        p[m.degree()] += m.coefficient();
    }
    while (!p.empty() && math::is_zero(p.back())) {
        p.pop_back();
    }
    // Below 0 far out on both sides, and at 0, before the roots are counted.
    if (p.empty() || !(p[0] < math::Decimal(0)) || !(p.back() < math::Decimal(0)) || p.size() % 2 == 0) {
        return false;
    }
    const std::optional<std::size_t> roots = math::countRealRoots(p, ROOT_COUNT_WORK);
    return roots && *roots == 0;
}

// Whether q takes a value of 0 or more (above 0 where `strictly` is false)
// at a point with coordinates -1, 0 and 1 that is easy to find: the origin,
// a unit point on an axis, or all coordinates 1 or all -1. Most premises
// that hold somewhere hold at one of these, and evaluating there costs a
// sum over the terms.
bool reachesZeroAtASimplePoint(const Polynomial& q, bool strictly)
{
    const math::Decimal zero(0);
    math::Decimal origin;
    math::Decimal allPlus;
    math::Decimal allMinus;
    std::map<math::Symbol, std::pair<math::Decimal, math::Decimal> > axes;
    for (const math::Monomial& m : q) {
        const math::Decimal& c = m.coefficient();
        const bool even = m.degree() % 2 == 0;
        allPlus += c;
        allMinus += even ? c : zero - c;
        if (m.isConstant()) {
            origin += c;
            continue;
        }
        if (m.terms().size() == 1) {
            std::pair<math::Decimal, math::Decimal>& axis = axes[m.begin()->symbol()];
            axis.first += c;
            axis.second += even ? c : zero - c;
        }
    }
    const auto reaches = [&](const math::Decimal& value) { return strictly ? !(value < zero) : zero < value; };
    if (reaches(origin) || reaches(allPlus) || reaches(allMinus)) {
        return true;
    }
    for (const auto& axis : axes) {
        if (reaches(origin + axis.second.first) || reaches(origin + axis.second.second)) {
            return true;
        }
    }
    return false;
}

bool decideBelowZero(const Polynomial& q, bool strictly)
{
    if (reachesZeroAtASimplePoint(q, strictly)) {
        return false;
    }
    return belowZeroTermByTerm(q, strictly) || belowZeroAsAQuadratic(q, strictly) ||
           belowZeroInOneVariable(q);
}

// Every premise is decided once a run: the same guards and invariants come
// back in every round of a solve, in every solve and in both constraints of
// a premise. A run has a bounded number of premises; should one have more,
// the answers start again.
bool belowZero(const Polynomial& q, bool strictly)
{
    typedef std::map<Polynomial, bool, math::Order<Polynomial> > Answers;
    static std::mutex mutex;
    static Answers answers[2] = {Answers(math::Order<Polynomial>(math::DEG_REVLEX)),
                                 Answers(math::Order<Polynomial>(math::DEG_REVLEX))};
    static const std::size_t MAX_ANSWERS = 4096;
    Answers& known = answers[strictly ? 1 : 0];
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const auto found = known.find(q);
        if (found != known.end()) {
            return found->second;
        }
    }
    const bool answer = decideBelowZero(q, strictly);
    const std::lock_guard<std::mutex> lock(mutex);
    if (known.size() >= MAX_ANSWERS) {
        known.clear();
    }
    known.emplace(q, answer);
    return answer;
}

// Whether no point satisfies the premise, as shown above. The guard of a
// jump that never happens (x^2 + 1 <= 0) is of this kind.
bool neverHolds(const math::PolynomialRelation& premise)
{
    const Polynomial q = premise.expression() + premise.gap();
    switch (premise.type()) {
    case math::RelationType::GE:
        return belowZero(q, true);
    case math::RelationType::GT:
        return belowZero(q, false);
    case math::RelationType::EQ:
        return belowZero(q, true) || belowZero(Polynomial() - q, true);
    }
    throw utils::InternalError("unhandled case");
}

// The highest degree of a premise, or product of two, that gets a
// multiplier where no bounds are given: the degree of the sum of squares
// the expression must become.
unsigned multiplierDegree(const optimization::BaseConstraint<>& constraint)
{
    const unsigned degree = constraint.expression().degree();
    return degree + degree % 2;
}

// Makes the constraint demand nothing: where no point satisfies its
// premises, it holds whatever it says.
void dropVacuous(optimization::BaseConstraint<>& constraint)
{
    constraint.expression(ParamPolynomial());
    constraint.gap(ParamPolynomial());
    constraint.premises(std::vector<math::PolynomialRelation>());
}

std::vector<Polynomial> equalitiesOf(const optimization::BaseConstraint<>& constraint)
{
    std::vector<Polynomial> equalities;
    for (const math::PolynomialRelation& premise : constraint.premises()) {
        if (premise.type() == math::RelationType::EQ) {
            equalities.push_back(premise.expression() + premise.gap());
        }
    }
    return equalities;
}

// Whether the part of q of its own degree is evidently never below 0:
// every coefficient there positive and every power even.
bool topNeverNegative(const Polynomial& q)
{
    const unsigned degree = q.degree();
    for (const math::Monomial& m : q) {
        if (m.degree() != degree) {
            continue;
        }
        if (!(math::Decimal(0) < m.coefficient()) || !evenPowersOnly(m)) {
            return false;
        }
    }
    return true;
}

// A premise, or a product of two, that may get a multiplier.
struct Candidate {
    Polynomial polynomial;
    // The product of a premise with itself.
    bool square;
};

// Whether the candidates of the given degree may be left out at no loss.
// An expression of odd degree d becomes a sum of squares only with terms of
// degree d + 1, and only where their part of that degree, which the
// multipliers subtract, can be negative: that part of a sum of squares is
// never below 0. Where every such candidate's part of degree d + 1 is a
// square or evidently never negative (and no free multiplier of an
// equality reaches that degree), their non-negative multipliers are 0 in
// every sum of squares, and leaving them out only spares the Newton
// polytope their monomials (with a premise in ten variables, their
// squares cost a hundred times the rest of the translation).
bool raisedDegreeGainsNothing(const std::vector<Candidate>& candidates, unsigned raised,
                              const math::EqualitySolution& solution, const std::vector<Polynomial>& unusedEqualities)
{
    for (const Polynomial& equality : unusedEqualities) {
        if (equality.degree() >= raised) {
            return false;
        }
    }
    for (const Candidate& candidate : candidates) {
        if (candidate.polynomial.degree() != raised) {
            continue;
        }
        Polynomial image = candidate.polynomial;
        image.substituteSymbol(solution.substitution);
        if (image.degree() != raised || !(candidate.square || topNeverNegative(image))) {
            return false;
        }
    }
    return true;
}

} // namespace

SProcedure::Data::Data(unsigned config_) : generator("SProc_"), config(config_) {}

SProcedure::SProcedure(unsigned config) : data_(Data(config)) {}

unsigned SProcedure::cfg() const { return data_->config; }

void SProcedure::apply(optimization::BaseConstraint<>& constraint, double weight) const
{
    const unsigned degree = constraint.expression().degree();
    fold(constraint, -1, static_cast<int>(multiplierDegree(constraint)), degree % 2 != 0 ? degree + 1 : 0, weight);
}

void SProcedure::apply(optimization::BaseConstraint<>& constraint, int lower, int upper, double weight) const
{
    fold(constraint, lower, upper, 0, weight);
}

bool SProcedure::isVacuous(const optimization::BaseConstraint<>& constraint) const
{
    const unsigned config = data_->config;
    if (constraint.premises().empty() || config == 0) {
        return false;
    }
    if (std::any_of(constraint.premises().begin(), constraint.premises().end(), neverHolds)) {
        return true;
    }
    const std::vector<Polynomial> equalities = equalitiesOf(constraint);
    return (config & ELIMINATE_VARIABLES) != 0 && !equalities.empty() &&
           math::solveEqualities(equalities).contradictory;
}

bool SProcedure::leavesOutPremises(const optimization::BaseConstraint<>& constraint) const
{
    const unsigned config = data_->config;
    if (constraint.premises().empty() || config == 0) {
        return false;
    }
    const unsigned upper = multiplierDegree(constraint);
    bool leftOut = false;
    for (const math::PolynomialRelation& premise : constraint.premises()) {
        if (premise.type() == math::RelationType::EQ) {
            // Solved for a variable or given a free multiplier; without
            // that bit one that is not solved is dropped.
            leftOut = leftOut || (config & FREE_EQUALITY_MULTIPLIERS) == 0;
        } else {
            leftOut = leftOut || (premise.expression() + premise.gap()).degree() > upper;
        }
    }
    // A constraint whose premises never hold leaves nothing out: apply
    // drops it whole. Asked only here, where it decides something.
    return leftOut && !isVacuous(constraint);
}

void SProcedure::fold(optimization::BaseConstraint<>& constraint, int lower, int upper, unsigned raised,
                      double weight) const
{
    const unsigned config = data_->config;
    if (constraint.premises().empty() || config == 0) {
        return;
    }
    const bool positiveMultipliers = (config & POSITIVE_INEQUALITY_MULTIPLIERS) != 0;
    if (positiveMultipliers && constraint.type() == math::RelationType::EQ && hasInequalityPremise(constraint)) {
        throw utils::WrongUsage("an equality under inequality premises needs one constraint per side");
    }
    // A premise that never holds leaves nothing to demand. Its multiplier
    // would be a direction in which nothing bounds the answer (mu * (x^2 + 1)
    // is positive everywhere), along which the SDP libraries run off.
    if (std::any_of(constraint.premises().begin(), constraint.premises().end(), neverHolds)) {
        dropVacuous(constraint);
        return;
    }
    std::set<Polynomial, math::Order<Polynomial>> inequalities{math::Order<Polynomial>(math::DEG_REVLEX)};
    for (const math::PolynomialRelation& premise : constraint.premises()) {
        if (premise.type() == math::RelationType::EQ) {
            continue;
        }
        if (!positiveMultipliers) {
            throw utils::InternalError("unhandled case");
        }
        inequalities.insert(premise.expression() + premise.gap());
    }
    const std::vector<Polynomial> equalities = equalitiesOf(constraint);
    math::EqualitySolution solution;
    if ((config & ELIMINATE_VARIABLES) != 0) {
        solution = math::solveEqualities(equalities);
        if (solution.contradictory) {
            dropVacuous(constraint);
            return;
        }
    } else {
        for (std::size_t i = 0; i < equalities.size(); ++i) {
            solution.unused.push_back(i);
        }
    }
    std::vector<Polynomial> unusedEqualities;
    if ((config & FREE_EQUALITY_MULTIPLIERS) != 0) {
        for (const std::size_t i : solution.unused) {
            unusedEqualities.push_back(equalities[i]);
        }
    }

    // Every premise and every product of two within the degree bounds, in
    // the order their multipliers are named.
    // A product's degree is the sum of its factors' (their parts of highest
    // degree multiply to a non-zero part), so a product beyond the bounds is
    // never formed: a guard of degree 32 would cost a thousand products of
    // terms for nothing.
    std::vector<Candidate> candidates;
    for (auto i = inequalities.begin(); i != inequalities.end(); ++i) {
        if (withinDegree(i->degree(), lower, upper)) {
            candidates.push_back(Candidate{*i, false});
        }
        for (auto j = i; j != inequalities.end(); ++j) {
            if (withinDegree(i->degree() + j->degree(), lower, upper)) {
                candidates.push_back(Candidate{*i * *j, i == j});
            }
        }
    }
    const bool leaveOutRaised =
        raised != 0 && raisedDegreeGainsNothing(candidates, raised, solution, unusedEqualities);

    std::vector<ParamPolynomial> terms;
    for (const Polynomial& equality : unusedEqualities) {
        const math::Parameter lambda = data_->generator.newParameter(math::Parameter::NONE, weight, false,
                                                                     math::Parameter::ResolutionType::ROUNDING);
        terms.push_back(equality * lambda);
    }
    for (const Candidate& candidate : candidates) {
        if (leaveOutRaised && candidate.polynomial.degree() == raised) {
            continue;
        }
        const math::Parameter mu = data_->generator.newParameter(math::Parameter::POSITIVE, weight, false,
                                                                 math::Parameter::ResolutionType::ROUNDING);
        terms.push_back(candidate.polynomial * mu);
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
