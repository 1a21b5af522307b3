#ifndef KORVANTH_MATH_POLYNOMIAL_H
#define KORVANTH_MATH_POLYNOMIAL_H

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "math/decimal.h"
#include "math/helpers.h"
#include "math/math_exception.h"
#include "math/monomial.h"
#include "math/order.h"
#include "math/symbol.h"

namespace math {

namespace polynomial_details {

// The canonical form of a sum, shared by polynomials (of monomials) and
// parametric polynomials (of parametric terms). A lone summand stays as it
// is. Otherwise the zero summands go, the rest is sorted into descending
// `order`, runs of summable neighbours are added up and what cancelled is
// dropped; nothing left is the zero summand (the default-constructed one).
template<class V_, class Summand, class SummandOrder>
void normalize_sum(std::vector<Summand>& summands, const SummandOrder& order)
{
    if (summands.size() == 1) {
        return;
    }
    summands.erase(std::remove_if(summands.begin(), summands.end(), [](const Summand& s) { return s.isZero(); }),
                   summands.end());
    if (summands.empty()) {
        summands.emplace_back();
        return;
    }
    std::sort(summands.begin(), summands.end(),
              [&order](const Summand& a, const Summand& b) { return order(b, a); });
    // Summable summands stand together after sorting.
    std::vector<Summand> merged;
    merged.reserve(summands.size());
    for (const Summand& s : summands) {
        // A run that cancelled leaves a zero summand (without parameter),
        // which is summable with a following summand that has no parameter
        // and then takes over its run.
        if (!merged.empty() && merged.back().isSummable(s)) {
            merged.back() += s;
        } else {
            merged.push_back(s);
        }
    }
    merged.erase(std::remove_if(merged.begin(), merged.end(),
                                [](const Summand& s) { return is_zero<V_>(s.coefficient()); }),
                 merged.end());
    if (merged.empty()) {
        merged.emplace_back();
    }
    summands.swap(merged);
}

} // namespace polynomial_details

// A polynomial with exact coefficients, kept in canonical form: never an
// empty list (zero is one zero monomial), no other zero monomial, no power
// product twice, monomials in descending DEG_REVLEX order.
template<class S_, class V_>
class TPolynomial {
public:
    typedef TMonomial<S_, V_> Monomial;
    typedef TBaseTerm<S_, V_> BaseTerm;
    typedef std::vector<Monomial> Monomials;
    typedef typename Monomials::const_iterator const_iterator;

    TPolynomial() : monomials_(1, Monomial()) {}

    TPolynomial(const V_& constant) : monomials_(1, Monomial(constant)) {}

    TPolynomial(const BaseTerm& term) : monomials_(1, Monomial(term, getOne<V_>())) {}

    TPolynomial(const Monomial& monomial) : monomials_(1, monomial) {}

    TPolynomial(const S_& symbol, unsigned exponent, V_ coefficient)
        : monomials_(1, Monomial(symbol, exponent, coefficient))
    {
    }

    TPolynomial(const Monomials& monomials) : monomials_(monomials) { normalize(); }

    TPolynomial(Monomials&& monomials) : monomials_(std::move(monomials)) { normalize(); }

    const Monomials& monomials() const { return monomials_; }
    const_iterator begin() const { return monomials_.begin(); }
    const_iterator end() const { return monomials_.end(); }
    std::size_t size() const { return monomials_.size(); }

    bool isZero() const
    {
        return std::all_of(monomials_.begin(), monomials_.end(), [](const Monomial& m) { return m.isZero(); });
    }

    bool isConstant() const
    {
        return std::all_of(monomials_.begin(), monomials_.end(), [](const Monomial& m) { return m.isConstant(); });
    }

    unsigned degree() const
    {
        unsigned result = 0;
        for (const Monomial& m : monomials_) {
            result = std::max(result, m.degree());
        }
        return result;
    }

    // The constant part.
    V_ coefficient() const
    {
        V_ result = getZero<V_>();
        for (const Monomial& m : monomials_) {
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
        for (const Monomial& m : monomials_) {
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
        for (const Monomial& m : monomials_) {
            m.symbols(out);
        }
        return out;
    }

    void maxExponents(std::map<S_, unsigned>& exponents) const
    {
        for (const Monomial& m : monomials_) {
            m.maxExponents(exponents);
        }
    }

    V_ evaluate(const std::map<S_, V_>& values) const
    {
        V_ result = getZero<V_>();
        for (const Monomial& m : monomials_) {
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
        // Copied first: `q` may be this polynomial itself.
        const Monomials summands(q.monomials_);
        monomials_.insert(monomials_.end(), summands.begin(), summands.end());
        normalize();
        return *this;
    }

    TPolynomial& operator+=(const Monomial& m)
    {
        monomials_.push_back(m);
        normalize();
        return *this;
    }

    TPolynomial& operator-=(const TPolynomial& q)
    {
        Monomials summands;
        summands.reserve(q.monomials_.size());
        for (const Monomial& m : q.monomials_) {
            summands.push_back(-m);
        }
        monomials_.insert(monomials_.end(), summands.begin(), summands.end());
        normalize();
        return *this;
    }

    // Negates a modifiable polynomial in place; a read-only one gives a copy.
    // Negation keeps the canonical order: equal power products never meet.
    TPolynomial& operator-()
    {
        for (Monomial& m : monomials_) {
            -m;
        }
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
        for (Monomial& summand : monomials_) {
            summand = summand * factor;
        }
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
        for (Monomial& summand : monomials_) {
            summand *= factor;
        }
        normalize();
        return *this;
    }

    TPolynomial& operator/=(const V_& d)
    {
        if (is_zero<V_>(d)) {
            throw DivisionByZero();
        }
        const V_ divisor(d);
        for (Monomial& summand : monomials_) {
            summand /= divisor;
        }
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
        for (const Monomial& m : monomials_) {
            const TPolynomial value = m.evaluate(values);
            summands.insert(summands.end(), value.monomials_.begin(), value.monomials_.end());
        }
        *this = TPolynomial(std::move(summands));
    }

    void normalize() { polynomial_details::normalize_sum<V_>(monomials_, canonicalOrder()); }

    friend bool operator==(const TPolynomial& p, const TPolynomial& q) { return p.monomials_ == q.monomials_; }
    friend bool operator!=(const TPolynomial& p, const TPolynomial& q) { return !(p == q); }

    friend std::ostream& operator<<(std::ostream& os, const TPolynomial& p)
    {
        for (const Monomial& m : p.monomials_) {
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
        Monomials products;
        products.reserve(p.monomials_.size() * q.monomials_.size());
        for (const Monomial& a : p.monomials_) {
            for (const Monomial& b : q.monomials_) {
                products.push_back(a * b);
            }
        }
        return TPolynomial(std::move(products));
    }

    friend TPolynomial operator/(const TPolynomial& p, const TPolynomial& q)
    {
        if (q.monomials_.size() != 1) {
            throw PolynomialException("Division of polynomials not yet implemented");
        }
        const Monomial& divisor = q.monomials_.front();
        Monomials quotients;
        quotients.reserve(p.monomials_.size());
        for (const Monomial& m : p.monomials_) {
            quotients.push_back(m / divisor);
        }
        return TPolynomial(std::move(quotients));
    }

private:
    static const Order<Monomial>& canonicalOrder()
    {
        static const Order<Monomial> order(DEG_REVLEX);
        return order;
    }

    Monomials monomials_;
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

template<>
const TPolynomial<Symbol, Decimal>& getZero<TPolynomial<Symbol, Decimal> >();
template<>
bool is_zero<TPolynomial<Symbol, Decimal> >(const TPolynomial<Symbol, Decimal>& value);

} // namespace math

#endif
