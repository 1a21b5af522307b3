/*
 * Checks terms that join a monomial with a parameter, and the polynomials made of them, by exact
 * printed text. The fixture builds single terms and passes lists of them to the ParamPolynomial
 * constructor, which sorts them and merges those that agree in parameter and factors. Many tests
 * follow one special value, a zero coefficient that still has its parameter, printed like +V_1*0:
 * some operations keep it, others reduce it to +0. Further tests change an object through its own
 * parts, or compare it with a copy after a failed call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "test_helpers.h"
#include "math/decimal.h"
#include "math/math_exception.h"
#include "math/monomial.h"
#include "math/param_polynomial.h"
#include "math/parameter.h"
#include "math/polynomial.h"
#include "math/symbol.h"

namespace {

using math::Decimal;
using math::Parameter;
using math::Symbol;
using math::Monomial;
using math::Polynomial;
using Term = math::ParamMonomial;
using math::ParamPolynomial;

using math_test::text;

// The members are const and the helpers return new values, so a test can change its own
// polynomials without touching the fixture.
class ParamPolynomialTest : public ::testing::Test {
protected:
    const Symbol x{"x", false, math::SymbolType::STATE};
    const Symbol y{"y", false, math::SymbolType::STATE};
    const Parameter v1{"V_1", Parameter::NONE};
    const Parameter v2{"V_2", Parameter::NONE};
    const Parameter v3{"V_3", Parameter::NONE};
    const Parameter v4{"V_4", Parameter::NONE};
    const Parameter v10{"V_10", Parameter::NONE};

    // c * x^ex * y^ey
    Monomial mono(Decimal c, unsigned ex, unsigned ey) const
    {
        // An exponent of 0 leaves that factor out, so mono(c, 1, 0) is c*x and mono(c, 0, 0) is a
        // constant.
        return Monomial({math::BaseTerm(x, ex), math::BaseTerm(y, ey)}, c);
    }

    Term term(Decimal c, unsigned ex, unsigned ey, const Parameter& p) const { return Term(mono(c, ex, ey), p); }
    // A plain term still holds a parameter, the default one, which is not printed and sorts below
    // the V_ names.
    Term plain(Decimal c, unsigned ex, unsigned ey) const { return Term(mono(c, ex, ey), Term::getDefaultParameter()); }

    // The list may be in any order and may hold duplicates; the constructor brings it into
    // canonical form.
    ParamPolynomial sum(const std::vector<Term>& terms) const { return ParamPolynomial(terms); }
};

TEST_F(ParamPolynomialTest, TermPrinting)
{
    EXPECT_EQ("+V_1*x^2", text(term(1, 2, 0, v1)));
    // The sign goes in front of the parameter and the rest of the coefficient behind it: -3/2
    // becomes -V_2*3/2.
    EXPECT_EQ("-V_2*3/2*x*y", text(term(Decimal(-3) / Decimal(2), 1, 1, v2)));
    // A coefficient of 1 is left out after a parameter even without factors, while 0 is printed,
    // as in +V_4*0.
    EXPECT_EQ("+V_3", text(Term(Decimal(1), v3)));
    EXPECT_EQ("+2*x", text(plain(2, 1, 0)));
    EXPECT_EQ("-1", text(Term(Decimal(-1))));
    EXPECT_EQ("+V_4*0", text(Term(Decimal(0), v4)));
    EXPECT_EQ("+0", text(Term()));
    EXPECT_EQ("-x*y", text(plain(-1, 1, 1)));
}

TEST_F(ParamPolynomialTest, TermOperationsNormaliseConstructorsDoNot)
{
    // The constructor keeps the parameter of a zero term, and such a term is not isZero. Dividing
    // by 2 keeps it too, but *= resets the term to the plain zero with the default parameter.
    Term zero(Decimal(0), v1);
    EXPECT_EQ("+V_1*0", text(zero));
    EXPECT_FALSE(zero.isZero());
    EXPECT_EQ("+V_1*0", text(zero / Decimal(2)));
    zero *= Decimal(2);
    EXPECT_EQ("+0", text(zero));
    EXPECT_TRUE(zero.isZero());
    EXPECT_TRUE(zero.hasDefaultParameter());

    EXPECT_TRUE(Term(Decimal(3)).isConstant());
    EXPECT_FALSE(Term(Decimal(3), v1).isConstant());
    EXPECT_FALSE(plain(3, 1, 0).isConstant());
    // Two terms can be summed only if both parameter and factors agree; the coefficients may
    // differ.
    EXPECT_TRUE(term(1, 1, 0, v1).isSummable(term(2, 1, 0, v1)));
    EXPECT_FALSE(term(1, 1, 0, v1).isSummable(term(1, 1, 0, v2)));
    EXPECT_FALSE(term(1, 1, 0, v1).isSummable(term(1, 0, 1, v1)));

    Term t = term(1, 1, 0, v1);
    // A map without V_1 leaves the term alone. A value for V_1 is multiplied into the coefficient,
    // 1*3=3, and the default parameter takes its place.
    t.substituteParam({{v2, Decimal(5)}});
    EXPECT_EQ("+V_1*x", text(t));
    t.substituteParam({{v1, Decimal(3)}});
    EXPECT_EQ("+3*x", text(t));
    EXPECT_TRUE(t.hasDefaultParameter());

    // 6/2=3 and x^2*y / (x*y) = x. Dividing by a monomial or a number leaves the parameter in
    // place.
    Term divided = term(6, 2, 1, v1);
    divided /= mono(2, 1, 1);
    EXPECT_EQ("+V_1*3*x", text(divided));
    divided /= Decimal(3);
    EXPECT_EQ("+V_1*x", text(divided));
    EXPECT_THROW(divided /= Decimal(0), math::DivisionByZero);
}

TEST_F(ParamPolynomialTest, CanonicalOrderParametersDescendingPlainTermsLast)
{
    std::vector<Term> terms = {term(1, 2, 0, v1), term(1, 1, 1, v2), term(1, 0, 2, v3), plain(5, 0, 0)};
    // next_permutation visits all 4! = 24 arrangements only when it starts from the sorted one,
    // and it must use the same comparison as this sort.
    std::sort(terms.begin(), terms.end(), [](const Term& a, const Term& b) { return text(a) < text(b); });
    do {
        EXPECT_EQ("+V_3*y^2+V_2*x*y+V_1*x^2+5", text(sum(terms)));
    } while (std::next_permutation(terms.begin(), terms.end(),
                                   [](const Term& a, const Term& b) { return text(a) < text(b); }));

    // V_10 sorts as text, not as a number: it shares the prefix "V_1" with V_1 and is longer, so
    // it comes after it in ascending order and before it here.
    ParamPolynomial p = sum({term(1, 2, 0, v1), term(1, 1, 1, v2), term(1, 0, 2, v3), plain(5, 0, 0)});
    p += term(1, 1, 0, v10);  // "V_10" sorts byte-wise between "V_2" and "V_1"
    EXPECT_EQ("+V_3*y^2+V_2*x*y+V_10*x+V_1*x^2+5", text(p));

    // Byte-wise and case-sensitive: "B" (0x42) before "a" (0x61), and a
    // UTF-8 lead byte (0xC3) after every ASCII letter.
    const Parameter upper{"V_B", Parameter::NONE};
    const Parameter lower{"V_a", Parameter::NONE};
    const Parameter accented{"V_\xC3\xA9", Parameter::NONE};
    EXPECT_EQ("+V_\xC3\xA9+V_a+V_B", text(sum({Term(Decimal(1), upper), Term(Decimal(1), accented),
                                                 Term(Decimal(1), lower)})));

    // Within one parameter the higher degree comes first.
    EXPECT_EQ("+V_1*x^2+V_1*x+V_1+3*x+2",
              text(sum({plain(2, 0, 0), Term(Decimal(1), v1), plain(3, 1, 0), term(1, 1, 0, v1), term(1, 2, 0, v1)})));
}

TEST_F(ParamPolynomialTest, ZeroPolynomialAndZeroTermWithParameter)
{
    const ParamPolynomial zero;
    EXPECT_EQ("+0", text(zero));
    EXPECT_TRUE(zero.isZero());
    // The zero polynomial still stores one term, so code that reads monomials() finds a first
    // element.
    EXPECT_EQ(1u, zero.monomials().size());
    EXPECT_TRUE(math::is_zero<ParamPolynomial>(zero));
    EXPECT_TRUE(math::getZero<ParamPolynomial>() == zero);

    // Built from a parameter, a zero polynomial keeps that parameter and differs from the plain
    // zero in ==, isZero and is_zero.
    ParamPolynomial p(Decimal(0), v4);
    EXPECT_EQ("+V_4*0", text(p));
    EXPECT_FALSE(p.isZero());
    EXPECT_FALSE(p == zero);
    EXPECT_FALSE(math::is_zero<ParamPolynomial>(p));
    // Adding V_3 makes a sum of two terms, in which the zero term of V_4 disappears.
    p += v3;
    EXPECT_EQ("+V_3", text(p));
}

// A lone zero term with a parameter stays through the operations that
// leave a lone term alone, and is summed away by every sum.
TEST_F(ParamPolynomialTest, WhatBecomesOfALoneZeroTermWithAParameter)
{
    const ParamPolynomial lone(Decimal(0), v1);
    const Polynomial xPlain(x, 1, Decimal(1));
    // Each call works on a fresh copy of lone, so the cases do not affect one another. The lambdas
    // passed in capture nothing, which lets them convert to this function pointer.
    const auto with = [&lone](void (*change)(ParamPolynomial&)) {
        ParamPolynomial p(lone);
        change(p);
        return text(p);
    };
    EXPECT_EQ("+V_1*0", with([](ParamPolynomial& p) { -p; }));
    EXPECT_EQ("+V_1*0", with([](ParamPolynomial& p) { p.substituteParam({}); }));
    EXPECT_EQ("+V_1*0", with([](ParamPolynomial& p) { p.substituteSymbol(std::map<Symbol, Decimal>{}); }));
    // Adding zero changes no value, yet it goes through summation, which drops the parameter.
    EXPECT_EQ("+0", with([](ParamPolynomial& p) { p += ParamPolynomial(); }));
    EXPECT_EQ("+0", with([](ParamPolynomial& p) { p += Polynomial(); }));
    EXPECT_EQ("+0", with([](ParamPolynomial& p) { p -= Polynomial(); }));
    // The subtrahend is the object being changed.
    EXPECT_EQ("+0", with([](ParamPolynomial& p) { p -= p; }));
    EXPECT_EQ("+0", with([](ParamPolynomial& p) { p *= Decimal(2); }));
    EXPECT_EQ("+0", text(lone * xPlain));
    EXPECT_EQ("+0", text(lone * mono(1, 1, 0)));
    // Multiplying a zero polynomial by a parameter gives such a term instead of +0.
    EXPECT_EQ("+V_2*0", text(Polynomial() * v2));

    // Replacing symbols by numbers may leave one.
    ParamPolynomial single = sum({term(3, 1, 0, v1)});
    // With x=0 the coefficient becomes 0 while the parameter stays. In the two-term case below,
    // the same zero term stands next to y and is removed.
    single.substituteSymbol(std::map<Symbol, Decimal>{{x, Decimal(0)}});
    EXPECT_EQ("+V_1*0", text(single));
    ParamPolynomial two = sum({term(3, 1, 0, v1), plain(1, 0, 1)});
    two.substituteSymbol(std::map<Symbol, Decimal>{{x, Decimal(0)}});
    EXPECT_EQ("+y", text(two));
}

TEST_F(ParamPolynomialTest, Summation)
{
    EXPECT_TRUE(sum({term(1, 1, 0, v1), term(-1, 1, 0, v1)}).isZero());
    // The factors agree but the parameters do not, so both terms stay.
    EXPECT_EQ("+V_2*x+V_1*x", text(sum({term(1, 1, 0, v1), term(1, 1, 0, v2)})));
    // A cancelling run leaves a parameter-free zero that absorbs the plain term.
    EXPECT_EQ("+3", text(sum({term(1, 1, 0, v1), term(-1, 1, 0, v1), plain(3, 0, 0)})));
    // ... but not a term of another parameter; the cancelled run just goes.
    EXPECT_EQ("+V_1*2*x", text(sum({term(1, 1, 0, v2), term(-1, 1, 0, v2), term(2, 1, 0, v1)})));
    EXPECT_EQ("+V_1*2*x", text(sum({term(1, 1, 0, v1), term(1, 1, 0, v1)})));
    // Among other terms a zero term with a parameter is summed away.
    EXPECT_EQ("+V_1*x", text(sum({Term(Decimal(0), v1), term(1, 1, 0, v1)})));
    EXPECT_EQ("+3", text(sum({Term(Decimal(0), v1), plain(3, 0, 0)})));

    Term a = term(1, 1, 0, v1);
    try {
        // The message quotes both operands, and a is printed with its value from before the sum.
        a += term(1, 1, 0, v2);
        FAIL() << "no error";
    } catch (const math::PolynomialException& e) {
        EXPECT_STREQ("Can not sum up +V_1*x and +V_2*x", e.what());
    }
    EXPECT_THROW(a += term(1, 0, 1, v1), math::PolynomialException);

    ParamPolynomial p = sum({term(1, 1, 0, v1)});
    // V_1*x cancels and 0-1 remains.
    p -= sum({term(1, 1, 0, v1), plain(1, 0, 0)});
    EXPECT_EQ("-1", text(p));
    p -= v2;
    p += Polynomial(x, 1, Decimal(4));
    EXPECT_EQ("-V_2+4*x-1", text(p));
    ParamPolynomial lessPlain = p;
    // This subtracts 4*x-2: the x terms cancel and -1+2=1 is left beside -V_2.
    lessPlain -= Polynomial(x, 1, Decimal(4)) - Polynomial(Decimal(2));
    EXPECT_EQ("-V_2+1", text(lessPlain));
    // Adding p to itself must double each coefficient once, although the summand is the object
    // being changed.
    p += p;
    EXPECT_EQ("-V_2*2+8*x-2", text(p));
}

TEST_F(ParamPolynomialTest, QueriesOverTerms)
{
    const ParamPolynomial p = sum({term(-3, 1, 0, v1), plain(2, 0, 3), term(1, 0, 0, v2)});
    // The degree counts symbols only, here 3 from y^3; a parameter adds nothing. In the same way,
    // noSymbol below is true for V_1*2+1.
    EXPECT_EQ(3u, p.degree());
    EXPECT_EQ((std::set<Parameter>{v1, v2}), p.parameters());
    EXPECT_TRUE(p.hasParameter(v2));
    EXPECT_FALSE(p.hasParameter(v3));
    std::set<Symbol> symbols;
    EXPECT_EQ((std::set<Symbol>{x, y}), p.symbols(symbols));
    std::map<Symbol, unsigned> exponents;
    p.maxExponents(exponents);
    EXPECT_EQ(1u, exponents[x]);
    EXPECT_EQ(3u, exponents[y]);
    EXPECT_FALSE(p.noSymbol());
    EXPECT_TRUE(sum({Term(Decimal(2), v1), plain(1, 0, 0)}).noSymbol());

    const ParamPolynomial q = sum({term(-3, 1, 0, v1), plain(2, 0, 0)});
    // With true the absolute values are compared, so -3 counts as 3. With false the signed maximum
    // of -3 and 2 is taken.
    EXPECT_EQ(Decimal(3), q.highestCoefficent(true));
    EXPECT_EQ(Decimal(2), q.highestCoefficent(false));
    // The lone coefficient is -1, yet the result is 0, so a signed maximum below zero is not
    // reported.
    EXPECT_EQ(Decimal(0), ParamPolynomial(Decimal(-1), v1).highestCoefficent(false));
}

TEST_F(ParamPolynomialTest, EvaluateDropsTermsWithoutValues)
{
    const ParamPolynomial p = sum({term(1, 2, 0, v1), term(1, 0, 1, v2), plain(3, 0, 0)});
    // V_2 has no value, so its whole term y is left out rather than kept or reported. The result
    // is a Polynomial and has no parameters.
    const Polynomial result = p.evaluate({{v1, Decimal(2)}});
    EXPECT_EQ("+2*x^2+3", text(result));
    EXPECT_EQ("+3", text(p.evaluate({})));
    EXPECT_EQ("+0", text(sum({term(1, 2, 0, v1)}).evaluate({})));
}

TEST_F(ParamPolynomialTest, SubstituteParameterValues)
{
    ParamPolynomial p = sum({term(1, 2, 0, v1), term(1, 0, 1, v2)});
    // Unlike evaluate, this keeps terms whose parameter has no value. The V_1 term becomes the
    // plain 2*x^2 and so moves behind V_2*y.
    p.substituteParam({{v1, Decimal(2)}});
    EXPECT_EQ("+V_2*y+2*x^2", text(p));
    p.substituteParam({{v2, Decimal(0)}});
    EXPECT_EQ("+2*x^2", text(p));
}

TEST_F(ParamPolynomialTest, SubstitutePattern)
{
    const ParamPolynomial q(Decimal(1), v3);
    ParamPolynomial p = sum({term(1, 2, 1, v1), term(1, 2, 0, v2)});
    // A term is replaced if it has the pattern's parameter and its monomial is divisible:
    // V_1*x^2*y / (V_1*x) = x*y, which is multiplied by V_3. The V_2 term has another parameter
    // and stays.
    p.substitute(term(1, 1, 0, v1), q);
    EXPECT_EQ("+V_3*x*y+V_2*x^2", text(p));

    ParamPolynomial single = sum({term(1, 1, 0, v1), term(1, 0, 1, v1)});
    // The pattern's coefficient is divided out as well, 1/2, and V_1*y stays because x does not
    // divide it.
    single.substitute(term(2, 1, 0, v1), q);
    EXPECT_EQ("+V_3*1/2+V_1*y", text(single));

    ParamPolynomial unchanged = single;
    // A zero pattern can not be divided by; the polynomial is unchanged after the throw.
    EXPECT_THROW(unchanged.substitute(Term(Decimal(0), v1), q), math::DivisionByZero);
    EXPECT_TRUE(unchanged == single);
}

TEST_F(ParamPolynomialTest, SubstituteSymbols)
{
    // V_1*x^2 with x := y + 1
    ParamPolynomial p = sum({term(1, 2, 0, v1), plain(1, 0, 0)});
    // (y+1)^2 = y^2+2*y+1 is multiplied out under V_1, and the plain 1 is not affected.
    p.substituteSymbol(std::map<Symbol, Polynomial>{{x, Polynomial(y, 1, Decimal(1)) + Polynomial(Decimal(1))}});
    EXPECT_EQ("+V_1*y^2+V_1*2*y+V_1+1", text(p));

    ParamPolynomial q = sum({term(1, 1, 1, v1), plain(1, 1, 0)});
    q.substituteSymbol(std::map<Symbol, Decimal>{{x, Decimal(2)}});
    EXPECT_EQ("+V_1*2*y+2", text(q));

    // An empty map changes nothing, not even a lone zero term with a parameter.
    for (const ParamPolynomial& unchanged : {ParamPolynomial(Decimal(0), v1), p}) {
        ParamPolynomial r = unchanged;
        r.substituteSymbol(std::map<Symbol, Polynomial>{});
        EXPECT_EQ(text(unchanged), text(r));
        r.substituteSymbol(std::map<Symbol, Decimal>{});
        EXPECT_EQ(text(unchanged), text(r));
    }
}

TEST_F(ParamPolynomialTest, Derivative)
{
    // A lone term whose derivative is 0 keeps its parameter, while beside a nonzero term, as in
    // the next check, it vanishes.
    EXPECT_EQ("+V_1*0", text(sum({term(1, 0, 1, v1)}).derivative(x)));
    EXPECT_EQ("+V_2", text(sum({term(1, 0, 1, v1), term(1, 1, 0, v2)}).derivative(x)));
    // The three terms give V_1*2*x*y, 3 and 0; the last one is dropped.
    EXPECT_EQ("+V_1*2*x*y+3", text(sum({term(1, 2, 1, v1), plain(3, 1, 0), plain(7, 0, 2)}).derivative(x)));
    EXPECT_EQ("+V_1*0", text(term(1, 0, 1, v1).derivative(x)));
}

TEST_F(ParamPolynomialTest, Multiplication)
{
    ParamPolynomial p = sum({term(1, 1, 0, v1), plain(1, 0, 0)});
    EXPECT_EQ("+V_1*x^2*y+x*y", text(p * mono(1, 1, 1)));
    const Polynomial xy = Polynomial(x, 1, Decimal(1)) + Polynomial(y, 1, Decimal(1));
    // Within one parameter the terms run from highest to lowest: x*y before x^2, and y before x,
    // the reverse of DEG_REVLEX.
    EXPECT_EQ("+V_1*x*y+V_1*x^2+y+x", text(p * xy));
    EXPECT_EQ("+V_2*x+V_2", text(Polynomial(x, 1, Decimal(1)) * v2 + ParamPolynomial(Decimal(1), v2)));

    ParamPolynomial own = sum({term(1, 1, 0, v1), term(1, 0, 1, v2)});
    // The first term is V_2*y, so the factor is y. That term itself becomes y^2 during the loop,
    // yet V_1*x must still be multiplied by the old y and give x*y.
    own *= own.monomials().front().monomial();  // the factor belongs to a term
    EXPECT_EQ("+V_2*y^2+V_1*x*y", text(own));

    p *= Decimal(2);
    EXPECT_EQ("+V_1*2*x+2", text(p));
    p /= Decimal(4);
    EXPECT_EQ("+V_1*1/2*x+1/2", text(p));
    // The copy shows that a division by zero throws before the first coefficient changes; a partly
    // divided p would not compare equal.
    const ParamPolynomial before = p;
    EXPECT_THROW(p /= Decimal(0), math::DivisionByZero);
    EXPECT_TRUE(p == before);
    p *= Decimal(0);
    EXPECT_TRUE(p.isZero());
}

TEST_F(ParamPolynomialTest, UnaryMinus)
{
    ParamPolynomial p = sum({term(1, 1, 0, v1), plain(-2, 0, 0)});
    // Minus on a non-const polynomial negates its terms in place and returns the object itself,
    // while the const c below stays as it is and yields a new value.
    ParamPolynomial& same = -p;
    EXPECT_EQ(&p, &same);
    EXPECT_EQ("-V_1*x+2", text(p));

    const ParamPolynomial c = p;
    const ParamPolynomial negated = -c;
    EXPECT_EQ("-V_1*x+2", text(c));
    EXPECT_EQ("+V_1*x-2", text(negated));

    Term t = term(3, 1, 0, v1);
    Term& sameTerm = -t;
    EXPECT_EQ(&t, &sameTerm);
    EXPECT_EQ("-V_1*3*x", text(t));
}

TEST_F(ParamPolynomialTest, Orders)
{
    // Terms compare by parameter name first and by monomial only for equal names, so V_10*x^3
    // comes before V_2 despite its higher degree. Polynomials print their terms in the reverse of
    // this order.
    const math::Order<Term> termOrder(math::DEG_REVLEX);
    EXPECT_TRUE(termOrder(plain(1, 3, 0), term(1, 0, 0, v1)));  // "#DUMMY PARAMETER" sorts first
    EXPECT_TRUE(termOrder(term(1, 3, 0, v10), term(1, 0, 0, v2)));
    EXPECT_FALSE(termOrder(term(1, 0, 0, v2), term(1, 3, 0, v10)));
    EXPECT_TRUE(termOrder(term(1, 1, 0, v1), term(1, 2, 0, v1)));
    EXPECT_FALSE(termOrder(term(1, 1, 0, v1), term(1, 1, 0, v1)));

    // Polynomials compare by degree, then term by term, then by length.
    const math::Order<ParamPolynomial> order(math::DEG_REVLEX);
    const ParamPolynomial low = sum({term(1, 1, 0, v1)});
    const ParamPolynomial high = sum({term(1, 0, 2, v1)});
    EXPECT_TRUE(order(low, high));  // degree first
    EXPECT_FALSE(order(high, low));
    // The degrees are equal, so the parameter names decide, V_1 before V_2.
    EXPECT_TRUE(order(sum({term(1, 1, 0, v1)}), sum({term(1, 1, 0, v2)})));
    // The first terms tie, so the second ones decide, and there 1 is less than 2.
    EXPECT_TRUE(order(sum({term(1, 1, 0, v1), plain(1, 0, 0)}), sum({term(1, 1, 0, v1), plain(2, 0, 0)})));
    EXPECT_TRUE(order(sum({term(1, 1, 0, v1)}), sum({term(1, 1, 0, v1), plain(2, 0, 0)})));  // shorter first
    EXPECT_FALSE(order(sum({term(1, 1, 0, v1), plain(2, 0, 0)}), sum({term(1, 1, 0, v1)})));
    EXPECT_FALSE(order(low, low));
}

} // namespace
