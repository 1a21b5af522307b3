/*
 * Declares an exact integer that behaves as a value while its copies share one number object.
 * Built-in integers convert to it implicitly, and named methods cover power and integer division,
 * both of which change the left operand.
 */
#ifndef KORVANTH_MATH_INTEGER_H
#define KORVANTH_MATH_INTEGER_H

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <type_traits>

#include <gmpxx.h>

#include "math/decimal.h"

namespace math {

// An exact integer of arbitrary size, with the sharing rules of Decimal.
class Integer {
public:
    typedef number_details::NumberImplBase ImplBase;

    // Accepts every built-in integral type, bool and char included, but no floating-point value,
    // so a fraction cannot be cut off silently. Being implicit, it lets i + 1 compile.
    template<class T, class = std::enable_if_t<std::is_integral_v<T> > >
    Integer(const T& value)
        : impl_(std::make_shared<number_details::NumberImpl<mpz_class> >(number_details::to_integer(value)))
    {
    }
    Integer(const std::shared_ptr<ImplBase>& impl);
    // Declaring the copy operations suppresses the implicit moves, so moving from an Integer
    // copies the pointer and leaves the source usable.
    Integer(const Integer& other);
    Integer& operator=(const Integer& other);
    ~Integer();

    Integer& operator+=(const Integer& other);
    Integer& operator-=(const Integer& other);
    Integer& operator*=(const Integer& other);
    Integer& raiseToPower(const Integer& e);
    Integer& integerDivideBy(const Integer& d);
    Integer operator-() const;

    std::int64_t toInt64() const;
    Decimal toDecimal() const;
    std::ostream& write(std::ostream& os) const;

private:
    Integer& app(const Integer& other, number_details::Operation op);

    std::shared_ptr<ImplBase> impl_;
};

Integer operator+(const Integer& a, const Integer& b);
Integer operator-(const Integer& a, const Integer& b);
Integer operator*(const Integer& a, const Integer& b);
Integer integer_division(const Integer& a, const Integer& b);
std::ostream& operator<<(std::ostream& os, const Integer& i);

} // namespace math

#endif
