#include "solver/validation/violation_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "math/helpers.h"
#include "solver/checks/z3_check.h"
#include "utils/exception.h"

namespace solver {

namespace {

// How widely and how long the search looks. The numbers keep one search
// well below the cost of the SDP solve that produced the answer: a
// constraint of a few thousand terms takes some tens of milliseconds.
const unsigned RANDOM_DIRECTIONS = 192;
// Pairs of axes are tried up to this many variables; beyond, their number
// grows past that of the random directions.
const std::size_t MAX_VARIABLES_FOR_PAIRS = 16;
// Radii 2^-16, 2^-14, ..., 2^16: a template mixes degrees, and a violation
// of its lowest or highest degree shows only near the origin or far out.
const int SMALLEST_RADIUS_EXPONENT = -16;
const int LARGEST_RADIUS_EXPONENT = 16;
const int RADIUS_EXPONENT_STEP = 2;
const std::size_t DESCENT_STARTS = 6;
const unsigned DESCENT_STEPS = 40;
// Significant bits of the exact point, coarse first: short coordinates keep
// the exact evaluation cheap and the constraint deduced from the point
// short.
const int ROUNDING_BITS[] = {10, 20, 53};

// The radii's exponents from 0 outwards, so that of equal violations the
// one nearest the unit sphere wins.
const std::vector<int>& radiusExponents()
{
    static const std::vector<int> exponents = [] {
        std::vector<int> list{0};
        for (int e = RADIUS_EXPONENT_STEP; e <= std::max(-SMALLEST_RADIUS_EXPONENT, LARGEST_RADIUS_EXPONENT);
             e += RADIUS_EXPONENT_STEP) {
            if (-e >= SMALLEST_RADIUS_EXPONENT) {
                list.push_back(-e);
            }
            if (e <= LARGEST_RADIUS_EXPONENT) {
                list.push_back(e);
            }
        }
        return list;
    }();
    return exponents;
}

// A polynomial in floating point over the variables numbered 0, 1, ...
class Compiled {
public:
    Compiled(const math::Polynomial& p, const std::map<math::Symbol, std::size_t>& index)
    {
        for (const math::Monomial& m : p) {
            Term term;
            term.coefficient = m.coefficient().toDouble();
            if (!std::isfinite(term.coefficient)) {
                finite_ = false;
            }
            for (const math::BaseTerm& factor : m) {
                term.powers.emplace_back(index.at(factor.symbol()), factor.exponent());
                term.degree += factor.exponent();
            }
            maxDegree_ = std::max(maxDegree_, term.degree);
            terms_.push_back(std::move(term));
        }
    }

    bool finite() const { return finite_; }

    double value(const std::vector<double>& x) const
    {
        double sum = 0.0;
        for (const Term& term : terms_) {
            sum += term.coefficient * power(term, x);
        }
        return sum;
    }

    // The value's parts of each degree at `u`, and those of the sum of the
    // terms' absolute values (the scale against which the value is small or
    // large), so that both at r u are sums of part[d] r^d.
    void parts(const std::vector<double>& u, std::vector<double>& value, std::vector<double>& size) const
    {
        value.assign(maxDegree_ + 1, 0.0);
        size.assign(maxDegree_ + 1, 0.0);
        for (const Term& term : terms_) {
            const double t = term.coefficient * power(term, u);
            value[term.degree] += t;
            size[term.degree] += std::fabs(t);
        }
    }

    void gradient(const std::vector<double>& x, std::vector<double>& g) const
    {
        g.assign(x.size(), 0.0);
        for (const Term& term : terms_) {
            for (std::size_t k = 0; k < term.powers.size(); ++k) {
                double d = term.coefficient * term.powers[k].second;
                for (std::size_t l = 0; l < term.powers.size(); ++l) {
                    const unsigned e = l == k ? term.powers[l].second - 1 : term.powers[l].second;
                    d *= std::pow(x[term.powers[l].first], static_cast<int>(e));
                }
                g[term.powers[k].first] += d;
            }
        }
    }

private:
    struct Term {
        double coefficient = 0.0;
        std::vector<std::pair<std::size_t, unsigned>> powers;
        unsigned degree = 0;
    };

    static double power(const Term& term, const std::vector<double>& x)
    {
        double product = 1.0;
        for (const auto& factor : term.powers) {
            product *= std::pow(x[factor.first], static_cast<int>(factor.second));
        }
        return product;
    }

    std::vector<Term> terms_;
    unsigned maxDegree_ = 0;
    bool finite_ = true;
};

// A fixed sequence of pseudo-random numbers (splitmix64): the same search
// on every run and every machine.
class Random {
public:
    double uniform()
    {
        state_ += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        // 53 random bits in (0, 1).
        return (static_cast<double>(z >> 11) + 0.5) / 9007199254740992.0;
    }

    double normal()
    {
        const double pi = 3.14159265358979323846;
        return std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * pi * uniform());
    }

private:
    std::uint64_t state_ = 0x6b6f7276616e7468ULL;
};

double norm(const std::vector<double>& x)
{
    double sum = 0.0;
    for (const double v : x) {
        sum += v * v;
    }
    return std::sqrt(sum);
}

struct Premise {
    Compiled polynomial;
    math::RelationType type;
};

class Search {
public:
    Search(const Compiled& expression, math::RelationType type, const std::vector<Premise>& premises,
           double margin, std::size_t variables)
        : expression_(expression), type_(type), premises_(premises), margin_(margin), n_(variables)
    {
    }

    struct Candidate {
        std::vector<double> x;
        double badness = -std::numeric_limits<double>::infinity();
    };

    // How badly `value` breaks the relation, relative to `size`: above 0
    // where floating point sees a violation.
    double badness(double value, double size) const
    {
        if (!(size > 0.0) || !std::isfinite(value) || !std::isfinite(size)) {
            return -std::numeric_limits<double>::infinity();
        }
        if (type_ == math::RelationType::EQ) {
            return std::fabs(value) / size;
        }
        return (margin_ - value) / size;
    }

    bool premisesHold(const std::vector<double>& x) const
    {
        for (const Premise& premise : premises_) {
            const double g = premise.polynomial.value(x);
            const bool holds = premise.type == math::RelationType::GE   ? g >= 0.0
                               : premise.type == math::RelationType::GT ? g > 0.0
                                                                        : g == 0.0;
            if (!holds) {
                return false;
            }
        }
        return true;
    }

    // The best radius along the unit direction `u` (premises holding), as
    // a candidate.
    Candidate alongDirection(const std::vector<double>& u) const
    {
        std::vector<double> value;
        std::vector<double> size;
        expression_.parts(u, value, size);
        Candidate best;
        std::vector<double> x(u.size());
        for (const int e : radiusExponents()) {
            const double r = std::ldexp(1.0, e);
            double v = 0.0;
            double s = 0.0;
            double rd = 1.0;
            for (std::size_t d = 0; d < value.size(); ++d) {
                v += value[d] * rd;
                s += size[d] * rd;
                rd *= r;
            }
            const double b = badness(v, s);
            if (!(b > best.badness)) {
                continue;
            }
            for (std::size_t i = 0; i < u.size(); ++i) {
                x[i] = r * u[i];
            }
            if (premisesHold(x)) {
                best.badness = b;
                best.x = x;
            }
        }
        return best;
    }

    // Steps against the gradient on the sphere through the candidate's
    // point, then the best radius along where it ends.
    Candidate descend(const Candidate& start) const
    {
        std::vector<double> x = start.x;
        const double r = norm(x);
        if (!(r > 0.0) || type_ == math::RelationType::EQ) {
            return start;
        }
        double current = expression_.value(x);
        std::vector<double> g;
        std::vector<double> y(x.size());
        double step = 0.0;
        for (unsigned k = 0; k < DESCENT_STEPS; ++k) {
            expression_.gradient(x, g);
            double along = 0.0;
            for (std::size_t i = 0; i < x.size(); ++i) {
                along += g[i] * x[i];
            }
            for (std::size_t i = 0; i < x.size(); ++i) {
                g[i] -= along / (r * r) * x[i];
            }
            const double length = norm(g);
            if (!(length > 0.0) || !std::isfinite(length)) {
                break;
            }
            if (step == 0.0) {
                step = 0.25 * r / length;
            }
            bool moved = false;
            while (step * length > 1e-9 * r) {
                for (std::size_t i = 0; i < x.size(); ++i) {
                    y[i] = x[i] - step * g[i];
                }
                const double scale = r / norm(y);
                for (double& v : y) {
                    v *= scale;
                }
                const double next = expression_.value(y);
                if (next < current && premisesHold(y)) {
                    x.swap(y);
                    current = next;
                    step *= 1.5;
                    moved = true;
                    break;
                }
                step *= 0.3;
            }
            if (!moved) {
                break;
            }
        }
        std::vector<double> u(x);
        for (double& v : u) {
            v /= r;
        }
        Candidate ended = alongDirection(u);
        return ended.badness > start.badness ? ended : start;
    }

    std::vector<Candidate> candidates() const
    {
        std::vector<Candidate> found;
        const auto consider = [&](const std::vector<double>& u) {
            Candidate c = alongDirection(u);
            if (!c.x.empty()) {
                found.push_back(std::move(c));
            }
        };
        std::vector<double> u(n_, 0.0);
        for (std::size_t i = 0; i < n_; ++i) {
            for (const double sign : {1.0, -1.0}) {
                std::fill(u.begin(), u.end(), 0.0);
                u[i] = sign;
                consider(u);
            }
        }
        if (n_ <= MAX_VARIABLES_FOR_PAIRS) {
            const double half = std::sqrt(0.5);
            for (std::size_t i = 0; i < n_; ++i) {
                for (std::size_t j = i + 1; j < n_; ++j) {
                    for (const double si : {1.0, -1.0}) {
                        for (const double sj : {1.0, -1.0}) {
                            std::fill(u.begin(), u.end(), 0.0);
                            u[i] = si * half;
                            u[j] = sj * half;
                            consider(u);
                        }
                    }
                }
            }
        }
        Random random;
        for (unsigned k = 0; k < RANDOM_DIRECTIONS; ++k) {
            for (double& v : u) {
                v = random.normal();
            }
            const double length = norm(u);
            if (!(length > 0.0)) {
                continue;
            }
            for (double& v : u) {
                v /= length;
            }
            consider(u);
        }
        // The most violating first; ties keep the order they were found in.
        std::stable_sort(found.begin(), found.end(),
                         [](const Candidate& a, const Candidate& b) { return a.badness > b.badness; });
        if (found.size() > DESCENT_STARTS) {
            found.resize(DESCENT_STARTS);
        }
        for (Candidate& c : found) {
            c = descend(c);
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const Candidate& a, const Candidate& b) { return a.badness > b.badness; });
        return found;
    }

private:
    const Compiled& expression_;
    math::RelationType type_;
    const std::vector<Premise>& premises_;
    double margin_;
    std::size_t n_;
};

// The point with every coordinate rounded to `bits` significant bits of the
// largest one (smaller ones may become 0).
std::vector<double> roundedPoint(const std::vector<double>& x, int bits)
{
    double largest = 0.0;
    for (const double v : x) {
        largest = std::max(largest, std::fabs(v));
    }
    if (!(largest > 0.0) || bits >= 53) {
        return x;
    }
    const int exponent = std::ilogb(largest) - bits + 1;
    std::vector<double> result(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        result[i] = std::ldexp(std::nearbyint(std::ldexp(x[i], -exponent)), exponent);
    }
    return result;
}

bool holdsExactly(const math::PolynomialRelation& premise, const std::map<math::Symbol, math::Decimal>& point)
{
    const math::Decimal g = (premise.expression() + premise.gap()).evaluate(point);
    const math::Decimal zero = math::getZero<math::Decimal>();
    switch (premise.type()) {
    case math::RelationType::GE:
        return g >= zero;
    case math::RelationType::GT:
        return g > zero;
    case math::RelationType::EQ:
        return g == zero;
    }
    throw utils::InternalError("unhandled case");
}

} // namespace

bool findViolation(const math::Polynomial& expression, math::RelationType type,
                   const std::vector<math::PolynomialRelation>& premises, const math::Decimal& margin,
                   const std::set<math::Symbol>& coordinates, Violation& found)
{
    std::set<math::Symbol> moved;
    expression.symbols(moved);
    for (const math::PolynomialRelation& premise : premises) {
        premise.expression().symbols(moved);
        premise.gap().symbols(moved);
    }
    const double marginValue = margin.toDouble();
    if (moved.empty() || !std::isfinite(marginValue)) {
        return false;
    }
    std::map<math::Symbol, std::size_t> index;
    std::vector<math::Symbol> symbols(moved.begin(), moved.end());
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        index.emplace(symbols[i], i);
    }
    std::vector<Premise> compiledPremises;
    for (const math::PolynomialRelation& premise : premises) {
        compiledPremises.push_back(Premise{Compiled(premise.expression() + premise.gap(), index), premise.type()});
        if (!compiledPremises.back().polynomial.finite()) {
            return false;
        }
    }
    const Compiled compiled(expression, index);
    if (!compiled.finite()) {
        return false;
    }
    // Whether the point, exactly, lies inside the premises and breaks the
    // relation; then it is the one found.
    const auto confirm = [&](const std::vector<double>& x) {
        std::map<math::Symbol, math::Decimal> point;
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            point.emplace(symbols[i], math::Decimal(x[i]));
        }
        for (const math::PolynomialRelation& premise : premises) {
            if (!holdsExactly(premise, point)) {
                return false;
            }
        }
        const math::Decimal value = expression.evaluate(point);
        if (!violatesRelation(type, value, margin)) {
            return false;
        }
        for (const math::Symbol& symbol : coordinates) {
            point.emplace(symbol, math::getZero<math::Decimal>());
        }
        found.point = std::move(point);
        found.value = value;
        return true;
    };
    // The origin first: a strict relation that holds everywhere else fails
    // there, and sampling at radii above 0 never sees it.
    if (confirm(std::vector<double>(symbols.size(), 0.0))) {
        return true;
    }
    const Search search(compiled, type, compiledPremises, marginValue, symbols.size());
    for (const Search::Candidate& candidate : search.candidates()) {
        if (!(candidate.badness > 0.0)) {
            break;
        }
        for (const int bits : ROUNDING_BITS) {
            if (confirm(roundedPoint(candidate.x, bits))) {
                return true;
            }
        }
    }
    return false;
}

} // namespace solver
