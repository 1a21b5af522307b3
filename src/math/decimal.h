#ifndef KORVANTH_MATH_DECIMAL_H
#define KORVANTH_MATH_DECIMAL_H

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <type_traits>

#include <gmpxx.h>

#include "math/helpers.h"
#include "math/math_exception.h"
#include "math/order.h"

namespace math {

class Decimal;

// Powers whose exponent exceeds this bound raise OverflowException (except
// for the bases 0, 1 and -1, whose powers stay small): already 2^65537 has
// about 20000 digits, and nested powers of larger exponents would exhaust
// memory. Independently of the exponent, a power whose numerator or
// denominator would need more than max_power_bits bits is refused the same
// way, so that repeated powers cannot grow without bound either.
constexpr std::uint64_t max_power_exponent = 65536;
constexpr std::uint64_t max_power_bits = std::uint64_t(1) << 27;

namespace number_details {

// The polymorphic implementation beneath Decimal and Integer.
class NumberImplBase {
public:
    NumberImplBase() : kind(1) {}
    virtual ~NumberImplBase();

    virtual bool isExact() const = 0;
    virtual bool isNaN() const = 0;
    virtual std::shared_ptr<NumberImplBase> clone() const = 0;
    virtual NumberImplBase& negate() = 0;
    virtual NumberImplBase& add(const NumberImplBase& other) = 0;
    virtual NumberImplBase& sub(const NumberImplBase& other) = 0;
    virtual NumberImplBase& mul(const NumberImplBase& other) = 0;
    virtual NumberImplBase& div(const NumberImplBase& other) = 0;
    virtual NumberImplBase& integer_power(long e) = 0;
    virtual NumberImplBase& integer_power(const NumberImplBase& e) = 0;
    virtual NumberImplBase& integer_division(const NumberImplBase& other) = 0;
    virtual NumberImplBase& decimal_power(const NumberImplBase& e) = 0;
    virtual int cmp(const NumberImplBase& other) const = 0;
    virtual bool close(const NumberImplBase& other) const = 0;
    virtual std::ostream& write(std::ostream& os) const = 0;
    virtual std::istream& read(std::istream& is) = 0;
    virtual double toDouble() const = 0;
    virtual std::int64_t toInt64() const = 0;
    virtual Decimal toDecimal() const = 0;
    virtual mpq_class toGMPRational() const = 0;
    virtual mpz_class toGMPInteger() const = 0;

    int kind;
};

// The value-holding implementation; this system has it for mpq_class (under
// Decimal) and mpz_class (under Integer).
template<class T>
class NumberImpl;

#define KORVANTH_NUMBER_IMPL_MEMBERS                                                   \
    bool isExact() const override;                                                     \
    bool isNaN() const override;                                                       \
    std::shared_ptr<NumberImplBase> clone() const override;                            \
    NumberImplBase& negate() override;                                                 \
    NumberImplBase& add(const NumberImplBase& other) override;                         \
    NumberImplBase& sub(const NumberImplBase& other) override;                         \
    NumberImplBase& mul(const NumberImplBase& other) override;                         \
    NumberImplBase& div(const NumberImplBase& other) override;                         \
    NumberImplBase& integer_power(long e) override;                                    \
    NumberImplBase& integer_power(const NumberImplBase& e) override;                   \
    NumberImplBase& integer_division(const NumberImplBase& other) override;            \
    NumberImplBase& decimal_power(const NumberImplBase& e) override;                   \
    int cmp(const NumberImplBase& other) const override;                               \
    bool close(const NumberImplBase& other) const override;                            \
    std::ostream& write(std::ostream& os) const override;                              \
    std::istream& read(std::istream& is) override;                                     \
    double toDouble() const override;                                                  \
    std::int64_t toInt64() const override;                                             \
    Decimal toDecimal() const override;                                                \
    mpq_class toGMPRational() const override;                                          \
    mpz_class toGMPInteger() const override;

template<>
class NumberImpl<mpq_class> : public NumberImplBase {
public:
    explicit NumberImpl(const mpq_class& value) : value_(value) {}
    KORVANTH_NUMBER_IMPL_MEMBERS
    const mpq_class& value() const { return value_; }

private:
    mpq_class value_;
};

template<>
class NumberImpl<mpz_class> : public NumberImplBase {
public:
    explicit NumberImpl(const mpz_class& value) : value_(value) {}
    KORVANTH_NUMBER_IMPL_MEMBERS
    const mpz_class& value() const { return value_; }

private:
    mpz_class value_;
};

#undef KORVANTH_NUMBER_IMPL_MEMBERS

// A changing operation of an implementation, taking the other operand.
typedef NumberImplBase& (NumberImplBase::*Operation)(const NumberImplBase&);

// Gives the handle's implementation to this handle alone: a value that
// another handle shares is cloned first, so that the other handles keep it.
void make_own(std::shared_ptr<NumberImplBase>& impl);

// The in-place dispatch of Decimal and Integer: `impl op= operand`, on a
// value of the handle's own. The operand may be the handle itself.
void apply(std::shared_ptr<NumberImplBase>& impl, const std::shared_ptr<NumberImplBase>& operand, Operation op);

// The exact rational value of a double; a NaN or an infinity raises
// MathException naming the value.
mpq_class exact_rational(double value);

// Closeness: doubles by the configured margin, exact numbers by equality.
bool close(double a, double b);
bool close(long a, long b);
bool close(const mpq_class& a, const mpq_class& b);
bool close(const mpz_class& a, const mpz_class& b);

long integer_power(long base, long e);
mpz_class integer_power(const mpz_class& base, long e);
mpq_class integer_power(const mpq_class& base, long e);
mpz_class integer_power(const mpz_class& base, const mpz_class& e);
mpq_class integer_power(const mpq_class& base, const mpq_class& e);

long integer_division(long a, long b);
mpq_class integer_division(const mpz_class& a, const mpz_class& b);
mpq_class integer_division(const mpq_class& a, const mpq_class& b);

double decimal_power(double base, double e);
mpq_class decimal_power(const mpq_class& base, const mpq_class& e);

// Helpers of the converting constructors of Decimal and Integer.
template<class T>
mpq_class to_rational(const T& value)
{
    // A long double would lose digits on its way through a double.
    static_assert(!std::is_same_v<T, long double>, "long double does not convert exactly");
    if constexpr (std::is_floating_point_v<T>) {
        return exact_rational(static_cast<double>(value));
    } else if constexpr (std::is_signed_v<T>) {
        return mpq_class(static_cast<long>(value));
    } else {
        return mpq_class(static_cast<unsigned long>(value));
    }
}

template<class T>
mpz_class to_integer(const T& value)
{
    if constexpr (std::is_signed_v<T>) {
        return mpz_class(static_cast<long>(value));
    } else {
        return mpz_class(static_cast<unsigned long>(value));
    }
}

} // namespace number_details

// An exact rational number of arbitrary size. Copies share the
// implementation object; changing operations work on a private clone.
class Decimal {
public:
    typedef number_details::NumberImplBase ImplBase;

    Decimal();
    Decimal(int value);
    template<class T, class = std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, int>>>
    Decimal(const T& value)
        : impl_(std::make_shared<number_details::NumberImpl<mpq_class> >(number_details::to_rational(value)))
    {
    }
    Decimal(const mpq_class& value);
    Decimal(const mpz_class& value);
    Decimal(const std::shared_ptr<ImplBase>& impl);
    // Copying only shares the value and never throws, so that containers
    // relocate elements holding decimals by moving them, not copying them.
    Decimal(const Decimal& other) noexcept;
    Decimal& operator=(const Decimal& other) noexcept;
    ~Decimal();

    Decimal& operator+=(const Decimal& other);
    Decimal& operator-=(const Decimal& other);
    Decimal& operator*=(const Decimal& other);
    Decimal& operator/=(const Decimal& other);
    Decimal& raiseToPower(std::int64_t e);
    Decimal& raiseToPower(const Decimal& e);
    Decimal operator-() const;

    // Copies share one value, and comparing a value with a copy of itself
    // (the zeros filling a dense matrix against zero) needs no arithmetic.
    int cmp(const Decimal& other) const { return impl_ == other.impl_ ? 0 : compare(other); }
    bool operator==(const Decimal& other) const { return cmp(other) == 0; }
    bool operator!=(const Decimal& other) const { return cmp(other) != 0; }
    bool operator<(const Decimal& other) const { return cmp(other) < 0; }
    bool operator<=(const Decimal& other) const { return cmp(other) < 1; }
    bool operator>(const Decimal& other) const { return cmp(other) > 0; }
    bool operator>=(const Decimal& other) const { return cmp(other) >= 0; }

    bool isExact() const;
    bool isNaN() const;
    bool isSummable(const Decimal& other) const;
    double toDouble() const;
    mpq_class toGMPRational() const;
    std::ostream& write(std::ostream& os) const;

private:
    int compare(const Decimal& other) const;
    Decimal& app(const Decimal& other, number_details::Operation op);

    std::shared_ptr<ImplBase> impl_;
};

Decimal operator+(const Decimal& a, const Decimal& b);
Decimal operator-(const Decimal& a, const Decimal& b);
Decimal operator*(const Decimal& a, const Decimal& b);
Decimal operator/(const Decimal& a, const Decimal& b);

Decimal operator+(const Decimal& a, double b);
Decimal operator+(double a, const Decimal& b);
Decimal operator*(const Decimal& a, double b);
Decimal operator*(double a, const Decimal& b);
Decimal operator/(double a, const Decimal& b);

bool operator==(const Decimal& a, double b);
bool operator!=(const Decimal& a, double b);
bool operator<(const Decimal& a, double b);
bool operator<=(const Decimal& a, double b);
bool operator>=(const Decimal& a, double b);

std::ostream& operator<<(std::ostream& os, const Decimal& d);

Decimal power(const Decimal& base, unsigned n);

template<class T>
T abs(const T& value);
template<>
Decimal abs<Decimal>(const Decimal& value);
template<>
double abs<double>(const double& value);

template<class T>
bool isNaN(const T& value);
template<>
bool isNaN<Decimal>(const Decimal& value);
template<>
bool isNaN<mpq_class>(const mpq_class& value);
template<>
bool isNaN<mpz_class>(const mpz_class& value);

template<class T>
bool nearZero(const T& value);
template<>
bool nearZero<double>(const double& value);
template<>
bool nearZero<Decimal>(const Decimal& value);

template<class T>
bool definitelyLessThan(const T& a, const T& b);
template<>
bool definitelyLessThan<Decimal>(const Decimal& a, const Decimal& b);

template<>
class Order<Decimal> {
public:
    bool operator()(const Decimal& a, const Decimal& b) const { return a < b; }
};

} // namespace math

#endif
