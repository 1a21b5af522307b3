#include "solver/sos/s_procedure.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "math/matrix.h"
#include "math/order.h"
#include "math/psd.h"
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
        if (!(m.coefficient() < zero)) {
            return false;
        }
        for (const math::BaseTerm& term : m) {
            if (term.exponent() % 2 != 0) {
                return false;
            }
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

// Coefficients of a polynomial in one variable, by power, without
// trailing zeros.
typedef std::vector<math::Decimal> Univariate;

void trim(Univariate& p)
{
    while (!p.empty() && math::is_zero(p.back())) {
        p.pop_back();
    }
}

// The remainder of a divided by b (b not zero).
Univariate remainder(Univariate a, const Univariate& b)
{
    while (a.size() >= b.size()) {
        const math::Decimal factor = a.back() / b.back();
        const std::size_t shift = a.size() - b.size();
        for (std::size_t k = 0; k < b.size(); ++k) {
            a[shift + k] -= factor * b[k];
        }
        a.pop_back();
        trim(a);
    }
    return a;
}

int signOf(const math::Decimal& v)
{
    const math::Decimal zero(0);
    return v < zero ? -1 : (zero < v ? 1 : 0);
}

// How many distinct real roots p has, by Sturm's theorem: the sign changes
// of the Sturm sequence at -infinity less those at +infinity.
std::size_t realRoots(const Univariate& p)
{
    std::vector<Univariate> sequence{p};
    Univariate derivative;
    for (std::size_t k = 1; k < p.size(); ++k) {
        derivative.push_back(p[k] * math::Decimal(static_cast<int>(k)));
    }
    trim(derivative);
    while (!derivative.empty()) {
        sequence.push_back(derivative);
        Univariate next = remainder(sequence[sequence.size() - 2], derivative);
        for (math::Decimal& c : next) {
            c = math::Decimal(0) - c;
        }
        derivative = next;
    }
    const auto changes = [&sequence](bool minusInfinity) {
        std::size_t count = 0;
        int last = 0;
        for (const Univariate& q : sequence) {
            int sign = signOf(q.back());
            if (minusInfinity && (q.size() - 1) % 2 != 0) {
                sign = -sign;
            }
            count += last != 0 && sign != last ? 1 : 0;
            last = sign;
        }
        return count;
    };
    return changes(true) - changes(false);
}

// The highest degree for which the roots are counted: beyond it the exact
// division of the sequence grows too costly for a shortcut.
const unsigned MAX_UNIVARIATE_DEGREE = 64;

// The same for a q in one variable: without a real root, its sign is that
// of its value at 0.
bool belowZeroInOneVariable(const Polynomial& q)
{
    std::set<math::Symbol> symbols;
    q.symbols(symbols);
    if (symbols.size() != 1 || q.degree() > MAX_UNIVARIATE_DEGREE) {
        return false;
    }
    Univariate p(q.degree() + 1, math::Decimal(0));
    for (const math::Monomial& m : q) {
        p[m.degree()] += m.coefficient();
    }
    trim(p);
    return !p.empty() && p[0] < math::Decimal(0) && realRoots(p) == 0;
}

bool belowZero(const Polynomial& q, bool strictly)
{
    return belowZeroTermByTerm(q, strictly) || belowZeroAsAQuadratic(q, strictly) ||
           belowZeroInOneVariable(q);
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

} // namespace

SProcedure::Data::Data(unsigned config_) : generator("SProc_"), config(config_) {}

SProcedure::SProcedure(unsigned config) : data_(Data(config)) {}

unsigned SProcedure::cfg() const { return data_->config; }

void SProcedure::apply(optimization::BaseConstraint<>& constraint, double weight) const
{
    apply(constraint, -1, static_cast<int>(multiplierDegree(constraint)), weight);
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
    // A premise that never holds leaves nothing out: apply drops the whole
    // constraint. Asked only here, where it decides something.
    return leftOut && std::none_of(constraint.premises().begin(), constraint.premises().end(), neverHolds);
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
    // A premise that never holds leaves nothing to demand. Its multiplier
    // would be a direction in which nothing bounds the answer (mu * (x^2 + 1)
    // is positive everywhere), along which the SDP libraries run off.
    for (const math::PolynomialRelation& premise : constraint.premises()) {
        if (neverHolds(premise)) {
            dropVacuous(constraint);
            return;
        }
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
            dropVacuous(constraint);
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
