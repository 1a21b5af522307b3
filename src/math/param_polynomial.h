#ifndef KORVANTH_MATH_PARAM_POLYNOMIAL_H
#define KORVANTH_MATH_PARAM_POLYNOMIAL_H

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "math/param_monomial.h"

namespace math {

// A polynomial whose coefficients are linear in parameters, kept as a
// canonical, descending list of terms: by parameter name, then by monomial.
template<class S_, class P_, class V_>
class TParamPolynomial {
public:
    using Term = TParamMonomial<S_, P_, V_>;
    using Monomial = TMonomial<S_, V_>;
    using Polynomial = TPolynomial<S_, V_>;
    using const_iterator = typename std::vector<Term>::const_iterator;

    TParamPolynomial() : monomials_{Term()} { normalize(); }

    TParamPolynomial(const V_& coefficient, const P_& parameter) : monomials_{Term(coefficient, parameter)}
    {
        normalize();
    }

    TParamPolynomial(const std::vector<Monomial>& monomials, const P_& parameter)
    {
        monomials_.reserve(monomials.size());
        for (const Monomial& m : monomials) {
            monomials_.emplace_back(m, parameter);
        }
        normalize();
    }

    TParamPolynomial(const Polynomial& polynomial, const P_& parameter)
        : TParamPolynomial(polynomial.monomials(), parameter)
    {
    }

    explicit TParamPolynomial(const std::vector<Term>& terms) : monomials_(terms) { normalize(); }

    const std::vector<Term>& monomials() const { return monomials_; }
    const_iterator begin() const { return monomials_.begin(); }
    const_iterator end() const { return monomials_.end(); }

    bool isZero() const
    {
        return std::all_of(monomials_.begin(), monomials_.end(), [](const Term& t) { return t.isZero(); });
    }

    unsigned degree() const
    {
        unsigned result = 0;
        for (const Term& t : monomials_) {
            result = std::max(result, t.degree());
        }
        return result;
    }

    std::set<P_>& parameters(std::set<P_>& out) const
    {
        for (const Term& t : monomials_) {
            if (!t.hasDefaultParameter()) {
                out.insert(t.parameter());
            }
        }
        return out;
    }

    std::set<P_> parameters() const
    {
        std::set<P_> out;
        parameters(out);
        return out;
    }

    bool hasParameter(const P_& parameter) const
    {
        return std::any_of(monomials_.begin(), monomials_.end(),
                           [&parameter](const Term& t) { return t.parameter() == parameter; });
    }

    std::set<S_>& symbols(std::set<S_>& out) const
    {
        for (const Term& t : monomials_) {
            t.symbols(out);
        }
        return out;
    }

    void maxExponents(std::map<S_, unsigned>& exponents) const
    {
        for (const Term& t : monomials_) {
            t.maxExponents(exponents);
        }
    }

    bool noSymbol() const
    {
        return std::all_of(monomials_.begin(), monomials_.end(), [](const Term& t) { return t.noSymbol(); });
    }

    V_ highestCoefficent(bool absolute) const
    {
        V_ result = getZero<V_>();
        for (const Term& t : monomials_) {
            V_ c = t.coefficient();
            if (absolute && c < getZero<V_>()) {
                c = -c;
            }
            if (result < c) {
                result = c;
            }
        }
        return result;
    }

    // The plain polynomial left when the parameters take the given values;
    // terms of parameters without a value are dropped.
    Polynomial evaluate(const std::map<P_, V_>& values) const
    {
        std::vector<Monomial> list;
        for (const Term& t : monomials_) {
            if (t.hasDefaultParameter()) {
                list.push_back(t.monomial());
                continue;
            }
            const auto found = values.find(t.parameter());
            if (found != values.end()) {
                Monomial m(t.monomial());
                m *= found->second;
                list.push_back(m);
            }
        }
        return Polynomial(list);
    }

    bool operator==(const TParamPolynomial& other) const { return monomials_ == other.monomials_; }
    bool operator!=(const TParamPolynomial& other) const { return !(*this == other); }

    TParamPolynomial& operator+=(const Term& term)
    {
        monomials_.push_back(term);
        normalize();
        return *this;
    }

    TParamPolynomial& operator+=(const TParamPolynomial& other)
    {
        const std::vector<Term> added(other.monomials_);
        monomials_.insert(monomials_.end(), added.begin(), added.end());
        normalize();
        return *this;
    }

    TParamPolynomial& operator-=(const TParamPolynomial& other)
    {
        const std::vector<Term> subtracted(other.monomials_);
        for (const Term& t : subtracted) {
            monomials_.push_back(-t);
        }
        normalize();
        return *this;
    }

    TParamPolynomial& operator-=(const Term& term)
    {
        monomials_.push_back(-term);
        normalize();
        return *this;
    }

    TParamPolynomial& operator+=(const P_& parameter)
    {
        monomials_.emplace_back(getOne<V_>(), parameter);
        normalize();
        return *this;
    }

    TParamPolynomial& operator-=(const P_& parameter)
    {
        monomials_.emplace_back(-getOne<V_>(), parameter);
        normalize();
        return *this;
    }

    TParamPolynomial& operator+=(const Polynomial& polynomial)
    {
        for (const Monomial& m : polynomial.monomials()) {
            monomials_.emplace_back(m, Term::getDefaultParameter());
        }
        normalize();
        return *this;
    }

    TParamPolynomial& operator*=(const Monomial& monomial)
    {
        // Copied first: `monomial` may belong to one of the terms.
        const Monomial factor(monomial);
        for (Term& t : monomials_) {
            t *= factor;
        }
        normalize();
        return *this;
    }

    TParamPolynomial& operator*=(const Polynomial& polynomial)
    {
        TParamPolynomial sum;
        for (const Monomial& m : polynomial.monomials()) {
            TParamPolynomial product(*this);
            product *= m;
            sum += product;
        }
        *this = sum;
        return *this;
    }

    TParamPolynomial& operator*=(const V_& factor)
    {
        for (Term& t : monomials_) {
            t *= factor;
        }
        normalize();
        return *this;
    }

    TParamPolynomial& operator/=(const V_& divisor)
    {
        for (Term& t : monomials_) {
            t /= divisor;
        }
        normalize();
        return *this;
    }

    // Negates in place; the order of the terms does not change.
    TParamPolynomial& operator-()
    {
        for (Term& t : monomials_) {
            -t;
        }
        return *this;
    }

    TParamPolynomial operator-() const
    {
        TParamPolynomial copy(*this);
        -copy;
        return copy;
    }

    // Replaces every multiple of the pattern (same parameter, monomial
    // divisible by the pattern's) by the replacement times the quotient.
    TParamPolynomial& substitute(const Term& pattern, const TParamPolynomial& replacement)
    {
        TParamPolynomial sum;
        for (const Term& t : monomials_) {
            if (t.parameter() == pattern.parameter() && t.monomial().isDivisibleBy(pattern.monomial())) {
                TParamPolynomial part(replacement);
                part *= t.monomial() / pattern.monomial();
                sum += part;
            } else {
                sum += t;
            }
        }
        *this = sum;
        return *this;
    }

    TParamPolynomial& substituteParam(const std::map<P_, V_>& values)
    {
        for (Term& t : monomials_) {
            t.substituteParam(values);
        }
        normalize();
        return *this;
    }

    TParamPolynomial& substituteSymbol(const std::map<S_, Polynomial>& values)
    {
        // Rebuilding would sum away a lone zero term with a parameter.
        if (values.empty()) {
            return *this;
        }
        TParamPolynomial sum;
        for (const Term& t : monomials_) {
            sum += t.evaluate(values);
        }
        *this = sum;
        return *this;
    }

    TParamPolynomial& substituteSymbol(const std::map<S_, V_>& values)
    {
        for (Term& t : monomials_) {
            t.substituteSymbol(values);
        }
        normalize();
        return *this;
    }

    TParamPolynomial derivative(const S_& symbol) const
    {
        std::vector<Term> derivatives;
        derivatives.reserve(monomials_.size());
        for (const Term& t : monomials_) {
            derivatives.push_back(t.derivative(symbol));
        }
        return TParamPolynomial(derivatives);
    }

    void normalize()
    {
        static const Order<Term> order(DEG_REVLEX);
        polynomial_details::normalize_sum<V_>(monomials_, order);
    }

private:
    std::vector<Term> monomials_;
};

template<class S_, class P_, class V_>
TParamPolynomial<S_, P_, V_> TParamMonomial<S_, P_, V_>::evaluate(const std::map<S_, Polynomial>& values) const
{
    return TParamPolynomial<S_, P_, V_>(monomial_.evaluate(values), parameter_);
}

template<class S_, class P_, class V_>
TParamPolynomial<S_, P_, V_> operator+(const TParamPolynomial<S_, P_, V_>& p, const TParamPolynomial<S_, P_, V_>& q)
{
    TParamPolynomial<S_, P_, V_> result(p);
    result += q;
    return result;
}

template<class S_, class P_, class V_>
TParamPolynomial<S_, P_, V_> operator-(const TParamPolynomial<S_, P_, V_>& p, const TParamPolynomial<S_, P_, V_>& q)
{
    TParamPolynomial<S_, P_, V_> result(p);
    result -= q;
    return result;
}

template<class S_, class P_, class V_>
TParamPolynomial<S_, P_, V_> operator*(const TParamPolynomial<S_, P_, V_>& p, const TMonomial<S_, V_>& m)
{
    TParamPolynomial<S_, P_, V_> result(p);
    result *= m;
    return result;
}

template<class S_, class P_, class V_>
TParamPolynomial<S_, P_, V_> operator*(const TParamPolynomial<S_, P_, V_>& p, const TPolynomial<S_, V_>& q)
{
    TParamPolynomial<S_, P_, V_> result(p);
    result *= q;
    return result;
}

template<class S_, class V_>
TParamPolynomial<S_, Parameter, V_> operator*(const TPolynomial<S_, V_>& q, const Parameter& p)
{
    return TParamPolynomial<S_, Parameter, V_>(q.monomials(), p);
}

template<class S_, class P_, class V_>
std::ostream& operator<<(std::ostream& stream, const TParamPolynomial<S_, P_, V_>& polynomial)
{
    for (const auto& t : polynomial) {
        stream << t;
    }
    return stream;
}

// Smaller degree first, then the first pair of terms that differ decides.
template<class S_, class P_, class V_>
class Order<TParamPolynomial<S_, P_, V_>> {
public:
    explicit Order(MonomialOrder mode) : termOrder_(mode) {}

    bool operator()(const TParamPolynomial<S_, P_, V_>& p, const TParamPolynomial<S_, P_, V_>& q) const
    {
        const unsigned dp = p.degree();
        const unsigned dq = q.degree();
        if (dp != dq) {
            return dp < dq;
        }
        auto a = p.begin();
        auto b = q.begin();
        for (; a != p.end() && b != q.end(); ++a, ++b) {
            if (termOrder_(*a, *b)) {
                return true;
            }
            if (!(*a == *b)) {
                return false;
            }
        }
        return a == p.end() && b != q.end();
    }

private:
    Order<TParamMonomial<S_, P_, V_>> termOrder_;
};

extern template class TParamMonomial<Symbol, Parameter, Decimal>;
extern template class TParamPolynomial<Symbol, Parameter, Decimal>;
extern template std::ostream& operator<<(std::ostream&, const TParamMonomial<Symbol, Parameter, Decimal>&);
extern template std::ostream& operator<<(std::ostream&, const TParamPolynomial<Symbol, Parameter, Decimal>&);

template<>
const TParamPolynomial<Symbol, Parameter, Decimal>& getZero<TParamPolynomial<Symbol, Parameter, Decimal>>();

template<>
bool is_zero<TParamPolynomial<Symbol, Parameter, Decimal>>(const TParamPolynomial<Symbol, Parameter, Decimal>& value);

} // namespace math

#endif
