/*
 * Checks monomials, single powers of a symbol and the orders over them, mostly by exact printed
 * text: the sign, the coefficient, then the factors sorted by symbol. The tests build small values
 * from x, y and z, run one group of operations and compare text, flags, or the type and message of
 * an exception. Several operations also run with an object as its own argument, or after a failed
 * call, to show what the left operand holds then. The orders are checked through sorting as well
 * as through single comparisons, since std::sort relies on a strict weak order.
 */
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "test_helpers.h"
#include "math/decimal.h"
#include "math/math_exception.h"
#include "math/monomial.h"
#include "math/symbol.h"
#include "utils/exception.h"

namespace {

using math_test::message;
using math_test::text;
using math::Decimal;
using math::Symbol;
using math::SymbolType;
typedef math::BaseTerm Term;
using math::Monomial;
// This alias names the comparison object. The mode it is built from is the enum
// math::MonomialOrder, which keeps its namespace below to tell the two apart.
typedef math::Order<Monomial> MonomialOrder;
typedef std::map<Symbol, Decimal> Values;

// TEST_F needs a class name, and results are reported under this one. The symbols x, y, z and the
// helper mono are reached as inherited members.
typedef math_test::SymbolsTest MonomialTest;

TEST_F(MonomialTest, ConstructorsNormalise)
{
    // A factor with exponent 0 is dropped, so 5*x^0 is stored as the constant 5.
    EXPECT_EQ(text(Monomial(x, 0, Decimal(5))), "+5");
    EXPECT_TRUE(Monomial(x, 0, Decimal(5)).isConstant());
    // A zero coefficient discards the factors, so zero has a single stored form whatever it was
    // built from.
    const Monomial zero(x, 3, Decimal(0));
    EXPECT_TRUE(zero.isZero());
    EXPECT_TRUE(zero.terms().empty());
    EXPECT_TRUE(Monomial().isZero());
    EXPECT_TRUE(Monomial(Term(x, 2), Decimal(0)).terms().empty());

    // The list is unsorted, repeats y and holds x^0. The constructor sorts by symbol and adds
    // exponents, y to 2+1=3 and x to 1+0=1, which gives degree 4.
    const Monomial m = mono({Term(y, 2), Term(x, 1), Term(y, 1), Term(x, 0)}, Decimal(2));
    ASSERT_EQ(m.terms().size(), 2u);
    EXPECT_EQ(m.terms()[0].symbol(), x);
    EXPECT_EQ(m.terms()[0].exponent(), 1u);
    EXPECT_EQ(m.terms()[1].symbol(), y);
    EXPECT_EQ(m.terms()[1].exponent(), 3u);
    EXPECT_EQ(text(m), "+2*x*y^3");
    EXPECT_EQ(m.degree(), 4u);
    EXPECT_EQ(text(m.coefficient()), "2");
}

TEST_F(MonomialTest, PrintedForms)
{
    struct Case {
        Monomial m;
        const char* expected;
    };
    // A coefficient of 1 or -1 shrinks to its sign when factors follow, but a constant keeps its
    // digit. Non-integers print as reduced fractions, so 1.5 becomes 3/2.
    const Case cases[] = {
        {Monomial(Decimal(1)), "+1"},
        {Monomial(Decimal(-1)), "-1"},
        {Monomial(), "+0"},
        {Monomial(x, 1, Decimal(1)), "+x"},
        {Monomial(x, 2, Decimal(-0.5)), "-1/2*x^2"},
        {mono({Term(x, 2), Term(y, 1)}, Decimal(-1)), "-x^2*y"},
        {mono({Term(x, 1), Term(y, 1)}, Decimal(1.5)), "+3/2*x*y"},
        {Monomial(z, 3, Decimal(-2)), "-2*z^3"},
        {Monomial(Decimal(7) / Decimal(3)), "+7/3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.m), c.expected);
    }
    // A bare term prints without a sign, and exponent 0 prints as 1 whatever the symbol.
    EXPECT_EQ(text(Term(x, 0)), "1");
    EXPECT_EQ(text(Term(x, 1)), "x");
    EXPECT_EQ(text(Term(x, 3)), "x^3");
}

TEST_F(MonomialTest, PowersOfTerms)
{
    Term t(x, 2);
    t *= Term(x, 3);
    EXPECT_EQ(t.exponent(), 5u);
    // A term with exponent 0 counts as 1, so it can be multiplied by a power of another symbol and
    // takes over that symbol. The reverse case below leaves the left term as it was.
    Term one(y, 0);
    one *= Term(x, 2);
    EXPECT_EQ(text(one), "x^2");
    Term kept(x, 2);
    kept *= Term(y, 0);
    EXPECT_EQ(text(kept), "x^2");
    EXPECT_EQ(message([&] {
                  Term a(x, 1);
                  a *= Term(y, 1);
              }),
              "Can not multiply x with y");
    // The sum 4300000000 exceeds 4294967295, the largest 32-bit unsigned value. The check must
    // come before the exponent is stored, because the term still holds its old exponent after the
    // throw.
    Term big(x, 4000000000u);
    EXPECT_THROW(big *= Term(x, 300000000u), math::OverflowException);
    EXPECT_EQ(big.exponent(), 4000000000u);
    // Merging equal symbols in a monomial product meets the same limit.
    EXPECT_THROW(Monomial(x, 4000000000u, Decimal(1)) * Monomial(x, 300000000u, Decimal(1)),
                 math::OverflowException);
    Term d(x, 3);
    d /= Term(x, 1);
    EXPECT_EQ(text(d), "x^2");
    // Exponents are unsigned, so 1-2 has no valid result and is refused rather than wrapped
    // around.
    EXPECT_EQ(message([&] {
                  Term a(x, 1);
                  a /= Term(x, 2);
              }),
              "Can not divide x by x^2");
    // With exponent 0 both terms mean 1, so their symbols do not matter for equality.
    EXPECT_TRUE(Term(x, 0) == Term(y, 0));
    EXPECT_FALSE(Term(x, 1) == Term(y, 1));
    // The map collects maxima: x keeps 4 because 2 is smaller, while y is missing and gets
    // inserted with 3.
    std::map<Symbol, unsigned> exponents{{x, 4}};
    Term(x, 2).maxExponents(exponents);
    Term(y, 3).maxExponents(exponents);
    EXPECT_EQ(exponents[x], 4u);
    EXPECT_EQ(exponents[y], 3u);
}

TEST_F(MonomialTest, SumsOfMonomials)
{
    // Zero has no factors, yet it accepts a summand with factors and takes them over, so a sum can
    // start from an empty monomial.
    Monomial sum;
    sum += mono({Term(x, 1), Term(y, 1)}, Decimal(3));
    EXPECT_EQ(text(sum), "+3*x*y");
    // mono uses coefficient 1 when none is given, so this is 1-1=0, and the factors go with the
    // coefficient.
    Monomial xy = mono({Term(x, 1), Term(y, 1)});
    xy += mono({Term(x, 1), Term(y, 1)}, Decimal(-1));
    EXPECT_TRUE(xy.isZero());
    EXPECT_TRUE(xy.terms().empty());
    // The right operand is the object being changed, and 3+3 must still give 6.
    Monomial self = Monomial(x, 2, Decimal(3));
    self += self;
    EXPECT_EQ(text(self), "+6*x^2");
    EXPECT_EQ(message([&] {
                  Monomial a(x, 1, Decimal(1));
                  a += Monomial(y, 1, Decimal(1));
              }),
              "Can not sum up +x and +y");
    // Zero can be summed with x, but a nonzero constant can not, since its factors differ from x.
    EXPECT_TRUE(Monomial(x, 1, Decimal(1)).isSummable(Monomial()));
    EXPECT_FALSE(Monomial(x, 1, Decimal(1)).isSummable(Monomial(x, 2, Decimal(1))));
    EXPECT_FALSE(Monomial(x, 1, Decimal(1)).isSummable(Monomial(Decimal(1))));
}

TEST_F(MonomialTest, Products)
{
    // The shared z gets 2+1=3, and x and y are merged in symbol order, so both operand orders
    // print alike.
    const Monomial a = mono({Term(x, 1), Term(z, 2)}, Decimal(2));
    const Monomial b = mono({Term(y, 1), Term(z, 1)}, Decimal(-3));
    EXPECT_EQ(text(a * b), "-6*x*y*z^3");
    EXPECT_EQ(text(b * a), "-6*x*y*z^3");
    EXPECT_TRUE((a * Monomial()).isZero());
    EXPECT_TRUE((a * Monomial(Decimal(0))).terms().empty());
    EXPECT_EQ(text(a * Decimal(0.5)), "+x*z^2");
    EXPECT_TRUE((a * Decimal(0)).terms().empty());

    // Here the factor changes while it is being read. The result must still use its old values:
    // 2*2=4, x^2 and z^4.
    Monomial self = a;
    self *= self;
    EXPECT_EQ(text(self), "+4*x^2*z^4");
    // Multiplying by a list of terms doubles the exponents but leaves the coefficient at 2.
    Monomial byTerms = a;
    byTerms *= byTerms.terms();
    EXPECT_EQ(text(byTerms), "+2*x^2*z^4");
    Monomial byTerm = a;
    byTerm *= Term(y, 2);
    EXPECT_EQ(text(byTerm), "+2*x*y^2*z^2");
    EXPECT_EQ(text(a * Term(y, 2)), "+2*x*y^2*z^2");
    EXPECT_EQ(text(a * Term(z, 1)), "+2*x*z^3");
    EXPECT_EQ(text(a * Term(y, 0)), "+2*x*z^2");
    EXPECT_EQ(text(a), "+2*x*z^2");
    Monomial scaled = a;
    scaled *= Decimal(0);
    EXPECT_TRUE(scaled.isZero());
    EXPECT_TRUE(scaled.terms().empty());
}

TEST_F(MonomialTest, Division)
{
    // 3/2 is the new coefficient, x gets 2-1=1, and y falls to 0 and disappears.
    const Monomial x2y = mono({Term(x, 2), Term(y, 1)}, Decimal(3));
    const Monomial xy = mono({Term(x, 1), Term(y, 1)}, Decimal(2));
    EXPECT_EQ(text(x2y / xy), "+3/2*x");
    EXPECT_TRUE(x2y.isDivisibleBy(xy));
    EXPECT_FALSE(xy.isDivisibleBy(x2y));
    EXPECT_TRUE(xy.isDivisibleBy(Monomial(Decimal(4))));
    // The zero monomial counts as a divisor here although dividing by it throws below, so a true
    // answer does not rule out DivisionByZero.
    EXPECT_TRUE(xy.isDivisibleBy(Monomial()));
    EXPECT_EQ(text(xy / Monomial(Decimal(4))), "+1/2*x*y");
    Monomial self = x2y;
    self /= std::as_const(self);
    EXPECT_EQ(text(self), "+1");

    // The messages start with the operator's full signature, template arguments included, so
    // renaming the class or its template parameters changes these strings.
    const std::string signature =
        "math::TMonomial<S_, V_>& math::TMonomial<S_, V_>::operator/=(const math::TMonomial<S_, V_>&) "
        "[with S_ = math::Symbol; V_ = math::Decimal]";
    // Both factor lists are walked in symbol order. Here x is found, but exponent 1 is less than
    // 2.
    EXPECT_EQ(message([&] { (void)(mono({Term(x, 1), Term(y, 1)}) / Monomial(x, 2, Decimal(1))); }),
              signature + ": monomials not divisible. Can not divide +x*y by x^2 current num_term x");
    // x sorts before y, so the walk passes it and runs out of factors, which gives the other
    // message.
    EXPECT_EQ(message([&] { (void)(Monomial(x, 1, Decimal(1)) / Monomial(y, 1, Decimal(1))); }),
              signature + " monomials not divisible (not enought divisible terms)");
    // y sorts after x, so x can no longer turn up and the walk stops at y.
    EXPECT_EQ(message([&] { (void)(Monomial(y, 1, Decimal(1)) / Monomial(x, 1, Decimal(1))); }),
              signature + ": monomials not divisible. Can not divide +y by x current num_term y");
    EXPECT_THROW((void)(xy / Monomial()), math::DivisionByZero);
    EXPECT_THROW((void)(Monomial() / Monomial()), math::DivisionByZero);
    // A zero dividend gives zero without needing the divisor's factors.
    EXPECT_TRUE((Monomial() / Monomial(x, 1, Decimal(1))).isZero());

    EXPECT_EQ(text(xy / Decimal(4)), "+1/2*x*y");
    Monomial kept = xy;
    // The divisor is rejected before anything changes, so kept holds its old value.
    EXPECT_THROW(kept /= Decimal(0), math::DivisionByZero);
    EXPECT_EQ(text(kept), "+2*x*y");
}

TEST_F(MonomialTest, UnaryMinus)
{
    Monomial m(x, 1, Decimal(2));
    // On a non-const monomial, minus negates in place and returns the same object. On a const one
    // it returns a new value.
    Monomial& same = -m;
    EXPECT_EQ(&same, &m);
    EXPECT_EQ(text(m), "-2*x");
    const Monomial c(x, 1, Decimal(2));
    const Monomial negated = -c;
    EXPECT_EQ(text(negated), "-2*x");
    EXPECT_EQ(text(c), "+2*x");
}

TEST_F(MonomialTest, DerivativeAndEvaluation)
{
    const Monomial m = mono({Term(x, 2), Term(y, 1)}, Decimal(3));
    EXPECT_EQ(text(m.derivative(x)), "+6*x*y");
    EXPECT_EQ(text(m.derivative(y)), "+3*x^2");
    EXPECT_TRUE(Monomial(y, 1, Decimal(3)).derivative(x).isZero());
    EXPECT_EQ(text(Monomial(x, 1, Decimal(5)).derivative(x)), "+5");
    EXPECT_TRUE(Monomial(Decimal(5)).derivative(x).isZero());

    const Monomial xy = mono({Term(x, 1), Term(y, 1)}, Decimal(3));
    // A factor of value 0 settles the result, so the missing value for y raises no error.
    EXPECT_EQ(text(xy.evaluate(Values{{x, Decimal(0)}})), "0");
    try {
        // With x=1 the result depends on y, which has no value. FAIL returns from the test without
        // throwing, so the handler below does not catch it.
        xy.evaluate(Values{{x, Decimal(1)}});
        FAIL();
    } catch (const math::PolynomialException& e) {
        EXPECT_STREQ(e.what(), "encountered illegal baseterm (no symbol and exponent != 0)");
    }
    // 3 * 0.5^2 * 2 = 3/2.
    EXPECT_EQ(text(m.evaluate(Values{{x, Decimal(0.5)}, {y, Decimal(2)}})), "3/2");
    EXPECT_EQ(text(Monomial().evaluate(Values{})), "0");
    EXPECT_EQ(text(Monomial(Decimal(4)).evaluate(Values{})), "4");

    // Substitution may be partial: y=2 goes into the coefficient, 3*2=6, and x and z stay.
    Monomial substituted = mono({Term(x, 2), Term(y, 1), Term(z, 1)}, Decimal(3));
    substituted.substituteSymbol(Values{{y, Decimal(2)}});
    EXPECT_EQ(text(substituted), "+6*x^2*z");
    substituted.substituteSymbol(Values{{x, Decimal(0)}});
    EXPECT_TRUE(substituted.isZero());
}

TEST_F(MonomialTest, SymbolsAndExponents)
{
    const Monomial m = mono({Term(x, 2), Term(z, 1)});
    std::set<Symbol> symbols;
    m.symbols(symbols);
    EXPECT_EQ(symbols, (std::set<Symbol>{x, z}));
    EXPECT_FALSE(m.noSymbol());
    EXPECT_TRUE(Monomial(Decimal(3)).noSymbol());
    // A default-constructed Symbol does not count as a symbol, even with exponent 2.
    const Monomial dummy(Term(Symbol(), 2), Decimal(1));
    EXPECT_TRUE(dummy.noSymbol());
    std::set<Symbol> none;
    EXPECT_TRUE(dummy.symbols(none).empty());
    std::map<Symbol, unsigned> exponents{{z, 3}};
    m.maxExponents(exponents);
    EXPECT_EQ(exponents[x], 2u);
    EXPECT_EQ(exponents[z], 3u);
    EXPECT_TRUE(Monomial(x, 1, Decimal(2)) == Monomial(x, 1, Decimal(2)));
    EXPECT_FALSE(Monomial(x, 1, Decimal(2)) == Monomial(x, 1, Decimal(3)));
}

// The monomials of degree at most 2 over x, y, z, from first to last under
// each order.
TEST_F(MonomialTest, OrdersSortTheDegreeTwoMonomials)
{
    const Monomial one(Decimal(1));
    const Monomial mx(x, 1, Decimal(1)), my(y, 1, Decimal(1)), mz(z, 1, Decimal(1));
    const Monomial x2(x, 2, Decimal(1)), y2(y, 2, Decimal(1)), z2(z, 2, Decimal(1));
    const Monomial xy = mono({Term(x, 1), Term(y, 1)}), xz = mono({Term(x, 1), Term(z, 1)}),
                   yz = mono({Term(y, 1), Term(z, 1)});
    const std::vector<Monomial> all{yz, x2, one, z2, mx, xz, y2, mz, xy, my};

    struct Case {
        math::MonomialOrder mode;
        std::vector<Monomial> expected;
    };
    // LEX compares the exponent of x first, then y, then z; DEG_LEX puts the degree before that.
    // The DEG_REVLEX row reads from the last factor backwards: the earlier symbol goes first, and
    // for equal symbols the higher exponent. So y^2 precedes x*y (2 against 1), and x*y precedes
    // z^2 (y before z).
    const Case cases[] = {
        {math::LEX, {one, mz, z2, my, yz, y2, mx, xz, xy, x2}},
        {math::DEG_LEX, {one, mz, my, mx, z2, yz, y2, xz, xy, x2}},
        {math::DEG_REVLEX, {one, mx, my, mz, x2, y2, xy, z2, xz, yz}},
    };
    for (const Case& c : cases) {
        const MonomialOrder order(c.mode);
        std::vector<Monomial> sorted = all;
        std::sort(sorted.begin(), sorted.end(), order);
        EXPECT_EQ(sorted, c.expected) << "mode " << c.mode;
        // A strict order: every listed pair in one direction only.
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_FALSE(order(c.expected[i], c.expected[i]));
            for (std::size_t j = i + 1; j < c.expected.size(); ++j) {
                EXPECT_TRUE(order(c.expected[i], c.expected[j])) << text(c.expected[i]) << " " << text(c.expected[j]);
                EXPECT_FALSE(order(c.expected[j], c.expected[i]));
            }
        }
    }
}

TEST_F(MonomialTest, DegRevLexTieBreaks)
{
    const MonomialOrder order(math::DEG_REVLEX);
    const Monomial xy = mono({Term(x, 1), Term(y, 1)});
    EXPECT_TRUE(order(Monomial(x, 1, Decimal(1)), Monomial(y, 1, Decimal(1))));
    EXPECT_TRUE(order(Monomial(y, 2, Decimal(1)), xy));
    // With equal factors the smaller coefficient goes first, so monomials differing only there are
    // still ordered.
    EXPECT_TRUE(order(xy, mono({Term(x, 1), Term(y, 1)}, Decimal(2))));
    EXPECT_FALSE(order(mono({Term(x, 1), Term(y, 1)}, Decimal(2)), xy));
    EXPECT_TRUE(order(Monomial(Decimal(-1)), Monomial(Decimal(1))));
    EXPECT_TRUE(order(mono({Term(x, 2), Term(y, 1)}), mono({Term(x, 1), Term(y, 1), Term(z, 1)})));

    // The walk alone: the shorter range first under LEX and DEG_LEX, last
    // under DEG_REVLEX.
    const std::vector<Term> shorter{Term(x, 1)};
    const std::vector<Term> longer{Term(x, 1), Term(y, 1)};
    // Both ranges get the same coefficient, so x ties with x and the length decides.
    const Decimal c(1);
    EXPECT_TRUE(MonomialOrder(math::LEX).order(shorter.begin(), shorter.end(), c, longer.begin(), longer.end(), c));
    EXPECT_FALSE(
        MonomialOrder(math::DEG_REVLEX).order(shorter.begin(), shorter.end(), c, longer.begin(), longer.end(), c));
    EXPECT_TRUE(
        MonomialOrder(math::DEG_REVLEX).order(longer.begin(), longer.end(), c, shorter.begin(), shorter.end(), c));
}

TEST_F(MonomialTest, UnknownOrderModeIsAnInternalError)
{
    // The constructor accepts the unknown mode; the error comes with the first comparison, of
    // monomials or of single terms.
    const MonomialOrder order(static_cast<math::MonomialOrder>(7));
    try {
        order(Monomial(x, 1, Decimal(1)), Monomial(y, 1, Decimal(1)));
        FAIL();
    } catch (const utils::InternalError& e) {
        EXPECT_STREQ(e.what(), "unhandled case");
    }
    EXPECT_THROW(order(Term(x, 1), Term(y, 1)), utils::InternalError);
}

} // namespace
