/*
 * Pairs a monomial with one parameter and forwards the arithmetic to the monomial, while keeping
 * the parameter in step with the result. A term without a parameter carries a shared default
 * parameter, and the compound operators return to it when the coefficient becomes zero. Printing
 * and ordering of terms build on the same pair. The polynomial header is included at the end
 * because it needs this class complete, while this class only names the polynomial type; the
 * include guards make either header usable as the first include.
 */
#ifndef KORVANTH_MATH_PARAM_MONOMIAL_H
#define KORVANTH_MATH_PARAM_MONOMIAL_H

#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "math/decimal.h"
#include "math/helpers.h"
#include "math/math_exception.h"
#include "math/monomial.h"
#include "math/order.h"
#include "math/parameter.h"
#include "math/polynomial.h"
#include "math/symbol.h"

namespace math {

template<class S_, class P_, class V_>
class TParamPolynomial;

// One term p*c*x^a*y^b... of a parametric polynomial: a monomial times an
// undetermined parameter, or times nothing when the parameter is the default
// one.
template<class S_, class P_, class V_>
class TParamMonomial {
public:
    using Monomial = TMonomial<S_, V_>;
    using BaseTerm = TBaseTerm<S_, V_>;
    using Polynomial = TPolynomial<S_, V_>;
    using ParamPolynomial = TParamPolynomial<S_, P_, V_>;

    // Built on first use, so it does not depend on the initialisation order of other static
    // objects. Each instantiation of the template has its own instance, and hasDefaultParameter()
    // compares by value, not by address.
    static const P_& getDefaultParameter()
    {
        static const P_ parameter;
        return parameter;
    }

    TParamMonomial() : monomial_(), parameter_(getDefaultParameter()) {}

    // Not explicit, so a plain coefficient converts to a term without a parameter. A zero
    // coefficient given with a parameter keeps that parameter, as normalize() is not called here.
    TParamMonomial(const V_& coefficient, const P_& parameter = getDefaultParameter())
        : monomial_(coefficient), parameter_(parameter)
    {
    }

    TParamMonomial(Monomial monomial, const P_& parameter)
        : monomial_(std::move(monomial)), parameter_(parameter)
    {
    }

    TParamMonomial(const S_& symbol, unsigned exponent, const V_& coefficient, const P_& parameter)
        : monomial_(symbol, exponent, coefficient), parameter_(parameter)
    {
    }

    const Monomial& monomial() const { return monomial_; }
    const P_& parameter() const { return parameter_; }

    V_ coefficient() const { return monomial_.coefficient(); }
    const std::vector<BaseTerm>& terms() const { return monomial_.terms(); }
    unsigned degree() const { return monomial_.degree(); }
    std::set<S_>& symbols(std::set<S_>& out) const { return monomial_.symbols(out); }
    void maxExponents(std::map<S_, unsigned>& exponents) const { monomial_.maxExponents(exponents); }
    bool noSymbol() const { return monomial_.noSymbol(); }

    bool hasDefaultParameter() const { return parameter_ == getDefaultParameter(); }

    // A zero coefficient is not enough: 0*p still carries p and does not count as zero until
    // normalize() has run.
    bool isZero() const { return hasDefaultParameter() && monomial_.isZero(); }
    bool isConstant() const { return hasDefaultParameter() && monomial_.isConstant(); }

    bool isSummable(const TParamMonomial& other) const
    {
        return parameter_ == other.parameter_ && monomial_.isSummable(other.monomial_);
    }

    // Gives zero terms one common parameter. For example, 3*p*x plus -3*p*x leaves coefficient 0,
    // and dropping p makes isZero() true.
    void normalize()
    {
        if (monomial_.isZero()) {
            parameter_ = getDefaultParameter();
        }
    }

    TParamMonomial& operator+=(const TParamMonomial& other)
    {
        // Checked before anything changes, so the term is intact when this throws. Only the
        // parameters are compared here; the power products are left to the monomial's own
        // addition.
        if (!(parameter_ == other.parameter_)) {
            std::ostringstream message;
            message << "Can not sum up " << *this << " and " << other;
            throw PolynomialException(message.str());
        }
        monomial_ += other.monomial_;
        normalize();
        return *this;
    }

    TParamMonomial& operator*=(const Monomial& monomial)
    {
        monomial_ *= monomial;
        normalize();
        return *this;
    }

    TParamMonomial& operator*=(const V_& factor)
    {
        monomial_ *= factor;
        normalize();
        return *this;
    }

    TParamMonomial& operator/=(const Monomial& monomial)
    {
        monomial_ /= monomial;
        normalize();
        return *this;
    }

    TParamMonomial& operator/=(const V_& divisor)
    {
        monomial_ /= divisor;
        normalize();
        return *this;
    }

    // Changes this term itself. Writing -t on a non-const term selects this overload, so the
    // operand is altered even if the result is ignored; a const term gets the copying overload
    // below.
    TParamMonomial& operator-()
    {
        -monomial_;
        return *this;
    }

    TParamMonomial operator-() const
    {
        TParamMonomial copy(*this);
        -copy;
        return copy;
    }

    void substituteParam(const std::map<P_, V_>& values)
    {
        // A parameter without a value leaves the term as it is. Otherwise the value moves into the
        // coefficient: 3*p*x with p = 2 becomes 6*x with the default parameter.
        const auto found = values.find(parameter_);
        if (found == values.end()) {
            return;
        }
        monomial_ *= found->second;
        parameter_ = getDefaultParameter();
    }

    // Does not call normalize(), so the parameter stays even if the coefficient becomes zero.
    void substituteSymbol(const std::map<S_, V_>& values) { monomial_.substituteSymbol(values); }

    ParamPolynomial evaluate(const std::map<S_, Polynomial>& values) const;

    TParamMonomial derivative(const S_& symbol) const
    {
        return TParamMonomial(monomial_.derivative(symbol), parameter_);
    }

    bool operator==(const TParamMonomial& other) const
    {
        return parameter_ == other.parameter_ && monomial_ == other.monomial_;
    }

    bool operator!=(const TParamMonomial& other) const { return !(*this == other); }

private:
    Monomial monomial_;
    P_ parameter_;
};

template<class S_, class P_, class V_>
TParamMonomial<S_, P_, V_> operator/(const TParamMonomial<S_, P_, V_>& term, const V_& divisor)
{
    return TParamMonomial<S_, P_, V_>(term.monomial() / divisor, term.parameter());
}

// Writes sign, parameter, magnitude and powers, joined by "*". A magnitude of one is left out
// unless nothing else was written, so coefficient -1 alone still prints its magnitude, while -2
// with a parameter shown as p prints as -p*2.
template<class S_, class P_, class V_>
std::ostream& operator<<(std::ostream& stream, const TParamMonomial<S_, P_, V_>& term)
{
    const V_ coefficient = term.coefficient();
    const bool negative = coefficient < getZero<V_>();
    const V_ magnitude = negative ? -coefficient : coefficient;
    const bool one = magnitude == getOne<V_>();
    stream << (negative ? "-" : "+");
    bool written = false;
    if (!term.hasDefaultParameter()) {
        stream << term.parameter();
        written = true;
    }
    if (!one) {
        if (written) {
            stream << "*";
        }
        stream << magnitude;
        written = true;
    }
    for (const auto& power : term.terms()) {
        if (written) {
            stream << "*";
        }
        stream << power;
        written = true;
    }
    if (!written) {
        stream << magnitude;
    }
    return stream;
}

// Terms of different parameters sort by parameter name; terms of one
// parameter by the monomial order.
template<class S_, class P_, class V_>
class Order<TParamMonomial<S_, P_, V_>> {
public:
    explicit Order(MonomialOrder mode) : monomialOrder_(mode) {}

    bool operator()(const TParamMonomial<S_, P_, V_>& a, const TParamMonomial<S_, P_, V_>& b) const
    {
        // The monomial order is consulted only for equal parameters, so the degree never outweighs
        // the parameter.
        if (!(a.parameter() == b.parameter())) {
            return parameterOrder_(a.parameter(), b.parameter());
        }
        return monomialOrder_(a.monomial(), b.monomial());
    }

private:
    Order<TMonomial<S_, V_>> monomialOrder_;
    Order<P_> parameterOrder_;
};

} // namespace math

#include "math/param_polynomial.h"

#endif
