// Costs of the exact arithmetic that the solver chain pays on every solve,
// printed as ratios of two timings from one run, so that the figures do not
// depend on the speed of the machine. Each timing is the best of a few
// repetitions. The exit status is 1 when a ratio misses its goal.

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "math/convex_hull.h"
#include "math/decimal.h"
#include "math/monomial.h"
#include "math/param_polynomial.h"
#include "math/parameter.h"
#include "math/point.h"
#include "math/polynomial.h"
#include "math/polytope.h"
#include "math/symbol.h"

namespace {

using math::BaseTerm;
using math::Decimal;
using math::Monomial;
using math::ParamPolynomial;
using math::Polynomial;
using math::Symbol;
using Term = math::ParamMonomial;

// Seconds of the fastest of `repetitions` runs of `work`.
double best(int repetitions, const std::function<void()>& work)
{
    double result = 0;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (i == 0 || elapsed.count() < result) {
            result = elapsed.count();
        }
    }
    return result;
}

std::vector<Symbol> symbols(unsigned n)
{
    std::vector<Symbol> result;
    for (unsigned i = 1; i <= n; ++i) {
        result.emplace_back("x" + std::to_string(i), false, math::SymbolType::STATE);
    }
    return result;
}

// The exponent vectors of all monomials over n variables of degree at most
// d, in a fixed order.
std::vector<std::vector<unsigned> > exponents(unsigned n, unsigned d)
{
    std::vector<std::vector<unsigned> > result;
    std::vector<unsigned> e(n, 0);
    std::function<void(unsigned, unsigned)> fill = [&](unsigned i, unsigned left) {
        if (i == n) {
            result.push_back(e);
            return;
        }
        for (unsigned k = 0; k <= left; ++k) {
            e[i] = k;
            fill(i + 1, left - k);
        }
        e[i] = 0;
    };
    fill(0, d);
    return result;
}

Monomial monomial(const std::vector<Symbol>& xs, const std::vector<unsigned>& e, const Decimal& c)
{
    std::vector<BaseTerm> powers;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        powers.emplace_back(xs[i], e[i]);
    }
    return Monomial(powers, c);
}

// A small non-integral coefficient that varies with i.
Decimal coefficient(std::size_t i)
{
    return Decimal(static_cast<int>(i % 7) - 3 + (i % 7 == 3 ? 5 : 0)) / Decimal(static_cast<int>(i % 4) + 1);
}

std::vector<Monomial> monomials(const std::vector<Symbol>& xs, unsigned degree, std::size_t count, std::size_t seed)
{
    std::vector<Monomial> result;
    for (const auto& e : exponents(static_cast<unsigned>(xs.size()), degree)) {
        if (result.size() == count) {
            break;
        }
        result.push_back(monomial(xs, e, coefficient(result.size() + seed)));
    }
    return result;
}

// A template: one fresh parameter per monomial.
std::vector<Term> templateTerms(const std::vector<Monomial>& ms)
{
    std::vector<Term> result;
    math::ParameterGenerator names("V_");
    for (const Monomial& m : ms) {
        result.emplace_back(m, names.newParameter(0.0));
    }
    return result;
}

bool report(const char* numerator, double a, const char* denominator, double b, double goal)
{
    const double ratio = a / b;
    const bool met = ratio <= goal;
    std::printf("  %s %.3f ms, %s %.3f ms: ratio %.2f (goal at most %.0f) %s\n", numerator, a * 1e3, denominator,
                b * 1e3, ratio, goal, met ? "met" : "NOT MET");
    return met;
}

bool products()
{
    const std::vector<Symbol> xs = symbols(4);
    const std::vector<Monomial> ps = monomials(xs, 4, 70, 0);
    const std::vector<Monomial> qs = monomials(xs, 4, 70, 3);
    const Polynomial p(ps);
    const Polynomial q(qs);
    const ParamPolynomial pp(templateTerms(ps));
    std::size_t plainTerms = 0;
    std::size_t parametricTerms = 0;
    const double plain = best(9, [&] { plainTerms = (p * q).size(); });
    const double parametric = best(9, [&] { parametricTerms = (pp * q).monomials().size(); });
    std::printf("70x70-term products (%zu plain and %zu parametric terms):\n", plainTerms, parametricTerms);
    return report("parametric", parametric, "plain", plain, 3);
}

bool sums()
{
    const std::vector<Symbol> xs = symbols(5);
    const std::vector<Term> terms = templateTerms(monomials(xs, 11, 4000, 0));
    const double byAddition = best(5, [&] {
        ParamPolynomial sum;
        for (const Term& t : terms) {
            sum += t;
        }
        sum.monomials();
    });
    const double atOnce = best(5, [&] { ParamPolynomial(terms).monomials(); });
    std::printf("%zu-term parametric sum, built by += and at once:\n", terms.size());
    return report("by +=", byAddition, "at once", atOnce, 5);
}

// The Newton polytope of a dense polynomial of degree 8 over n variables
// (every exponent vector with all axes stored) and the pruning of the
// candidate basis of degree at most 4: is twice the candidate in the hull,
// or else twice the candidate plus one on every axis.
double newtonPolytope(unsigned n, std::size_t& kept)
{
    const std::vector<Symbol> xs = symbols(n);
    const auto points = exponents(n, 8);
    const auto candidates = exponents(n, 4);
    auto point = [&](const std::vector<unsigned>& e) {
        math::Point result;
        for (unsigned i = 0; i < n; ++i) {
            result.setPostion(xs[i], static_cast<int>(e[i]));
        }
        return result;
    };
    return best(9, [&] {
        math::Polytope polytope;
        for (const auto& e : points) {
            polytope.addPoint(point(e));
        }
        const math::ConvexHull hull(polytope);
        kept = 0;
        for (const auto& e : candidates) {
            const math::Point doubled = point(e).multiply(2);
            if (hull.contains(doubled, false) || hull.contains(doubled.add(1), false)) {
                ++kept;
            }
        }
    });
}

bool hulls()
{
    std::size_t keptOf4 = 0;
    std::size_t keptOf2 = 0;
    const double four = newtonPolytope(4, keptOf4);
    const double two = newtonPolytope(2, keptOf2);
    std::printf("Degree-8 Newton polytopes and basis pruning (%zu of 70 and %zu of 15 candidates kept):\n", keptOf4,
                keptOf2);
    return report("4 variables", four, "2 variables", two, 20);
}

// Not a goal of its own: the substitution of a linear change of variables
// into a large parametric polynomial, as the solver chain does with flows.
void substitution()
{
    const std::vector<Symbol> xs = symbols(4);
    ParamPolynomial p(templateTerms(monomials(xs, 8, 495, 0)));
    p *= Polynomial(monomials(xs, 1, 5, 1));
    std::map<Symbol, Polynomial> change;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        change[xs[i]] = Polynomial(xs[i], 1, Decimal(1)) + Polynomial(xs[(i + 1) % xs.size()], 1, Decimal(2));
    }
    const std::size_t before = p.monomials().size();
    std::size_t after = 0;
    const double seconds = best(1, [&] {
        ParamPolynomial q(p);
        q.substituteSymbol(change);
        after = q.monomials().size();
    });
    std::printf("Substitution of x_i := x_i + 2*x_(i+1) into %zu parametric terms (%zu after): %.1f ms\n", before,
                after, seconds * 1e3);
}

} // namespace

int main()
{
    bool met = products();
    met = sums() && met;
    met = hulls() && met;
    substitution();
    return met ? 0 : 1;
}
