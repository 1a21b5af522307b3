/*
 * Represents a number times a parameter and supplies what TLinExpr needs to add and print such
 * terms. Constructors and operator+= finish with normalize(), which drops the parameter of a zero
 * value. Order groups terms by parameter, so that TLinExpr finds the ones isSummable() accepts
 * next to each other and adds their values. The specialisations at the end connect Decimal and
 * double terms to getZero and is_zero.
 */
#ifndef KORVANTH_MATH_LIN_TERM_H
#define KORVANTH_MATH_LIN_TERM_H

#include <ostream>
#include <sstream>
#include <string>

#include "math/decimal.h"
#include "math/helpers.h"
#include "math/lin_expr.h"
#include "math/math_exception.h"
#include "math/order.h"
#include "math/parameter.h"
#include "utils/shared_data.h"
#include "writer/latex.h"

namespace math {

// value * parameter; the default parameter marks the constant term, and
// every zero term is the constant zero.
template<class P, class C>
class TLinTerm {
public:
    struct Data {
        Data(const P& parameter, const C& value) : parameter(parameter), value(value) {}

        P parameter;
        C value;
    };

    TLinTerm() : data_(getDefaultParam(), getZero<C>()) { normalize(); }
    explicit TLinTerm(const C& value) : data_(getDefaultParam(), value) { normalize(); }
    // A zero value loses its parameter here: x with the value 0 becomes the constant 0.
    TLinTerm(const P& parameter, const C& value) : data_(parameter, value) { normalize(); }
    // Moves copy on purpose: a moved-from handle must stay usable.
    TLinTerm(const TLinTerm& other) = default;
    TLinTerm& operator=(const TLinTerm& other) = default;
    ~TLinTerm() = default;

    const C& value() const { return data_->value; }
    const P& parameter() const { return data_->parameter; }

    // The default-constructed parameter stands for "no parameter". Compare with it to recognise a
    // constant term.
    static P getDefaultParam()
    {
        static const P parameter;
        return parameter;
    }

    bool isZero() const { return is_zero<C>(data_->value); }

    // Calls write() only when the parameter really has to change, so a term already in normal form
    // is just read.
    void normalize()
    {
        if (isZero() && data_->parameter != getDefaultParam()) {
            data_.write()->parameter = getDefaultParam();
        }
    }

    // Terms with equal parameters add up, as 2*x and 3*x do, while 2*x and 3*y stay apart. A zero
    // term goes with everything, since adding it changes nothing.
    bool isSummable(const TLinTerm& other) const
    {
        if (isZero() || other.isZero()) {
            return true;
        }
        return parameter() == other.parameter() && is_summable<C>(value(), other.value());
    }

    TLinTerm& operator+=(const TLinTerm& other)
    {
        // The test precedes the first write, so this term is unchanged when the exception is
        // thrown.
        if (!isSummable(other)) {
            std::ostringstream message;
            message << "Cannot sum up ";
            stream_impl(message, *this, false);
            message << " and ";
            stream_impl(message, other, false);
            throw LinearExpressionException(message.str());
        }
        // Keeps the addend apart in case other is this very term: 3*x added to itself has to read
        // 3 and give 6*x.
        const TLinTerm added(other);
        // A zero term carries the default parameter and must take over the one of the addend, or 0
        // + 2*x would end up as the constant 2.
        if (isZero()) {
            data_.write()->parameter = added.parameter();
        }
        data_.write()->value += added.value();
        // Values may cancel: 2*x plus -2*x leaves 0, whose parameter is then reset to the default.
        normalize();
        return *this;
    }

    // The sign is written unless the term is first and not negative; a
    // coefficient of magnitude one is left out before a parameter.
    template<class Out>
    static Out& stream_impl(Out& out, const TLinTerm& term, bool first)
    {
        // The sign and the magnitude are written separately. As a later term, 2*x gives "+2*x",
        // -1*x gives "-x" and the constant 0 gives "+0"; as the first term, 2*x has no sign.
        const C& value = term.value();
        if (!first && value >= getZero<C>()) {
            out << '+';
        } else if (value < getZero<C>()) {
            out << '-';
        }
        const C magnitude = abs<C>(value);
        if (term.parameter() != getDefaultParam()) {
            if (magnitude != getOne<C>()) {
                out << magnitude << '*';
            }
            // Reached with or without a coefficient in front. A constant of magnitude one takes
            // the other branch and is printed in full, since the term would otherwise show no
            // number.
            out << term.parameter();
        } else {
            out << magnitude;
        }
        return out;
    }

private:
    utils::SharedData<Data> data_;
};

template<class P, class C>
std::ostream& operator<<(std::ostream& os, const TLinTerm<P, C>& term)
{
    return TLinTerm<P, C>::stream_impl(os, term, false);
}

// Parameters first (by name), then values.
template<class P, class C>
class Order<TLinTerm<P, C> > {
public:
    // Comparing parameters first places summable terms side by side. The value only settles the
    // order among terms with the same parameter.
    bool operator()(const TLinTerm<P, C>& a, const TLinTerm<P, C>& b) const
    {
        if (a.parameter() != b.parameter()) {
            return Order<P>()(a.parameter(), b.parameter());
        }
        return a.value() < b.value();
    }
};

template<>
inline const TLinTerm<Parameter, Decimal>& getZero<TLinTerm<Parameter, Decimal> >()
{
    static const TLinTerm<Parameter, Decimal> zero(0);
    return zero;
}

// Forwards to the term, so that TLinExpr can drop zero terms from its list.
template<>
inline bool is_zero<TLinTerm<Parameter, Decimal> >(const TLinTerm<Parameter, Decimal>& term)
{
    return term.isZero();
}

template<>
inline const TLinTerm<Parameter, double>& getZero<TLinTerm<Parameter, double> >()
{
    static const TLinTerm<Parameter, double> zero(0);
    return zero;
}

template<>
inline bool is_zero<TLinTerm<Parameter, double> >(const TLinTerm<Parameter, double>& term)
{
    return term.isZero();
}

// The sums with floating-point weights have a LaTeX form: the objective line
// of printed LMI problems.
template<class P>
writer::LaTeX& operator<<(writer::LaTeX& out, const TLinExpr<P, double, TLinTerm<P, double> >& expression)
{
    return writeTerms(out, expression);
}

} // namespace math

#endif
