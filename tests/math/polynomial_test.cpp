/*
 * Tests polynomial arithmetic with exact coefficients, largely by comparing printed text, which
 * works only because equal polynomials share one canonical list of monomials. The fixture's var()
 * builds single powers, the operators combine them, and expectCanonical() inspects the resulting
 * list where text alone would not show a broken order. Later tests build on this: evaluation and
 * substitution replace symbols, and solveEqualities() yields a substitution that is put back into
 * its own equalities. An order on whole polynomials, needed to keep them in sets, closes the
 * suite.
 */
#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <utility>

#include <gtest/gtest.h>

#include "test_helpers.h"
#include "math/decimal.h"
#include "math/helpers.h"
#include "math/math_exception.h"
#include "math/polynomial.h"
#include "math/symbol.h"

namespace {

using math_test::message;
using math_test::text;
using math::Decimal;
using math::Symbol;
using math::SymbolType;
typedef math::BaseTerm Term;
using math::Monomial;
using math::Polynomial;
typedef std::map<Symbol, Decimal> Values;
// Naming Values or Substitution at a call selects what evaluate() yields: numbers give a Decimal,
// printed as 2, polynomials give a Polynomial, printed with a leading sign.
typedef std::map<Symbol, Polynomial> Substitution;

class PolynomialTest : public math_test::SymbolsTest {
protected:
    Polynomial var(const Symbol& s, unsigned e = 1, Decimal c = Decimal(1)) const { return Polynomial(s, e, c); }

    // Checks the canonical form: one zero monomial or no zero at all, no
    // power product twice, strictly descending DEG_REVLEX order.
    static void expectCanonical(const Polynomial& p)
    {
        // Even zero is stored as one monomial, so an empty list is an error. ASSERT_GE returns
        // from this helper only, which must therefore stay void; the calling test goes on.
        ASSERT_GE(p.size(), 1u);
        if (p.size() == 1) {
            return;
        }
        const math::Order<Monomial> order(math::DEG_REVLEX);
        const auto& ms = p.monomials();
        for (std::size_t i = 0; i < ms.size(); ++i) {
            EXPECT_FALSE(ms[i].isZero()) << text(p);
            if (i + 1 < ms.size()) {
                // Comparing neighbours is enough: a strict order is transitive, so equal monomials
                // cannot hide further apart in the list.
                EXPECT_TRUE(order(ms[i + 1], ms[i])) << text(p);
                EXPECT_FALSE(ms[i].isSummable(ms[i + 1])) << text(p);
            }
        }
    }
};

TEST_F(PolynomialTest, ZeroPolynomial)
{
    const Polynomial a;
    const Polynomial b(Decimal(0));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_TRUE(a.isZero());
    EXPECT_TRUE(a.isConstant());
    EXPECT_EQ(a.degree(), 0u);
    EXPECT_EQ(text(a), "+0");
    EXPECT_EQ(text(Polynomial(std::vector<Monomial>{})), "+0");
    // Both calls must return the same object, so references to the shared zero stay valid and
    // comparable by address.
    EXPECT_EQ(&math::getZero<Polynomial>(), &math::getZero<Polynomial>());
    // The monomial 0*x still names x, but its coefficient alone makes the polynomial zero.
    EXPECT_TRUE(math::is_zero<Polynomial>(Polynomial(std::vector<Monomial>{Monomial(x, 1, Decimal(0))})));
    EXPECT_FALSE(math::is_zero<Polynomial>(var(x)));
}

TEST_F(PolynomialTest, CanonicalOrderWhateverTheInputOrder)
{
    const Monomial x2 = Monomial(x, 2, Decimal(1));
    const Monomial xy = mono({Term(x, 1), Term(y, 1)}, Decimal(-1.5));
    const Monomial one(Decimal(1));
    // Three permutations of the same monomials. x*y and x^2 both have degree 2, so their place
    // depends on the tie-break, while the constant comes last by degree.
    const std::vector<std::vector<Monomial>> orders{{x2, xy, one}, {one, x2, xy}, {xy, one, x2}};
    for (const auto& input : orders) {
        const Polynomial p(input);
        EXPECT_EQ(text(p), "-3/2*x*y+x^2+1");
        expectCanonical(p);
    }
    // The degree-two monomials over x, y, z in canonical (descending) order.
    const Polynomial all = var(x, 2) + var(y, 2) + var(z, 2) + Polynomial(mono({Term(x, 1), Term(y, 1)})) +
                           Polynomial(mono({Term(x, 1), Term(z, 1)})) + Polynomial(mono({Term(y, 1), Term(z, 1)}));
    EXPECT_EQ(text(all), "+y*z+x*z+z^2+x*y+y^2+x^2");
}

TEST_F(PolynomialTest, SumsMergeAndCancel)
{
    const Polynomial p = var(x) + var(y) + var(x, 1, Decimal(2));
    EXPECT_EQ(text(p), "+y+3*x");
    EXPECT_EQ(p.size(), 2u);

    Polynomial q = p;
    // The right side is the object being changed, so the subtraction must not read terms it has
    // already overwritten. The result keeps one zero monomial, not an empty list.
    q -= std::as_const(q);
    EXPECT_TRUE(q.isZero());
    EXPECT_EQ(q.size(), 1u);
    EXPECT_EQ(text(q), "+0");
    EXPECT_EQ(p - p, Polynomial());

    Polynomial doubled = p;
    doubled += doubled;
    EXPECT_EQ(text(doubled), "+2*y+6*x");
    expectCanonical(doubled);

    // A run that cancels in the middle of the list.
    const Polynomial cancel(std::vector<Monomial>{Monomial(x, 2, Decimal(1)), Monomial(x, 1, Decimal(1)),
                                                  Monomial(x, 1, Decimal(-1)), Monomial(Decimal(2)),
                                                  Monomial(y, 1, Decimal(1))});
    EXPECT_EQ(text(cancel), "+x^2+y+2");
    expectCanonical(cancel);
    Polynomial allCancel(std::vector<Monomial>{Monomial(x, 1, Decimal(1)), Monomial(x, 1, Decimal(-1))});
    EXPECT_EQ(allCancel, Polynomial());

    Polynomial withMonomial = var(x);
    // Adds 3, then takes x away again: the cancelled term has to leave the list, so +3 remains
    // without a 0*x.
    withMonomial += Monomial(Decimal(3));
    withMonomial += Monomial(x, 1, Decimal(-1));
    EXPECT_EQ(text(withMonomial), "+3");
    EXPECT_EQ(text(var(x) + Monomial(y, 2, Decimal(1))), "+y^2+x");
}

TEST_F(PolynomialTest, UnaryMinus)
{
    Polynomial p = var(x) + Polynomial(Decimal(1));
    // On a non-const polynomial, unary minus negates in place and returns the object itself, so p
    // is changed after this line.
    Polynomial& same = -p;
    EXPECT_EQ(&same, &p);
    EXPECT_EQ(text(p), "-x-1");
    // Being const selects the other unary minus, which returns a new polynomial and leaves c as it
    // was.
    const Polynomial c = var(x) - var(y, 2);
    EXPECT_EQ(text(-c), "+y^2-x");
    EXPECT_EQ(text(c), "-y^2+x");
    expectCanonical(-c);
}

TEST_F(PolynomialTest, Products)
{
    const Polynomial sum = var(x) + var(y);
    EXPECT_EQ(text(sum * sum), "+2*x*y+y^2+x^2");
    Polynomial self = sum;
    self *= self;
    EXPECT_EQ(text(self), "+2*x*y+y^2+x^2");
    expectCanonical(self);
    // The products x*y and -x*y cancel, so the two squares alone remain.
    EXPECT_EQ(sum * (var(x) - var(y)), var(x, 2) - var(y, 2));

    Polynomial byMonomial = sum;
    byMonomial *= Monomial(x, 1, Decimal(2));
    EXPECT_EQ(text(byMonomial), "+2*x*y+2*x^2");
    EXPECT_EQ(text(sum * Monomial()), "+0");

    Polynomial scaled = sum;
    scaled *= Decimal(0.5);
    EXPECT_EQ(text(scaled), "+1/2*y+1/2*x");
    // Both coefficients become 0 here, and the two terms must collapse into the single zero
    // monomial to equal Polynomial().
    scaled *= Decimal(0);
    EXPECT_EQ(scaled, Polynomial());
    EXPECT_EQ(text(sum * Polynomial()), "+0");
}

TEST_F(PolynomialTest, Powers)
{
    Polynomial p = var(x) + var(y);
    p.power(2);
    EXPECT_EQ(text(p), "+2*x*y+y^2+x^2");
    Polynomial cube = var(x) + Polynomial(Decimal(1));
    cube.power(3);
    EXPECT_EQ(text(cube), "+x^3+3*x^2+3*x+1");
    Polynomial five = var(x) - Polynomial(Decimal(1));
    // Starts from 1 and multiplies by x-1 five times, which gives a value for the fifth power that
    // does not depend on power().
    Polynomial expected = Polynomial(Decimal(1));
    for (int i = 0; i < 5; ++i) {
        expected = expected * (var(x) - Polynomial(Decimal(1)));
    }
    five.power(5);
    EXPECT_EQ(five, expected);
    Polynomial zero;
    // 0^0 is taken to be 1, like the zeroth power of x below.
    zero.power(0);
    EXPECT_EQ(text(zero), "+1");
    Polynomial any = var(x);
    any.power(0);
    EXPECT_EQ(text(any), "+1");
    Polynomial unchanged = var(x, 2, Decimal(3));
    unchanged.power(1);
    EXPECT_EQ(text(unchanged), "+3*x^2");
}

TEST_F(PolynomialTest, Division)
{
    // A divisor with a single term divides each monomial: x^2/x + x/x = x + 1. A divisor with more
    // terms is refused, even where the division would come out even, and so is one that does not
    // divide a term.
    const Polynomial p = var(x, 2) + var(x);
    EXPECT_EQ(text(p / var(x)), "+x+1");
    EXPECT_EQ(text(p / Polynomial(Decimal(2))), "+1/2*x^2+1/2*x");
    EXPECT_EQ(message([&] { (void)(p / (var(x) + Polynomial(Decimal(1)))); }),
              "Division of polynomials not yet implemented");
    EXPECT_THROW((void)(p / Polynomial()), math::DivisionByZero);
    EXPECT_NE(message([&] { (void)(p / var(y)); }).find("monomials not divisible"), std::string::npos);
    EXPECT_EQ(text(Polynomial() / var(x)), "+0");

    Polynomial q = p;
    q /= Decimal(4);
    EXPECT_EQ(text(q), "+1/4*x^2+1/4*x");
    // The failed division must leave q untouched, which the next line checks.
    EXPECT_THROW(q /= Decimal(0), math::DivisionByZero);
    EXPECT_EQ(text(q), "+1/4*x^2+1/4*x");
}

TEST_F(PolynomialTest, Queries)
{
    // p is 3*x*y + 2*y. Asking for y gives the 3 of the mixed term, neither the 2 of the pure one
    // nor the sum 5.
    const Polynomial p = Polynomial(mono({Term(x, 1), Term(y, 1)}, Decimal(3))) + var(y, 1, Decimal(2));
    EXPECT_EQ(text(p.coefficient(y)), "3");
    EXPECT_EQ(text(p.coefficient(x)), "3");
    EXPECT_EQ(text(p.coefficient(z)), "0");
    EXPECT_EQ(text(p.coefficient()), "0");
    EXPECT_EQ(text((var(x) + Polynomial(Decimal(5))).coefficient()), "5");
    EXPECT_EQ(p.degree(), 2u);
    EXPECT_FALSE(p.isConstant());
    EXPECT_TRUE(Polynomial(Decimal(4)).isConstant());
    EXPECT_EQ(Polynomial(Decimal(4)).degree(), 0u);
    std::set<Symbol> symbols;
    EXPECT_EQ(p.symbols(symbols), (std::set<Symbol>{x, y}));
    // p*y is 3*x*y^2 + 2*y^2, so the largest exponents are 1 for x and 2 for y.
    std::map<Symbol, unsigned> exponents;
    (p * var(y)).maxExponents(exponents);
    EXPECT_EQ(exponents[x], 1u);
    EXPECT_EQ(exponents[y], 2u);
    EXPECT_EQ(Polynomial(Term(x, 2)), var(x, 2));
    EXPECT_EQ(text(Polynomial(Term(x, 0))), "+1");
}

TEST_F(PolynomialTest, Evaluation)
{
    // With x=2 and y=1 this is 4 - 1.5*2 + 1 = 2.
    const Polynomial p = var(x, 2) - Polynomial(mono({Term(x, 1), Term(y, 1)}, Decimal(1.5))) + Polynomial(Decimal(1));
    EXPECT_EQ(text(p.evaluate(Values{{x, Decimal(2)}, {y, Decimal(1)}})), "2");
    EXPECT_EQ(text(p.evaluate(Values{{x, Decimal(0)}, {y, Decimal(0)}})), "1");
    // x = 0 makes x*y vanish before y is asked for, but x^2 alone is fine too.
    EXPECT_EQ(text(p.evaluate(Values{{x, Decimal(0)}})), "1");
    // With x=1 the mixed term does not vanish, so the missing value for y is an error.
    EXPECT_EQ(message([&] { p.evaluate(Values{{x, Decimal(1)}}); }),
              "encountered illegal baseterm (no symbol and exponent != 0)");
    EXPECT_EQ(text(Polynomial().evaluate(Values{})), "0");
}

TEST_F(PolynomialTest, Substitution)
{
    Polynomial p = var(x, 2) + var(y) + var(z);
    // (y+1)^2 + y - 1 = y^2 + 2*y + 1 + y - 1, where the constants cancel and y^2 + 3*y is left.
    p.substituteSymbol(Substitution{{x, var(y) + Polynomial(Decimal(1))}, {z, Polynomial(Decimal(-1))}});
    EXPECT_EQ(text(p), "+y^2+3*y");
    expectCanonical(p);

    // All mapped symbols are replaced at once, not one after the other.
    Polynomial swap = var(x) + var(y, 2, Decimal(2));
    // Replacing x first and then y would turn both terms into powers of x and give 2*x^2 + x.
    swap.substituteSymbol(Substitution{{x, var(y)}, {y, var(x)}});
    EXPECT_EQ(text(swap), "+2*x^2+y");

    EXPECT_EQ(text(Term(x, 2).evaluate(var(y) + var(z))), "+2*y*z+z^2+y^2");
    EXPECT_EQ(text(Term(x, 0).evaluate(var(y))), "+1");
    EXPECT_EQ(text(Term(x, 1).evaluate(var(y))), "+y");
    // A symbol without an entry in the map stands for itself, unlike evaluation with numbers,
    // where it can be an error.
    EXPECT_EQ(text(Term(x, 3).evaluate(Substitution{{y, var(z)}})), "+x^3");
    EXPECT_EQ(text(mono({Term(x, 1), Term(y, 1)}, Decimal(2)).evaluate(Substitution{{y, var(z, 2)}})),
              "+2*x*z^2");
    EXPECT_EQ(text(Monomial().evaluate(Substitution{{x, var(y)}})), "+0");
}

// Equalities solved for variables and substituted into each other until
// nothing changes: a condition posed with the substitution is posed where
// the equalities hold and nowhere else, whatever the order of the
// equalities.
TEST_F(PolynomialTest, EqualitiesAreSolvedToAFixedPoint)
{
    const Polynomial one(Decimal(1));
    const Polynomial xy(mono({Term(x, 1), Term(y, 1)}));
    const Polynomial yz(mono({Term(y, 1), Term(z, 1)}));
    struct Case {
        const char* name;
        // Each polynomial is the left side minus the right side, to be read as equal to 0.
        std::vector<Polynomial> equalities;
        std::string substitution;
        // Indices of equalities that neither define a variable nor reduce to 0. One that merely
        // follows from the others, or 0 == 0, is not listed.
        std::vector<std::size_t> unused;
        // Whether every image solves every equality that is not unused.
        bool onTheSolutions;
        // Set where an equality comes down to a non-zero constant: with x:=0, x - 1 becomes -1. An
        // unused equality such as x^2 + y^2 == 1 is no contradiction.
        bool contradictory = false;
    };
    // For x*y == 1 with y == 2, the first equality offers no variable standing alone; once y:=2 is
    // known it reads 2*x - 1, which gives x:=1/2.
    const std::vector<Case> cases{
        {"x == y, y == 0", {var(x) - var(y), var(y)}, "x:=+0 y:=+0", {}, true},
        {"y == 0, x == y", {var(y), var(x) - var(y)}, "x:=+0 y:=+0", {}, true},
        {"y == x, x == 0", {var(y) - var(x), var(x)}, "x:=+0 y:=+0", {}, true},
        {"x == y, y == x (the second follows)", {var(x) - var(y), var(y) - var(x)}, "x:=+y", {}, true},
        {"x == 0, x == 1 (no solution)", {var(x), var(x) - one}, "x:=+0", {1}, true, true},
        {"1 == 0", {one}, "", {0}, true, true},
        {"2x + y == 4", {var(x, 1, Decimal(2)) + var(y) - Polynomial(Decimal(4))}, "x:=-1/2*y+2", {}, true},
        {"x == y*z + 1", {var(x) - yz - one}, "x:=+y*z+1", {}, true},
        {"x*y == 1, y == 2 (solvable once y is known)", {xy - one, var(y) - Polynomial(Decimal(2))},
         "x:=+1/2 y:=+2", {}, true},
        {"x^2 + y^2 == 1", {var(x, 2) + var(y, 2) - one}, "", {0}, true},
        {"0 == 0", {Polynomial()}, "", {}, true},
        // x occurs with exponent 1, but not alone: its value still holds x.
        {"x*y - x == 1", {xy - var(x) - one}, "x:=-x*y+2*x+1", {}, false},
    };
    for (const Case& c : cases) {
        const math::EqualitySolution solution = math::solveEqualities(c.equalities);
        std::string written;
        for (const auto& [symbol, value] : solution.substitution) {
            written += (written.empty() ? "" : " ") + text(symbol) + ":=" + text(value);
        }
        EXPECT_EQ(written, c.substitution) << c.name;
        EXPECT_EQ(solution.unused, c.unused) << c.name;
        EXPECT_EQ(solution.contradictory, c.contradictory) << c.name;
        // In the last case the image of x still contains x, so one round of substitution does not
        // reduce the equality to 0.
        if (!c.onTheSolutions) {
            continue;
        }
        for (std::size_t i = 0; i < c.equalities.size(); ++i) {
            Polynomial q = c.equalities[i];
            q.substituteSymbol(solution.substitution);
            const bool unused = std::find(c.unused.begin(), c.unused.end(), i) != c.unused.end();
            EXPECT_TRUE(unused || q.isZero()) << c.name << ": " << text(q);
        }
    }
}

// A chain x0 == x1^2, x1 == x2^2, ... substituted into itself would give
// x0 == x12^4096; no value may grow past a few times the degree of the
// equalities.
TEST_F(PolynomialTest, SolvingAChainOfEqualitiesDoesNotMultiplyDegrees)
{
    std::vector<Symbol> chain;
    for (int i = 0; i <= 12; ++i) {
        // Padding to two digits keeps the names in chain order when compared as text; otherwise
        // x10 would come before x2.
        chain.emplace_back("x" + std::string(i < 10 ? "0" : "") + std::to_string(i), false, SymbolType::STATE);
    }
    std::vector<Polynomial> equalities;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        equalities.push_back(var(chain[i]) - var(chain[i + 1], 2));
    }
    const math::EqualitySolution solution = math::solveEqualities(equalities);
    EXPECT_TRUE(solution.unused.empty());
    EXPECT_EQ(solution.substitution.size(), equalities.size());
    for (const auto& entry : solution.substitution) {
        // Each equality has degree 2. The bound of 8 leaves room for a few substitutions but fails
        // if degrees double along all 12 links.
        EXPECT_LE(entry.second.degree(), 8u) << text(entry.first) << ":=" << text(entry.second);
    }
}

TEST_F(PolynomialTest, Order)
{
    const math::Order<Polynomial> order(math::DEG_REVLEX);
    EXPECT_TRUE(order(var(x), var(x, 2)));
    EXPECT_FALSE(order(var(x, 2), var(x)));
    // With equal power products the coefficient decides, so 2*x comes before 3*x.
    EXPECT_TRUE(order(var(x, 1, Decimal(2)), var(x, 1, Decimal(3))));
    EXPECT_FALSE(order(var(x, 1, Decimal(3)), var(x, 1, Decimal(2))));
    EXPECT_FALSE(order(var(x), var(x)));
    // When one list of monomials is the start of the other, the shorter polynomial comes first.
    EXPECT_TRUE(order(var(x), var(x) + Polynomial(Decimal(1))));
    EXPECT_FALSE(order(var(x) + Polynomial(Decimal(1)), var(x)));
    EXPECT_TRUE(order(var(x), var(y)));

    // The comparator carries the chosen monomial order, so it is handed to the set. The second x
    // is a duplicate because neither comes before the other.
    std::set<Polynomial, math::Order<Polynomial>> set(order);
    set.insert(var(x));
    set.insert(var(x, 1, Decimal(1)));
    set.insert(var(y));
    EXPECT_EQ(set.size(), 2u);
}

} // namespace
