/*
 * Implements integer arithmetic by forwarding to a polymorphic number object held through a shared
 * pointer. The compound operations pass through one helper, which hands that pointer and a member
 * function of the implementation to the routine shared with Decimal. The binary operators copy
 * their left operand and run the compound form on the copy.
 */
#include "math/integer.h"

#include <cassert>
#include <ostream>

#include "utils/exception.h"

namespace math {

// Refusing null here lets the other methods dereference the pointer without a test of their own.
Integer::Integer(const std::shared_ptr<ImplBase>& impl) : impl_(impl)
{
    if (!impl_) {
        throw utils::NullPointerException("Integer needs a number implementation");
    }
}

Integer::Integer(const Integer& other) = default;

Integer& Integer::operator=(const Integer& other)
{
    if (this != &other) {
        impl_ = other.impl_;
    }
    return *this;
}

Integer::~Integer() = default;

Integer& Integer::app(const Integer& other, number_details::Operation op)
{
    // The pointer is passed itself, not the number behind it. After a plain copy both objects hold
    // the same number, so a + b relies on this call leaving a's value alone.
    number_details::apply(impl_, other.impl_, op);
    return *this;
}

Integer& Integer::operator+=(const Integer& other)
{
    return app(other, &ImplBase::add);
}

Integer& Integer::operator-=(const Integer& other)
{
    return app(other, &ImplBase::sub);
}

Integer& Integer::operator*=(const Integer& other)
{
    return app(other, &ImplBase::mul);
}

Integer& Integer::raiseToPower(const Integer& e)
{
    return app(e, &ImplBase::integer_power);
}

Integer& Integer::integerDivideBy(const Integer& d)
{
    return app(d, &ImplBase::integer_division);
}

// The clone is needed because negate works in place: on a shared number it would flip the sign of
// every copy.
Integer Integer::operator-() const
{
    assert(impl_);
    Integer result(impl_->clone());
    result.impl_->negate();
    return result;
}

std::int64_t Integer::toInt64() const
{
    return impl_->toInt64();
}

Decimal Integer::toDecimal() const
{
    return impl_->toDecimal();
}

std::ostream& Integer::write(std::ostream& os) const
{
    return impl_->write(os);
}

Integer operator+(const Integer& a, const Integer& b)
{
    Integer result(a);
    return result += b;
}

Integer operator-(const Integer& a, const Integer& b)
{
    Integer result(a);
    return result -= b;
}

Integer operator*(const Integer& a, const Integer& b)
{
    Integer result(a);
    return result *= b;
}

Integer integer_division(const Integer& a, const Integer& b)
{
    Integer result(a);
    return result.integerDivideBy(b);
}

std::ostream& operator<<(std::ostream& os, const Integer& i)
{
    return i.write(os);
}

} // namespace math
