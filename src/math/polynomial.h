#ifndef KORVANTH_MATH_POLYNOMIAL_H
#define KORVANTH_MATH_POLYNOMIAL_H

#include <algorithm>
#include <cstddef>
#include <map>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "math/canonical_sum.h"
#include "math/decimal.h"
#include "math/helpers.h"
#include "math/math_exception.h"
#include "math/monomial.h"
#include "math/order.h"
#include "math/symbol.h"

namespace math {

namespace polynomial_details {

// DEG_REVLEX on power products alone (see Order<TMonomial>): by degree, then
// the powers compared from the last one backwards.
template<class S_, class V_>
struct SummandTraits<TMonomial<S_, V_> > {
    static TMonomial<S_, V_> withCoefficient(const TMonomial<S_, V_>& m, const V_& c)
    {
        return TMonomial<S_, V_>(m.terms(), c);
    }

    static int compare(const TMonomial<S_, V_>& a, const TMonomial<S_, V_>& b)
    {
        const unsigned da = a.degree();
        const unsigned db = b.degree();
        if (da != db) {
            return da < db ? -1 : 1;
        }
        auto x = a.terms().rbegin();
        auto y = b.terms().rbegin();
        for (; x != a.terms().rend() && y != b.terms().rend(); ++x, ++y) {
            const int bySymbol = compare_names(x->symbol(), y->symbol());
            if (bySymbol != 0) {
                return bySymbol;
            }
            if (x->exponent() != y->exponent()) {
                return x->exponent() > y->exponent() ? -1 : 1;
            }
        }
        if (x == a.terms().rend()) {
            return y == b.terms().rend() ? 0 : 1;
        }
        return -1;
    }
};

} // namespace polynomial_details

// A polynomial with exact coefficients, kept in canonical form: never an
// empty list (zero is one zero monomial), no other zero monomial, no power
// product twice, monomials in descending DEG_REVLEX order. Sums collect
// their summands and bring them into canonical form when the polynomial is
// next read.
template<class S_, class V_>
class TPolynomial {
public:
    typedef TMonomial<S_, V_> Monomial;
    typedef TBaseTerm<S_, V_> BaseTerm;
    typedef std::vector<Monomial> Monomials;
    typedef typename Monomials::const_iterator const_iterator;

    TPolynomial() : list_(Monomials(1, Monomial())) {}

    TPolynomial(const V_& constant) : list_(Monomials(1, Monomial(constant))) {}

    TPolynomial(const BaseTerm& term) : list_(Monomials(1, Monomial(term, getOne<V_>()))) {}

    TPolynomial(const Monomial& monomial) : list_(Monomials(1, monomial)) {}

    TPolynomial(const S_& symbol, unsigned exponent, V_ coefficient)
        : list_(Monomials(1, Monomial(symbol, exponent, coefficient)))
    {
    }

    TPolynomial(const Monomials& monomials) : list_(monomials) { normalize(); }

    TPolynomial(Monomials&& monomials) : list_(std::move(monomials)) { normalize(); }

    const Monomials& monomials() const { return list_.get(); }
    const_iterator begin() const { return monomials().begin(); }
    const_iterator end() const { return monomials().end(); }
    std::size_t size() const { return monomials().size(); }

    bool isZero() const
    {
        return std::all_of(begin(), end(), [](const Monomial& m) { return m.isZero(); });
    }

    bool isConstant() const
    {
        return std::all_of(begin(), end(), [](const Monomial& m) { return m.isConstant(); });
    }

    unsigned degree() const
    {
        unsigned result = 0;
        for (const Monomial& m : monomials()) {
            result = std::max(result, m.degree());
        }
        return result;
    }

    // The constant part.
    V_ coefficient() const
    {
        V_ result = getZero<V_>();
        for (const Monomial& m : monomials()) {
            if (m.isConstant()) {
                result += m.coefficient();
            }
        }
        return result;
    }

    // The coefficient of the first monomial, in canonical order, that holds a
    // power of the symbol.
    V_ coefficient(const S_& symbol) const
    {
        for (const Monomial& m : monomials()) {
            for (const BaseTerm& term : m) {
                if (term.symbol() == symbol) {
                    return m.coefficient();
                }
            }
        }
        return getZero<V_>();
    }

    std::set<S_>& symbols(std::set<S_>& out) const
    {
        for (const Monomial& m : monomials()) {
            m.symbols(out);
        }
        return out;
    }

    void maxExponents(std::map<S_, unsigned>& exponents) const
    {
        for (const Monomial& m : monomials()) {
            m.maxExponents(exponents);
        }
    }

    V_ evaluate(const std::map<S_, V_>& values) const
    {
        V_ result = getZero<V_>();
        for (const Monomial& m : monomials()) {
            const V_ value = m.evaluate(values);
            if (isNaN<V_>(value)) {
                return value;
            }
            result += value;
        }
        return result;
    }

    TPolynomial& operator+=(const TPolynomial& q)
    {
        const Monomials& summands = q.monomials();
        list_.add(summands.data(), summands.data() + summands.size());
        return *this;
    }

    TPolynomial& operator+=(const Monomial& m)
    {
        list_.add(m);
        return *this;
    }

    TPolynomial& operator-=(const TPolynomial& q)
    {
        Monomials negated;
        negated.reserve(q.size());
        for (const Monomial& m : q) {
            negated.push_back(-m);
        }
        list_.add(negated.data(), negated.data() + negated.size());
        return *this;
    }

    // Negates a modifiable polynomial in place; a read-only one gives a copy.
    // Negation keeps the canonical order: equal power products never meet.
    TPolynomial& operator-()
    {
        list_.forEach([](Monomial& m) { -m; });
        return *this;
    }

    TPolynomial operator-() const
    {
        TPolynomial result(*this);
        return -result;
    }

    TPolynomial& operator*=(const Monomial& m)
    {
        const Monomial factor(m);
        list_.forEach([&factor](Monomial& summand) { summand = summand * factor; });
        normalize();
        return *this;
    }

    TPolynomial& operator*=(const TPolynomial& q)
    {
        *this = *this * q;
        return *this;
    }

    TPolynomial& operator*=(const V_& d)
    {
        const V_ factor(d);
        list_.forEach([&factor](Monomial& summand) { summand *= factor; });
        normalize();
        return *this;
    }

    TPolynomial& operator/=(const V_& d)
    {
        if (is_zero<V_>(d)) {
            throw DivisionByZero();
        }
        const V_ divisor(d);
        list_.forEach([&divisor](Monomial& summand) { summand /= divisor; });
        normalize();
        return *this;
    }

    // Squares its way up: the result equals n - 1 successive products.
    TPolynomial& power(unsigned n)
    {
        if (n == 0) {
            *this = TPolynomial(getOne<V_>());
            return *this;
        }
        if (n == 1) {
            return *this;
        }
        TPolynomial base(*this);
        TPolynomial result(getOne<V_>());
        while (true) {
            if ((n & 1u) != 0) {
                result = result * base;
            }
            n >>= 1;
            if (n == 0) {
                break;
            }
            base = base * base;
        }
        *this = std::move(result);
        return *this;
    }

    void substituteSymbol(const std::map<S_, TPolynomial>& values)
    {
        Monomials summands;
        for (const Monomial& m : monomials()) {
            const TPolynomial value = m.evaluate(values);
            summands.insert(summands.end(), value.begin(), value.end());
        }
        *this = TPolynomial(std::move(summands));
    }

    void normalize() { list_.normalize(); }

    friend bool operator==(const TPolynomial& p, const TPolynomial& q) { return p.monomials() == q.monomials(); }
    friend bool operator!=(const TPolynomial& p, const TPolynomial& q) { return !(p == q); }

    friend std::ostream& operator<<(std::ostream& os, const TPolynomial& p)
    {
        for (const Monomial& m : p) {
            os << m;
        }
        return os;
    }

    friend TPolynomial operator+(const TPolynomial& p, const TPolynomial& q)
    {
        TPolynomial result(p);
        return result += q;
    }

    friend TPolynomial operator+(const TPolynomial& p, const Monomial& m)
    {
        TPolynomial result(p);
        return result += m;
    }

    friend TPolynomial operator-(const TPolynomial& p, const TPolynomial& q)
    {
        TPolynomial result(p);
        return result -= q;
    }

    friend TPolynomial operator*(const TPolynomial& p, const Monomial& m)
    {
        TPolynomial result(p);
        return result *= m;
    }

    friend TPolynomial operator*(const TPolynomial& p, const V_& d)
    {
        TPolynomial result(p);
        return result *= d;
    }

    friend TPolynomial operator*(const TPolynomial& p, const TPolynomial& q)
    {
        const Monomials& ps = p.monomials();
        const Monomials& qs = q.monomials();
        Monomials products;
        products.reserve(ps.size() * qs.size());
        for (const Monomial& a : ps) {
            for (const Monomial& b : qs) {
                products.push_back(a * b);
            }
        }
        return TPolynomial(std::move(products));
    }

    friend TPolynomial operator/(const TPolynomial& p, const TPolynomial& q)
    {
        if (q.size() != 1) {
            throw PolynomialException("Division of polynomials not yet implemented");
        }
        const Monomial& divisor = q.monomials().front();
        Monomials quotients;
        quotients.reserve(p.size());
        for (const Monomial& m : p) {
            quotients.push_back(m / divisor);
        }
        return TPolynomial(std::move(quotients));
    }

private:
    polynomial_details::SumList<V_, Monomial> list_;
};

// Orders whole polynomials: by degree, then by the first pair of monomials
// that differ.
template<class S_, class V_>
class Order<TPolynomial<S_, V_> > {
public:
    typedef TPolynomial<S_, V_> Polynomial;

    Order(MonomialOrder mode) : monomialOrder_(mode) {}

    bool operator()(const Polynomial& p, const Polynomial& q) const
    {
        const unsigned dp = p.degree();
        const unsigned dq = q.degree();
        if (dp != dq) {
            return dp < dq;
        }
        auto a = p.begin();
        auto b = q.begin();
        for (; a != p.end() && b != q.end(); ++a, ++b) {
            if (monomialOrder_(*a, *b)) {
                return true;
            }
            if (*a != *b) {
                return false;
            }
        }
        return a == p.end() && b != q.end();
    }

private:
    Order<TMonomial<S_, V_> > monomialOrder_;
};

template<class S_, class V_>
TPolynomial<S_, V_> TBaseTerm<S_, V_>::evaluate(const TPolynomial<S_, V_>& p) const
{
    if (exponent_ == 0) {
        return TPolynomial<S_, V_>(getOne<V_>());
    }
    if (exponent_ == 1) {
        return p;
    }
    TPolynomial<S_, V_> result(p);
    return result.power(exponent_);
}

template<class S_, class V_>
TPolynomial<S_, V_> TBaseTerm<S_, V_>::evaluate(const std::map<S_, TPolynomial<S_, V_> >& values) const
{
    if (exponent_ == 0) {
        return TPolynomial<S_, V_>(getOne<V_>());
    }
    const auto found = values.find(symbol_);
    if (found == values.end()) {
        return TPolynomial<S_, V_>(*this);
    }
    return evaluate(found->second);
}

template<class S_, class V_>
TPolynomial<S_, V_> TMonomial<S_, V_>::evaluate(const std::map<S_, TPolynomial<S_, V_> >& values) const
{
    TPolynomial<S_, V_> result(coefficient_);
    if (is_zero<V_>(coefficient_)) {
        return result;
    }
    for (const BaseTerm& term : terms_) {
        result *= term.evaluate(values);
    }
    return result;
}

extern template class TPolynomial<Symbol, Decimal>;

template<>
const TPolynomial<Symbol, Decimal>& getZero<TPolynomial<Symbol, Decimal> >();
template<>
bool is_zero<TPolynomial<Symbol, Decimal> >(const TPolynomial<Symbol, Decimal>& value);

// Solves the equation p == 0 for the first symbol s, by name, whose largest
// exponent in p is 1: value is (p - c*s) / (-c), with c = p.coefficient(s).
// Wherever p == 0 the value equals s, also where it still mentions s (when
// s occurs in several monomials). False, leaving both untouched, when no
// symbol occurs with largest exponent 1.
bool solveForLinearSymbol(const TPolynomial<Symbol, Decimal>& p, Symbol& symbol,
                          TPolynomial<Symbol, Decimal>& value);

// What a conjunction of equalities p_i == 0 lets one substitute for its
// variables.
struct EqualitySolution {
    // Applied at once to all its symbols, it leaves every point where the
    // equalities hold as it is; each equality it solves holds at every image,
    // so that a condition with the substitution applied is the condition on
    // the solutions of those equalities, not on a larger set.
    std::map<Symbol, TPolynomial<Symbol, Decimal> > substitution;
    // The positions of the equalities the substitution does not account for,
    // in their order.
    std::vector<std::size_t> unused;
    // True when an equality became a non-zero constant under the solutions
    // of the others: the equalities have no common solution.
    bool contradictory = false;
};

// Each equality, with the solutions found so far substituted, is solved for
// its first symbol by name in which it is affine with a constant
// coefficient, and the solution is substituted into the earlier ones; the
// equalities left are tried again until none is solved. An equality that
// became 0 follows from the solved ones and needs nothing. A solution is
// taken only while no substituted value exceeds the largest degree of the
// equalities (a chain of nonlinear equalities would multiply degrees). An
// equality left over is then, as a last resort, solved for a symbol of
// largest exponent 1 (solveForLinearSymbol) without being substituted into
// the others: the substitution stays the identity where the equalities
// hold, but its images need not solve that equality.
EqualitySolution solveEqualities(const std::vector<TPolynomial<Symbol, Decimal> >& equalities);

} // namespace math

#endif
