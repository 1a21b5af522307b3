/*
 * Represents single terms of sparse polynomials: a coefficient times a short sorted list of symbol
 * powers, with arithmetic, evaluation, differentiation and printing. Operations that can disturb
 * the list of powers end in normalize(), and the other algorithms lean on the form it restores:
 * equality and summability compare the lists position by position, while product and division walk
 * two lists side by side. Products, sums or quotients that leave the domain throw instead of
 * giving an approximate result. The order class at the end ranks whole monomials under a mode
 * chosen at run time, separately from the fixed symbol order used for storage.
 */
#ifndef KORVANTH_MATH_MONOMIAL_H
#define KORVANTH_MATH_MONOMIAL_H

#include <algorithm>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "math/decimal.h"
#include "math/fwd.h"
#include "math/helpers.h"
#include "math/math_exception.h"
#include "math/order.h"
#include "math/symbol.h"
#include "utils/exception.h"

namespace math {

// Declared only, since the evaluate overloads below merely name it as a return or parameter type.
// The full type is needed where those overloads are defined or called.
template<class S_, class V_>
class TPolynomial;

// a := max(a, b).
template<class T>
void maximize(T& a, const T& b)
{
    if (a < b) {
        a = b;
    }
}

// One power s^e. An exponent of 0 stands for the factor 1, whatever the
// symbol.
template<class S_, class V_>
class TBaseTerm {
public:
    TBaseTerm(const S_& symbol, unsigned exponent) : symbol_(symbol), exponent_(exponent) {}

    const S_& symbol() const { return symbol_; }
    unsigned exponent() const { return exponent_; }
    unsigned degree() const { return exponent_; }
    bool isOne() const { return exponent_ == 0; }

    // The product must again be a single power: either the symbols agree, or one factor is 1. So
    // x^2 and x^3 pass, x^2 and y^0 pass, x and y do not.
    bool isMultipliable(const TBaseTerm& t) const
    {
        return symbol_ == t.symbol_ || exponent_ == 0 || t.exponent_ == 0;
    }

    TBaseTerm& operator*=(const TBaseTerm& t)
    {
        if (!isMultipliable(t)) {
            std::ostringstream message;
            message << "Can not multiply " << *this << " with " << t;
            throw PolynomialException(message.str());
        }
        // Three cases remain after the check. Equal symbols add exponents, with the limit tested
        // by subtraction so that the test itself can not wrap. If this power is 1, it takes over
        // symbol and exponent of the other. Otherwise the other one is 1 and nothing changes.
        if (symbol_ == t.symbol_) {
            // An exponent that wrapped around would silently change the power.
            if (exponent_ > std::numeric_limits<unsigned>::max() - t.exponent_) {
                throw OverflowException();
            }
            exponent_ += t.exponent_;
        } else if (exponent_ == 0) {
            *this = t;
        }
        return *this;
    }

    bool isDivisibleBy(const TBaseTerm& t) const
    {
        // Guarantees that the subtraction in operator/= can not go below zero: x^3 is divisible by
        // x^2, but x^2 is not divisible by x^3. Every power is divisible by 1.
        return t.exponent_ == 0 || (symbol_ == t.symbol_ && exponent_ >= t.exponent_);
    }

    TBaseTerm& operator/=(const TBaseTerm& t)
    {
        if (!isDivisibleBy(t)) {
            std::ostringstream message;
            message << "Can not divide " << *this << " by " << t;
            throw PolynomialException(message.str());
        }
        // Different symbols get past the check only when the divisor is 1, which leaves this power
        // as it is. Dividing x^2 by x^2 keeps the symbol with exponent 0; a monomial drops such a
        // power in normalize().
        if (symbol_ == t.symbol_) {
            exponent_ -= t.exponent_;
        }
        return *this;
    }

    void maxExponents(std::map<S_, unsigned>& exponents) const
    {
        // The map access inserts a missing symbol with 0, so the symbol gets an entry even if this
        // exponent is 0. Entries already there are only raised, never lowered.
        maximize(exponents[symbol_], exponent_);
    }

    V_ evaluate(const std::map<S_, V_>& values) const
    {
        // Tested before the lookup, so a factor 1 needs no value for its symbol.
        if (exponent_ == 0) {
            return getOne<V_>();
        }
        const auto found = values.find(symbol_);
        if (found == values.end()) {
            throw PolynomialException("encountered illegal baseterm (no symbol and exponent != 0)");
        }
        return power(found->second, exponent_);
    }

    // Defined with the polynomials (polynomial.h).
    TPolynomial<S_, V_> evaluate(const std::map<S_, TPolynomial<S_, V_> >& values) const;
    TPolynomial<S_, V_> evaluate(const TPolynomial<S_, V_>& p) const;

    // The default-constructed symbol, which TMonomial::symbols() and noSymbol() treat as no symbol
    // at all. It is built once, on first use, and callers share the reference.
    static const S_& getDefaultSymbol()
    {
        static const S_ symbol;
        return symbol;
    }

    // All powers with exponent 0 are equal.
    friend bool operator==(const TBaseTerm& a, const TBaseTerm& b)
    {
        return a.exponent_ == b.exponent_ && (a.exponent_ == 0 || a.symbol_ == b.symbol_);
    }

    friend bool operator!=(const TBaseTerm& a, const TBaseTerm& b) { return !(a == b); }

    friend std::ostream& operator<<(std::ostream& os, const TBaseTerm& t)
    {
        if (t.exponent_ == 0) {
            return os << "1";
        }
        os << t.symbol_;
        if (t.exponent_ != 1) {
            os << "^" << t.exponent_;
        }
        return os;
    }

private:
    S_ symbol_;
    unsigned exponent_;
};

// Sorts the powers of a monomial: by symbol, then by exponent.
template<class S_, class V_>
class Order<TBaseTerm<S_, V_> > {
public:
    bool operator()(const TBaseTerm<S_, V_>& a, const TBaseTerm<S_, V_>& b) const
    {
        if (a.symbol() != b.symbol()) {
            return Order<S_>()(a.symbol(), b.symbol());
        }
        return a.exponent() < b.exponent();
    }
};

// Coefficient times a product of powers, kept in canonical form: a zero
// coefficient has no powers; otherwise no power has exponent 0 and the powers
// stand in strictly increasing symbol order, each symbol once.
template<class S_, class V_>
class TMonomial {
public:
    typedef TBaseTerm<S_, V_> BaseTerm;
    typedef std::vector<BaseTerm> Terms;
    typedef typename Terms::const_iterator const_iterator;

    TMonomial() : coefficient_(getZero<V_>()) { normalize(); }

    // Not explicit, so a bare coefficient converts to a constant monomial where one is expected.
    TMonomial(const V_& coefficient) : coefficient_(coefficient) { normalize(); }

    TMonomial(const S_& symbol, unsigned exponent, V_ coefficient) : coefficient_(coefficient)
    {
        if (!is_zero<V_>(coefficient_) && exponent != 0) {
            terms_.push_back(BaseTerm(symbol, exponent));
        }
        normalize();
    }

    TMonomial(const BaseTerm& term, V_ coefficient) : coefficient_(coefficient)
    {
        if (!is_zero<V_>(coefficient_)) {
            terms_.push_back(term);
        }
        normalize();
    }

    TMonomial(const Terms& terms, V_ coefficient) : terms_(terms), coefficient_(coefficient) { normalize(); }

    TMonomial(Terms&& terms, V_ coefficient) : terms_(std::move(terms)), coefficient_(coefficient) { normalize(); }

    const Terms& terms() const { return terms_; }
    const_iterator begin() const { return terms_.begin(); }
    const_iterator end() const { return terms_.end(); }
    V_ coefficient() const { return coefficient_; }

    // Restores the canonical form after any change to the powers or the coefficient. It must run
    // before the monomial is compared, multiplied or divided, as those steps do not check the
    // order themselves. With x before y, the powers x^2, y, x^3 are sorted to x^2, x^3, y and
    // merged to x^5, y.
    void normalize()
    {
        if (is_zero<V_>(coefficient_)) {
            terms_.clear();
            return;
        }
        terms_.erase(std::remove_if(terms_.begin(), terms_.end(), [](const BaseTerm& t) { return t.isOne(); }),
                     terms_.end());
        // Products and sums of canonical monomials mostly arrive in order.
        const auto outOfOrder = [](const BaseTerm& a, const BaseTerm& b) {
            // Negating a strict order makes equal neighbours count as out of order too. A list
            // such as x, x therefore does not take the early return and gets merged.
            return !Order<S_>()(a.symbol(), b.symbol());
        };
        if (std::adjacent_find(terms_.begin(), terms_.end(), outOfOrder) == terms_.end()) {
            return;
        }
        std::sort(terms_.begin(), terms_.end(), Order<BaseTerm>());
        Terms merged;
        merged.reserve(terms_.size());
        for (const BaseTerm& term : terms_) {
            // Powers with exponent 0 are gone by now, so multipliable here means the same symbol.
            // Sorting has put equal symbols next to each other, so comparing with the last merged
            // power is enough.
            if (!merged.empty() && merged.back().isMultipliable(term)) {
                merged.back() *= term;
            } else {
                merged.push_back(term);
            }
        }
        terms_.swap(merged);
    }

    bool isConstant() const { return terms_.empty(); }
    bool isZero() const { return terms_.empty() && coefficient_ == getZero<V_>(); }

    unsigned degree() const
    {
        unsigned result = 0;
        for (const BaseTerm& term : terms_) {
            result += term.degree();
        }
        return result;
    }

    // Zero can be added to anything. Otherwise the power products must match exactly, whatever the
    // coefficients: 2*x and 5*x are summable, x and x^2 are not.
    bool isSummable(const TMonomial& m) const
    {
        if (isZero() || m.isZero()) {
            return true;
        }
        return terms_ == m.terms_;
    }

    TMonomial& operator+=(const TMonomial& m)
    {
        if (!isSummable(m)) {
            std::ostringstream message;
            message << "Can not sum up " << *this << " and " << m;
            throw PolynomialException(message.str());
        }
        // A zero monomial has no powers of its own, so it must take those of the other summand
        // before the coefficients are added.
        if (is_zero<V_>(coefficient_)) {
            terms_ = m.terms_;
        }
        coefficient_ += m.coefficient_;
        // The sum may cancel: 2*x plus -2*x has to lose its x to become the canonical zero.
        normalize();
        return *this;
    }

    TMonomial& operator*=(const V_& d)
    {
        coefficient_ *= d;
        // A factor leaves the powers alone, so the form can break only when the coefficient
        // becomes zero.
        if (is_zero<V_>(coefficient_)) {
            normalize();
        }
        return *this;
    }

    TMonomial& operator*=(const BaseTerm& t)
    {
        terms_.push_back(t);
        normalize();
        return *this;
    }

    TMonomial& operator*=(const Terms& ts)
    {
        // Copied first: `ts` may be this monomial's own list.
        const Terms factors(ts);
        terms_.insert(terms_.end(), factors.begin(), factors.end());
        normalize();
        return *this;
    }

    // Coefficient first, then the powers through the overload for lists, whose normalize() also
    // clears them if the coefficient has become zero. Multiplying a monomial by itself works
    // because that overload copies the list: 3*x becomes 9*x^2.
    TMonomial& operator*=(const TMonomial& m)
    {
        coefficient_ *= m.coefficient_;
        return *this *= m.terms_;
    }

    // Merges the two sorted lists in one pass instead of appending and sorting. For 2*x*y times
    // 3*y^2 the coefficient is 6, x is taken alone, and the two powers of y combine to y^3, giving
    // 6*x*y^3. A zero coefficient returns before any powers are merged.
    friend TMonomial operator*(const TMonomial& a, const TMonomial& b)
    {
        const V_ c = a.coefficient_ * b.coefficient_;
        if (c == getZero<V_>()) {
            return TMonomial();
        }
        Terms merged;
        merged.reserve(a.terms_.size() + b.terms_.size());
        auto x = a.terms_.begin();
        auto y = b.terms_.begin();
        while (x != a.terms_.end() && y != b.terms_.end()) {
            if (x->symbol() == y->symbol()) {
                BaseTerm product(*x);
                product *= *y;
                merged.push_back(product);
                ++x;
                ++y;
            } else if (x->symbol() < y->symbol()) {
                merged.push_back(*x++);
            } else {
                merged.push_back(*y++);
            }
        }
        merged.insert(merged.end(), x, a.terms_.end());
        merged.insert(merged.end(), y, b.terms_.end());
        // The constructor normalizes once more. That is a mere check when operator< on symbols
        // agrees with Order<S_>, and puts the powers into storage order if it does not.
        return TMonomial(std::move(merged), c);
    }

    friend TMonomial operator*(const TMonomial& m, const BaseTerm& t)
    {
        TMonomial result(m);
        return result *= t;
    }

    friend TMonomial operator*(const TMonomial& m, const V_& d)
    {
        TMonomial result(m);
        return result *= d;
    }

    bool isDivisibleBy(const TMonomial& m) const
    {
        if (m.isConstant() && !m.isZero()) {
            return true;
        }
        for (const BaseTerm& t : m.terms_) {
            const auto x = std::find_if(terms_.begin(), terms_.end(),
                                        [&t](const BaseTerm& candidate) { return candidate.symbol() == t.symbol(); });
            if (x == terms_.end() || !x->isDivisibleBy(t)) {
                return false;
            }
        }
        return true;
    }

    // Not atomic: when a power does not divide, the coefficient and the
    // powers passed so far have already been divided.
    TMonomial& operator/=(const TMonomial& m)
    {
        static const std::string signature =
            "math::TMonomial<S_, V_>& math::TMonomial<S_, V_>::operator/=(const math::TMonomial<S_, V_>&) "
            "[with S_ = math::Symbol; V_ = math::Decimal]";
        if (m.isZero()) {
            throw DivisionByZero();
        }
        // Zero divided by anything but zero stays zero. This has to come before the walk, which
        // would find no powers to match those of the divisor and throw.
        if (isZero()) {
            return *this;
        }
        // Copied first: `m` may be this monomial itself.
        const Terms divisors(m.terms_);
        coefficient_ /= m.coefficient_;
        // Both lists are sorted by Order<S_>, so one pass pairs them up; powers of the dividend
        // that the divisor lacks are skipped. For 6*x^2*y divided by 3*y, x^2 is passed over and y
        // becomes y^0, which normalize() removes to leave 2*x^2.
        auto x = terms_.begin();
        auto t = divisors.begin();
        while (x != terms_.end() && t != divisors.end()) {
            if (Order<S_>()(x->symbol(), t->symbol())) {
                ++x;
                continue;
            }
            // Catches two situations: the exponent is too small, or the dividend lacks the
            // divisor's symbol, in which case the walk already stands on a later symbol.
            if (!x->isDivisibleBy(*t)) {
                std::ostringstream message;
                message << signature << ": monomials not divisible. Can not divide " << *this << " by " << *t
                        << " current num_term " << *x;
                throw PolynomialException(message.str());
            }
            *x /= *t;
            ++x;
            ++t;
        }
        // The dividend ran out of powers while the divisor still has some, as in x divided by x*y.
        if (t != divisors.end()) {
            throw PolynomialException(signature + " monomials not divisible (not enought divisible terms)");
        }
        normalize();
        return *this;
    }

    friend TMonomial operator/(const TMonomial& a, const TMonomial& b)
    {
        TMonomial result(a);
        return result /= b;
    }

    TMonomial& operator/=(const V_& d)
    {
        if (is_zero<V_>(d)) {
            throw DivisionByZero();
        }
        coefficient_ /= d;
        return *this;
    }

    friend TMonomial operator/(const TMonomial& m, const V_& d)
    {
        TMonomial result(m);
        return result /= d;
    }

    // Negates a modifiable monomial in place; a read-only one gives a copy.
    TMonomial& operator-()
    {
        coefficient_ = -coefficient_;
        return *this;
    }

    TMonomial operator-() const
    {
        TMonomial result(*this);
        result.coefficient_ = -coefficient_;
        return result;
    }

    friend bool operator==(const TMonomial& a, const TMonomial& b)
    {
        // Comparing the members suffices because equal monomials have a single canonical form.
        return a.coefficient_ == b.coefficient_ && a.terms_ == b.terms_;
    }

    friend bool operator!=(const TMonomial& a, const TMonomial& b) { return !(a == b); }

    // Adds to the given set without clearing it, so the symbols of several monomials can be
    // gathered by passing the same set along.
    std::set<S_>& symbols(std::set<S_>& out) const
    {
        for (const BaseTerm& term : terms_) {
            if (term.symbol() != BaseTerm::getDefaultSymbol()) {
                out.insert(term.symbol());
            }
        }
        return out;
    }

    // Also true for a constant, which has no powers to test.
    bool noSymbol() const
    {
        return std::all_of(terms_.begin(), terms_.end(),
                           [](const BaseTerm& t) { return t.symbol() == BaseTerm::getDefaultSymbol(); });
    }

    void maxExponents(std::map<S_, unsigned>& exponents) const
    {
        for (const BaseTerm& term : terms_) {
            term.maxExponents(exponents);
        }
    }

    // Multiplies the coefficient by the value of each power: 3*x^2*y at x = 2, y = 5 gives 3 * 4 *
    // 5 = 60. Each symbol reached needs a value, or the base term throws.
    V_ evaluate(const std::map<S_, V_>& values) const
    {
        V_ result = coefficient_;
        if (is_zero<V_>(result)) {
            return result;
        }
        for (const BaseTerm& term : terms_) {
            const V_ value = term.evaluate(values);
            // The first zero or NaN in storage order decides the result and ends the loop. Later
            // symbols are not looked up, so a missing value among them goes unreported, and a zero
            // wins over a NaN that would follow.
            if (isNaN<V_>(value) || is_zero<V_>(value)) {
                return value;
            }
            result *= value;
        }
        return result;
    }

    // Defined with the polynomials (polynomial.h).
    TPolynomial<S_, V_> evaluate(const std::map<S_, TPolynomial<S_, V_> >& values) const;

    // Replaces only the symbols that have a value and keeps the others, unlike evaluate(), which
    // needs a value for each symbol it reaches. With x = 3, 2*x^2*y becomes 18*y. Once a value of
    // zero makes the coefficient zero, the remaining powers are dropped as they are multiplied in.
    void substituteSymbol(const std::map<S_, V_>& values)
    {
        TMonomial result(coefficient_);
        for (const BaseTerm& term : terms_) {
            if (values.find(term.symbol()) != values.end()) {
                result *= term.evaluate(values);
            } else {
                result *= term;
            }
        }
        *this = result;
    }

    // Applies the power rule to the one power of the symbol and copies the rest: 3*x^2*y by x
    // gives 6*x*y. From x^1 the exponent falls to 0, and the constructor's normalize() drops that
    // factor. Without the symbol the monomial is constant in it, so the result is zero.
    TMonomial derivative(const S_& symbol) const
    {
        Terms terms;
        terms.reserve(terms_.size());
        V_ coefficient = coefficient_;
        bool found = false;
        for (const BaseTerm& term : terms_) {
            if (!found && term.symbol() == symbol && term.exponent() != 0) {
                found = true;
                coefficient *= V_(term.exponent());
                terms.push_back(BaseTerm(symbol, term.exponent() - 1));
            } else {
                terms.push_back(term);
            }
        }
        if (!found) {
            return TMonomial(getZero<V_>());
        }
        return TMonomial(std::move(terms), coefficient);
    }

    // The sign is always written, so monomials printed one after another read as a sum. A
    // magnitude of 1 is left out unless there are no powers: 2*x^3 prints as +2*x^3, -1*x as -x,
    // and the constant 1 as +1.
    friend std::ostream& operator<<(std::ostream& os, const TMonomial& m)
    {
        os << (m.coefficient_ >= getZero<V_>() ? "+" : "-");
        const V_ magnitude = abs<V_>(m.coefficient_);
        bool written = false;
        if (magnitude != getOne<V_>()) {
            os << magnitude;
            written = true;
        }
        for (const BaseTerm& term : m.terms_) {
            if (written) {
                os << "*";
            }
            os << term;
            written = true;
        }
        if (!written) {
            os << magnitude;
        }
        return os;
    }

private:
    Terms terms_;
    V_ coefficient_;
};

// The monomial orders. The walk compares power by power, forward for LEX and
// DEG_LEX, backward from the last power for DEG_REVLEX; equal power products
// fall back to the coefficients.
template<class S_, class V_>
class Order<TMonomial<S_, V_> > {
public:
    typedef TMonomial<S_, V_> Monomial;
    typedef TBaseTerm<S_, V_> BaseTerm;

    Order(MonomialOrder mode) : mode_(mode) {}

    // The graded modes compare total degrees first and walk through the powers only on a tie.
    // Under DEG_LEX x^2*y is below x*y^3, since 3 < 4; under LEX it is above, since x^2 beats x.
    bool operator()(const Monomial& a, const Monomial& b) const
    {
        switch (mode_) {
        case DEG_LEX:
        case DEG_REVLEX: {
            const unsigned da = a.degree();
            const unsigned db = b.degree();
            if (da != db) {
                return da < db;
            }
            return mode_ == DEG_LEX ? lex_order(a, b) : revlex_order(a, b);
        }
        case LEX:
            return lex_order(a, b);
        }
        throw utils::InternalError("unhandled case");
    }

    bool lex_order(const Monomial& a, const Monomial& b) const
    {
        return order(a.terms().begin(), a.terms().end(), a.coefficient(), b.terms().begin(), b.terms().end(),
                     b.coefficient());
    }

    bool revlex_order(const Monomial& a, const Monomial& b) const
    {
        return order(a.terms().rbegin(), a.terms().rend(), a.coefficient(), b.terms().rbegin(), b.terms().rend(),
                     b.coefficient());
    }

    template<class Iterator>
    bool order(Iterator aFirst, Iterator aLast, const V_& aCoefficient, Iterator bFirst, Iterator bLast,
               const V_& bCoefficient) const
    {
        // The first pair of differing powers decides, using the overload for base terms below. If
        // neither test returns, the two powers are equal and the walk goes on.
        for (; aFirst != aLast && bFirst != bLast; ++aFirst, ++bFirst) {
            if ((*this)(*aFirst, *bFirst)) {
                return true;
            }
            if (*aFirst != *bFirst) {
                return false;
            }
        }
        const bool aDone = aFirst == aLast;
        const bool bDone = bFirst == bLast;
        if (aDone && bDone) {
            // Makes 2*x and 3*x distinct under this order, so a sorted container using it keeps
            // both rather than treating them as the same key.
            return aCoefficient < bCoefficient;
        }
        switch (mode_) {
        case LEX:
        case DEG_LEX:
            // One list is a prefix of the other, and the shorter one ranks lower. This matters for
            // LEX, where degrees were not compared beforehand: x is below x*y.
            return aDone;
        case DEG_REVLEX:
            return bDone;
        }
        throw utils::InternalError("Internal Error");
    }

    bool operator()(const BaseTerm& x, const BaseTerm& y) const
    {
        switch (mode_) {
        case LEX:
        case DEG_LEX:
            if (x.symbol() != y.symbol()) {
                // The arguments are swapped on purpose: the symbol that comes first in Order<S_>
                // ranks highest. With x before y, x beats y^5 under LEX, because the other
                // monomial has no x at all at this point of the walk.
                return Order<S_>()(y.symbol(), x.symbol());
            }
            return x.exponent() < y.exponent();
        case DEG_REVLEX:
            if (x.symbol() != y.symbol()) {
                return Order<S_>()(x.symbol(), y.symbol());
            }
            return x.exponent() > y.exponent();
        }
        throw utils::InternalError("unhandled case");
    }

private:
    MonomialOrder mode_;
};

// Keeps including sources from instantiating the non-inline members themselves; they link against
// one explicit instantiation instead. Such an instantiation covers only members already defined
// where it stands, so for the evaluate overloads that return polynomials it has to follow their
// definitions.
extern template class TBaseTerm<Symbol, Decimal>;
extern template class TMonomial<Symbol, Decimal>;

} // namespace math

#endif
