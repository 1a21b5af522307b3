/*
 * Holds a condition that compares expression + gap with zero, over polynomials with or without
 * parameters, and gives it equality, printing and, for plain polynomials, a sort order. Reads go
 * straight to the shared record, while setters and substitutions first ask for a writable one, so
 * a change shows in that relation alone. An equation must have a zero gap, which the
 * three-argument constructor and the gap setter enforce by throwing.
 */
#ifndef KORVANTH_MATH_RELATION_H
#define KORVANTH_MATH_RELATION_H

#include <ostream>
#include <set>
#include <utility>

#include "math/decimal.h"
#include "math/helpers.h"
#include "math/math_exception.h"
#include "math/order.h"
#include "math/param_polynomial.h"
#include "math/parameter.h"
#include "math/polynomial.h"
#include "math/relation_type.h"
#include "math/symbol.h"
#include "utils/shared_data.h"

namespace math {

// expression + gap compared with zero. The gap is kept apart from the
// expression so that a margin can be inspected, printed and substituted on
// its own. Copies share one record until one of them changes.
template<class T>
class Relation {
public:
    struct Data {
        Data(RelationType type_, const T& expression_, const T& gap_)
            : type(type_), expression(expression_), gap(gap_)
        {
        }

        RelationType type;
        T expression;
        T gap;
    };

    // The zero that fills an absent expression or gap and that checkGap compares with. As a
    // function-local static it is built on first use, so relations made during static
    // initialization can rely on it.
    static const T& dummyExpression()
    {
        static const T zero;
        return zero;
    }

    Relation(const T& expression, RelationType type) : data_(Data(type, expression, dummyExpression())) {}

    Relation(const T& expression, const T& gap, RelationType type) : data_(Data(type, expression, gap))
    {
        checkGap(type, gap);
    }

    explicit Relation(RelationType type) : data_(Data(type, dummyExpression(), dummyExpression())) {}

    // Moves copy on purpose: a moved-from relation keeps the record and
    // stays usable.
    Relation(const Relation&) = default;
    Relation& operator=(const Relation&) = default;

    RelationType type() const { return data_->type; }
    const T& expression() const { return data_->expression; }
    const T& gap() const { return data_->gap; }

    void expression(const T& expression)
    {
        data_.write()->expression = expression;
    }

    void gap(const T& gap)
    {
        // The check comes before write(), so a refused gap leaves the relation as it was.
        checkGap(data_->type, gap);
        data_.write()->gap = gap;
    }

    template<class M, class P>
    void substitute(const M& monomial, const P& polynomial)
    {
        // One writable record serves both updates. Expression and gap must change together, or the
        // margin would still speak of the replaced monomial.
        Data& d = *data_.write();
        d.expression.substitute(monomial, polynomial);
        d.gap.substitute(monomial, polynomial);
    }

    template<class Map>
    void substituteParam(const Map& values)
    {
        Data& d = *data_.write();
        d.expression.substituteParam(values);
        d.gap.substituteParam(values);
    }

    template<class P>
    std::set<P>& parameters(std::set<P>& out) const
    {
        data_->expression.parameters(out);
        data_->gap.parameters(out);
        return out;
    }

    template<class S>
    std::set<S>& symbols(std::set<S>& out) const
    {
        data_->expression.symbols(out);
        data_->gap.symbols(out);
        return out;
    }

    // An equation equals the equation of the negated expression; inequalities
    // do not.
    bool operator==(const Relation& other) const
    {
        if (data_ == other.data_) {
            return true;
        }
        if (data_->type != other.data_->type || !(data_->gap == other.data_->gap)) {
            return false;
        }
        if (data_->expression == other.data_->expression) {
            return true;
        }
        // Negating both sides keeps an equation's solutions: x - 1 == 0 equals 1 - x == 0. For GE
        // the same step would turn x >= 1 into x <= 1, so only EQ takes this path.
        return data_->type == RelationType::EQ && data_->expression == -other.expression();
    }

    bool operator!=(const Relation& other) const { return !(*this == other); }

private:
    static void checkGap(RelationType type, const T& gap)
    {
        if (type == RelationType::EQ && !(gap == dummyExpression())) {
            throw MathException("error: an equality cannot have a gap");
        }
    }

    utils::SharedData<Data> data_;
};

// A zero gap is left out. An expression printed as x with a gap printed as 2 and type GE gives "x
// (+ 2) >= 0".
template<class T>
std::ostream& operator<<(std::ostream& stream, const Relation<T>& relation)
{
    stream << relation.expression();
    if (!is_zero<T>(relation.gap())) {
        stream << " (+ " << relation.gap() << ")";
    }
    return stream << " " << relation.type() << " 0";
}

// Including files use the instances compiled in relation.cpp. Member templates such as substitute
// and parameters are not covered by this and are still instantiated where they are called.
extern template class Relation<TPolynomial<Symbol, Decimal>>;
extern template class Relation<TParamPolynomial<Symbol, Parameter, Decimal>>;

// Relations over plain polynomials: by type, then expression, then gap.
template<>
class Order<Relation<TPolynomial<Symbol, Decimal>>> {
public:
    using Polynomial = TPolynomial<Symbol, Decimal>;

    bool operator()(const Relation<Polynomial>& a, const Relation<Polynomial>& b) const
    {
        static const Order<Polynomial> order(DEG_REVLEX);
        if (a.type() != b.type()) {
            return static_cast<int>(a.type()) < static_cast<int>(b.type());
        }
        // Asking in both directions tells a tie from "greater": only when neither expression comes
        // before the other does the gap decide.
        if (order(a.expression(), b.expression())) {
            return true;
        }
        if (order(b.expression(), a.expression())) {
            return false;
        }
        return order(a.gap(), b.gap());
    }
};

} // namespace math

#endif
