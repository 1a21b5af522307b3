// Evaluation at a rational point is a ring homomorphism, so every product,
// power, substitution and derivative can be checked without an oracle: the
// value of the result must follow from the values of the operands. Every
// result is also checked for the canonical form (strictly descending, no
// zero and no repeated power product), which together with the values pins
// down the exact list of terms.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "math/decimal.h"
#include "math/monomial.h"
#include "math/param_polynomial.h"
#include "math/parameter.h"
#include "math/polynomial.h"
#include "math/substitution_chain.h"
#include "math/symbol.h"
#include "test_helpers.h"

namespace {

using math::BaseTerm;
using math::Decimal;
using math::Monomial;
using math::Parameter;
using math::ParamPolynomial;
using math::Polynomial;
using math::Symbol;
using Term = math::ParamMonomial;
using Point = std::map<Symbol, Decimal>;
using Values = std::map<Parameter, Decimal>;

using math_test::text;

const Symbol x("x", false, math::SymbolType::STATE);
const Symbol y("y", false, math::SymbolType::STATE);
const Symbol z("z", false, math::SymbolType::STATE);
// "V_10" sorts byte-wise between "V_1" and "V_2".
const Parameter v1("V_1", Parameter::NONE);
const Parameter v2("V_2", Parameter::NONE);
const Parameter v10("V_10", Parameter::NONE);

constexpr int cases = 150;

// Small random operands over x, y, z and V_1, V_2, V_10 (and no parameter),
// from a fixed seed so that a failure repeats.
class Random {
public:
    int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

    // n/d with |n| <= 5 and 1 <= d <= 3; zero one time in eleven.
    Decimal rational() { return Decimal(integer(-5, 5)) / Decimal(integer(1, 3)); }

    Decimal nonZero()
    {
        Decimal d = rational();
        while (d == Decimal(0)) {
            d = rational();
        }
        return d;
    }

    // The powers come in no particular order and may repeat a symbol.
    Monomial monomial(int maxExponent = 2)
    {
        std::vector<BaseTerm> powers;
        for (const Symbol& s : {z, x, y, x}) {
            if (integer(0, 2) != 0) {
                powers.emplace_back(s, static_cast<unsigned>(integer(0, maxExponent)));
            }
        }
        return Monomial(powers, rational());
    }

    // Power products repeat often, so that terms cancel and merge.
    Polynomial polynomial(int maxTerms = 5)
    {
        std::vector<Monomial> monomials(static_cast<std::size_t>(integer(1, maxTerms)));
        for (Monomial& m : monomials) {
            m = monomial(integer(0, 2));
        }
        return sumOf<Polynomial>(monomials);
    }

    const Parameter& parameter()
    {
        static const Parameter none = Term::getDefaultParameter();
        const Parameter* all[] = {&none, &v1, &v2, &v10};
        return *all[integer(0, 3)];
    }

    ParamPolynomial paramPolynomial(int maxTerms = 6)
    {
        std::vector<Term> terms(static_cast<std::size_t>(integer(1, maxTerms)));
        for (Term& t : terms) {
            t = Term(monomial(integer(0, 2)), parameter());
        }
        return sumOf<ParamPolynomial>(terms);
    }

    Point point() { return {{x, rational()}, {y, rational()}, {z, rational()}}; }
    Values values() { return {{v1, rational()}, {v2, rational()}, {v10, rational()}}; }

private:
    // Half of the sums are built from one list, half term by term.
    template<class P, class Summand>
    P sumOf(const std::vector<Summand>& summands)
    {
        if (integer(0, 1) == 0) {
            return P(summands);
        }
        P sum;
        for (const Summand& s : summands) {
            sum += s;
        }
        return sum;
    }

    std::mt19937 engine_{20240611u};
};

Decimal value(const Polynomial& p, const Point& a)
{
    return p.evaluate(a);
}

Decimal value(const ParamPolynomial& p, const Values& v, const Point& a)
{
    return p.evaluate(v).evaluate(a);
}

Decimal powerOf(const Decimal& base, unsigned n)
{
    Decimal result(1);
    for (unsigned i = 0; i < n; ++i) {
        result *= base;
    }
    return result;
}

// The canonical form: one zero summand for zero, otherwise strictly
// descending under DEG_REVLEX with no zero and no repeated key.
template<class P, class Summand>
void expectCanonical(const P& p, const math::Order<Summand>& order)
{
    const auto& list = p.monomials();
    ASSERT_FALSE(list.empty());
    if (list.size() == 1) {
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_FALSE(list[i].coefficient() == Decimal(0)) << text(p);
        if (i + 1 < list.size()) {
            EXPECT_TRUE(order(list[i + 1], list[i])) << text(p);
            EXPECT_FALSE(list[i].isSummable(list[i + 1])) << text(p);
        }
    }
}

void expectCanonical(const Polynomial& p)
{
    expectCanonical(p, math::Order<Monomial>(math::DEG_REVLEX));
}

void expectCanonical(const ParamPolynomial& p)
{
    expectCanonical(p, math::Order<Term>(math::DEG_REVLEX));
}

// The sum of the monomials' derivatives.
Polynomial derivative(const Polynomial& p, const Symbol& s)
{
    std::vector<Monomial> derivatives;
    for (const Monomial& m : p) {
        derivatives.push_back(m.derivative(s));
    }
    return Polynomial(derivatives);
}

TEST(EvaluationPropertyTest, PlainRingOperations)
{
    Random random;
    for (int i = 0; i < cases; ++i) {
        const Polynomial p = random.polynomial();
        const Polynomial q = random.polynomial();
        const Monomial m = random.monomial();
        const Decimal d = random.nonZero();
        const Point a = random.point();
        const Decimal pa = value(p, a);
        const Decimal qa = value(q, a);
        SCOPED_TRACE(text(p) + " and " + text(q));

        Polynomial inPlace(p);
        inPlace *= q;
        Polynomial difference(p);
        difference -= q;
        const struct {
            const char* name;
            Polynomial result;
            Decimal expected;
        } results[] = {
            {"p+q", p + q, pa + qa},
            {"p-q", p - q, pa - qa},
            {"p-=q", difference, pa - qa},
            {"p*q", p * q, pa * qa},
            {"p*=q", inPlace, pa * qa},
            {"p*m", p * m, pa * m.evaluate(a)},
            {"p+m", p + m, pa + m.evaluate(a)},
            {"p*d", p * d, pa * d},
            {"-p", -p, -pa},
            {"p-p", p - p, Decimal(0)},
        };
        for (const auto& r : results) {
            EXPECT_EQ(r.expected, value(r.result, a)) << r.name;
            expectCanonical(r.result);
        }
        Polynomial quotient(p);
        quotient /= d;
        EXPECT_EQ(pa / d, value(quotient, a));
        EXPECT_TRUE((p - p).isZero());
        EXPECT_TRUE(p * q == q * p);
    }
}

TEST(EvaluationPropertyTest, PlainPowers)
{
    Random random;
    for (int i = 0; i < cases; ++i) {
        const Polynomial p = random.polynomial(4);
        const Point a = random.point();
        for (unsigned n = 0; n <= 4; ++n) {
            Polynomial power(p);
            power.power(n);
            EXPECT_EQ(powerOf(value(p, a), n), value(power, a)) << text(p) << " ^ " << n;
            expectCanonical(power);
        }
    }
}

TEST(EvaluationPropertyTest, PlainSubstitution)
{
    Random random;
    for (int i = 0; i < cases; ++i) {
        const Polynomial p = random.polynomial();
        // z stays a symbol; x and y become polynomials (over z too).
        const std::map<Symbol, Polynomial> s = {{x, random.polynomial(3)}, {y, random.polynomial(3)}};
        const Point a = random.point();
        const Point image = {{x, value(s.at(x), a)}, {y, value(s.at(y), a)}, {z, a.at(z)}};

        Polynomial substituted(p);
        substituted.substituteSymbol(s);
        EXPECT_EQ(value(p, image), value(substituted, a)) << text(p);
        expectCanonical(substituted);

        // Each power of a monomial evaluates to the power of the value.
        const Monomial m = random.monomial(3);
        EXPECT_EQ(m.evaluate(image), value(m.evaluate(s), a)) << text(m);
    }
}

TEST(EvaluationPropertyTest, PlainDerivativeObeysLeibniz)
{
    Random random;
    for (int i = 0; i < cases; ++i) {
        const Polynomial p = random.polynomial();
        const Polynomial q = random.polynomial();
        for (const Symbol& s : {x, y}) {
            const Polynomial product = derivative(p * q, s);
            EXPECT_TRUE(product == derivative(p, s) * q + p * derivative(q, s)) << text(p) << " and " << text(q);
            Polynomial cube(p);
            cube.power(3);
            Polynomial square(p);
            square.power(2);
            EXPECT_TRUE(derivative(cube, s) == square * derivative(p, s) * Decimal(3)) << text(p);
        }
    }
}

TEST(EvaluationPropertyTest, ParametricRingOperations)
{
    Random random;
    for (int i = 0; i < cases; ++i) {
        const ParamPolynomial p = random.paramPolynomial();
        const ParamPolynomial q = random.paramPolynomial();
        const Polynomial r = random.polynomial();
        const Monomial m = random.monomial();
        const Term t(random.monomial(), random.parameter());
        const Decimal d = random.nonZero();
        const Values v = random.values();
        const Point a = random.point();
        const Decimal pa = value(p, v, a);
        const Decimal qa = value(q, v, a);
        const Decimal ra = value(r, a);
        const Decimal ta = value(ParamPolynomial({t}), v, a);
        SCOPED_TRACE(text(p) + " and " + text(q) + " and " + text(r));

        ParamPolynomial plusPlain(p);
        plusPlain += r;
        ParamPolynomial minusPlain(p);
        minusPlain -= r;
        ParamPolynomial plusTerm(p);
        plusTerm += t;
        ParamPolynomial minusTerm(p);
        minusTerm -= t;
        ParamPolynomial plusParameter(p);
        plusParameter += v2;
        ParamPolynomial minusParameter(p);
        minusParameter -= v10;
        ParamPolynomial timesMonomial(p);
        timesMonomial *= m;
        ParamPolynomial timesDecimal(p);
        timesDecimal *= d;
        ParamPolynomial divided(p);
        divided /= d;
        ParamPolynomial negated(p);
        -negated;
        const struct {
            const char* name;
            ParamPolynomial result;
            Decimal expected;
        } results[] = {
            {"p+q", p + q, pa + qa},
            {"p-q", p - q, pa - qa},
            {"p+=r", plusPlain, pa + ra},
            {"p-=r", minusPlain, pa - ra},
            {"p+=t", plusTerm, pa + ta},
            {"p-=t", minusTerm, pa - ta},
            {"p+=V_2", plusParameter, pa + v.at(v2)},
            {"p-=V_10", minusParameter, pa - v.at(v10)},
            {"p*r", p * r, pa * ra},
            {"r*V_1", r * v1, ra * v.at(v1)},
            {"p*m", p * m, pa * m.evaluate(a)},
            {"p*=m", timesMonomial, pa * m.evaluate(a)},
            {"p*=d", timesDecimal, pa * d},
            {"p/=d", divided, pa / d},
            {"-p", negated, -pa},
            {"p-p", p - p, Decimal(0)},
        };
        for (const auto& result : results) {
            EXPECT_EQ(result.expected, value(result.result, v, a)) << result.name;
            expectCanonical(result.result);
        }
        EXPECT_TRUE((p - p).isZero());
        EXPECT_TRUE(p + q == q + p);
    }
}

TEST(EvaluationPropertyTest, ParametricSubstitutions)
{
    Random random;
    for (int i = 0; i < cases; ++i) {
        const ParamPolynomial p = random.paramPolynomial();
        const Values v = random.values();
        const Point a = random.point();
        SCOPED_TRACE(text(p));

        // Symbols by polynomials: the value at the image of the point.
        const std::map<Symbol, Polynomial> s = {{x, random.polynomial(3)}, {z, random.polynomial(3)}};
        const Point image = {{x, value(s.at(x), a)}, {y, a.at(y)}, {z, value(s.at(z), a)}};
        ParamPolynomial bySymbols(p);
        bySymbols.substituteSymbol(s);
        EXPECT_EQ(value(p, v, image), value(bySymbols, v, a));
        expectCanonical(bySymbols);

        // Symbols by numbers.
        const std::map<Symbol, Decimal> numbers = {{y, random.rational()}};
        const Point moved = {{x, a.at(x)}, {y, numbers.at(y)}, {z, a.at(z)}};
        ParamPolynomial byNumbers(p);
        byNumbers.substituteSymbol(numbers);
        EXPECT_EQ(value(p, v, moved), value(byNumbers, v, a));
        expectCanonical(byNumbers);

        // A parameter by its value; a parameter without a value counts as 0.
        const Decimal w = random.rational();
        Values changed = v;
        changed[v1] = w;
        ParamPolynomial byValue(p);
        byValue.substituteParam({{v1, w}});
        EXPECT_FALSE(byValue.hasParameter(v1)) << text(byValue);
        EXPECT_EQ(value(p, changed, a), value(byValue, v, a));
        expectCanonical(byValue);
        Values without = v;
        without.erase(v2);
        changed = v;
        changed[v2] = Decimal(0);
        EXPECT_EQ(value(p, changed, a), value(p, without, a));
    }
}

// p = A + V_1*M*B, with V_1 only in the multiples of M, and the pattern
// c*V_1*M replaced by r: since p is linear in V_1, the result's value is
// that of A plus r/(c*M) times the V_1 part, that is
// result * c*M = p0 * c*M + r * (p1 - p0) with p0, p1 the values of p for
// V_1 = 0 and V_1 = 1.
TEST(EvaluationPropertyTest, ParametricPatternSubstitution)
{
    Random random;
    for (int i = 0; i < cases; ++i) {
        std::vector<Term> rest;
        for (int k = random.integer(1, 4); k > 0; --k) {
            rest.emplace_back(random.monomial(), random.integer(0, 1) == 0 ? v2 : Term::getDefaultParameter());
        }
        const Monomial pattern(std::vector<BaseTerm>{BaseTerm(x, static_cast<unsigned>(random.integer(0, 2)))},
                               random.nonZero());
        const Monomial shape(pattern.terms(), Decimal(1));
        ParamPolynomial p(rest);
        p += random.polynomial() * shape * v1;
        const ParamPolynomial r = random.paramPolynomial(3);
        const Values v = random.values();
        const Point a = random.point();
        SCOPED_TRACE(text(p) + " with " + text(Term(pattern, v1)) + " := " + text(r));

        ParamPolynomial result(p);
        result.substitute(Term(pattern, v1), r);
        expectCanonical(result);

        Values zero = v;
        zero[v1] = Decimal(0);
        Values one = v;
        one[v1] = Decimal(1);
        const Decimal cm = pattern.evaluate(a);
        const Decimal p0 = value(p, zero, a);
        EXPECT_EQ(p0 * cm + value(r, v, a) * (value(p, one, a) - p0), value(result, v, a) * cm);
    }
}

// A chain skips the substitutions whose parameter the polynomial lacks at
// their turn; that must give exactly the list of terms that substituting
// each pair in order gives. Replacements bring in the parameters of later
// patterns, patterns repeat, and a lone zero term (which any substitution
// sums away) stands among the polynomials.
TEST(EvaluationPropertyTest, SubstitutionChainAgreesWithSubstitutingInOrder)
{
    Random random;
    const Parameter* parameters[] = {&v1, &v2, &v10};
    for (int i = 0; i < cases; ++i) {
        std::vector<std::pair<Term, ParamPolynomial>> pairs;
        for (int k = random.integer(0, 6); k > 0; --k) {
            const Monomial shape(std::vector<BaseTerm>{BaseTerm(random.integer(0, 1) == 0 ? x : y,
                                                                static_cast<unsigned>(random.integer(0, 2)))},
                                 Decimal(1));
            pairs.emplace_back(Term(shape, *parameters[random.integer(0, 2)]), random.paramPolynomial(3));
        }
        const ParamPolynomial p = random.integer(0, 9) == 0 ? ParamPolynomial(Decimal(0), v2) : random.paramPolynomial();
        SCOPED_TRACE(text(p));

        ParamPolynomial inOrder(p);
        for (const auto& [pattern, replacement] : pairs) {
            inOrder.substitute(pattern, replacement);
        }
        const math::SubstitutionChain chain(pairs.begin(), pairs.end());
        EXPECT_EQ(text(inOrder), text(chain.appliedTo(p)));

        // Positions in another order than the pairs': here the reverse.
        math::TSubstitutionChain<std::size_t, std::greater<std::size_t>> reversed;
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            reversed.insert(k, pairs[k].first, pairs[k].second);
        }
        ParamPolynomial backwards(p);
        for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
            backwards.substitute(pair->first, pair->second);
        }
        EXPECT_EQ(text(backwards), text(reversed.appliedTo(p)));
        if (!pairs.empty()) {
            reversed.erase(0, pairs[0].first.parameter());
            backwards = p;
            for (auto pair = pairs.rbegin(); pair + 1 != pairs.rend(); ++pair) {
                backwards.substitute(pair->first, pair->second);
            }
            EXPECT_EQ(text(backwards), text(reversed.appliedTo(p)));
        }
    }
}

TEST(EvaluationPropertyTest, ParametricDerivativeObeysLeibniz)
{
    Random random;
    for (int i = 0; i < cases; ++i) {
        const ParamPolynomial p = random.paramPolynomial();
        const Polynomial q = random.polynomial();
        for (const Symbol& s : {x, z}) {
            const ParamPolynomial product = (p * q).derivative(s);
            const ParamPolynomial rule = p.derivative(s) * q + p * derivative(q, s);
            // A lone derivative may keep a zero term with a parameter; its
            // value is 0 all the same.
            const Values v = random.values();
            const Point a = random.point();
            EXPECT_EQ(value(rule, v, a), value(product, v, a)) << text(p) << " and " << text(q);
            const bool loneZero =
                product.monomials().size() == 1 && product.monomials().front().coefficient() == Decimal(0);
            EXPECT_TRUE(loneZero ? rule.isZero() : product == rule) << text(product) << " vs " << text(rule);
            // The derivative of the values is the value of the derivative.
            EXPECT_TRUE(p.derivative(s).evaluate(v) == derivative(p.evaluate(v), s)) << text(p);
        }
    }
}

// A sum built term by term, in any order, equals the sum built at once.
TEST(EvaluationPropertyTest, SumsDoNotDependOnTheOrderOfAddition)
{
    Random random;
    for (int i = 0; i < cases; ++i) {
        std::vector<Term> terms;
        for (int k = random.integer(2, 12); k > 0; --k) {
            const Term t(random.monomial(1), random.parameter());
            terms.push_back(t);
            if (random.integer(0, 3) == 0) {
                terms.push_back(-t);  // cancels
            }
        }
        const ParamPolynomial atOnce(terms);
        std::shuffle(terms.begin(), terms.end(), std::mt19937(static_cast<unsigned>(i)));
        ParamPolynomial byTerms;
        ParamPolynomial byPolynomials;
        for (const Term& t : terms) {
            byTerms += t;
            byPolynomials += ParamPolynomial({t});
        }
        EXPECT_EQ(text(atOnce), text(byTerms));
        EXPECT_EQ(text(atOnce), text(byPolynomials));
        expectCanonical(atOnce);

        std::vector<Monomial> monomials;
        for (const Term& t : terms) {
            monomials.push_back(t.monomial());
        }
        const Polynomial plainAtOnce(monomials);
        Polynomial plainByTerms;
        for (auto m = monomials.rbegin(); m != monomials.rend(); ++m) {
            plainByTerms += *m;
        }
        EXPECT_EQ(text(plainAtOnce), text(plainByTerms));
        expectCanonical(plainAtOnce);
    }
}

// Thousands of additions, most of them cancelled again: the sum is read now
// and then, and its summands pile up unread in between.
TEST(EvaluationPropertyTest, LongLoopsOfAdditionsThatCancel)
{
    Random random;
    std::vector<Term> kept;
    std::vector<Monomial> keptPlain;
    ParamPolynomial p;
    Polynomial q;
    for (int i = 0; i < 6000; ++i) {
        const Term t(random.monomial(3), random.parameter());
        p += t;
        q += t.monomial();
        if (i % 3 == 0) {
            kept.push_back(t);
            keptPlain.push_back(t.monomial());
        } else {
            p -= t;
            q -= Polynomial(t.monomial());
        }
        if (i % 2500 == 0) {
            expectCanonical(p);
            expectCanonical(q);
        }
    }
    EXPECT_EQ(text(ParamPolynomial(kept)), text(p));
    EXPECT_EQ(text(Polynomial(keptPlain)), text(q));
}

} // namespace
