/*
 * Implements exact arithmetic on GMP rationals and integers behind shared, copy-on-write handles.
 * A compound operator of Decimal goes through app to apply, which makes the handle's value its own
 * and then calls the operation on the implementation object; that operation fetches the other
 * operand's GMP value with value_of. The binary operators work on a copy and leave both operands
 * as they were. Powers and divisions share the free helpers in number_details, which check
 * exponents, sizes and zero divisors before GMP sees them. Rationals must stay in lowest terms,
 * because equality and the whole-number test on exponents rely on it.
 */
#include "math/decimal.h"

#include <cassert>
#include <climits>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>

#include "utils/exception.h"

namespace math {

namespace number_details {

NumberImplBase::~NumberImplBase() = default;

namespace {

// Reaches the GMP value inside the other operand. The cast is checked, so an integer operand given
// to a rational operation raises InternalError instead of being misread. The reference points into
// the operand and lives no longer than it does.
template<class T>
const T& value_of(const NumberImplBase& other)
{
    const NumberImpl<T>* impl = dynamic_cast<const NumberImpl<T>*>(&other);
    if (impl == nullptr) {
        throw utils::InternalError("mixed number implementations in one operation");
    }
    return impl->value();
}

// GMP's comparison promises only the sign of its result, not its size; this reduces it to -1, 0 or
// 1.
int sign_of(int c)
{
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Refuses powers whose result could not reasonably be held; the bases 0, 1
// and -1 are exempt because all their powers are tiny.
void check_power_size(const mpz_class& num, const mpz_class& den, std::uint64_t n)
{
    // The absolute comparison covers 0, 1 and -1 in one test. The denominator must be 1 as well,
    // since the powers of 1/2 do grow.
    if (den == 1 && mpz_cmpabs_ui(num.get_mpz_t(), 1) <= 0) {
        return;
    }
    // Testing the exponent first also keeps the product below from overflowing: n is at most 65536
    // from here on.
    if (n > max_power_exponent) {
        throw OverflowException();
    }
    const std::uint64_t bits = std::max(mpz_sizeinbase(num.get_mpz_t(), 2), mpz_sizeinbase(den.get_mpz_t(), 2));
    // A number of b bits raised to n needs at most b * n bits, so this bounds the result before
    // any memory is spent. With n = 65536 a base of 2048 bits gives exactly 2^27 and passes, while
    // one of 2049 bits is refused.
    if (bits * n > max_power_bits) {
        throw OverflowException();
    }
}

// Does no size check of its own, so callers run check_power_size first. An exponent of 0 gives 1,
// for the base 0 too.
mpz_class pow_ui(const mpz_class& base, std::uint64_t n)
{
    mpz_class result;
    mpz_pow_ui(result.get_mpz_t(), base.get_mpz_t(), static_cast<unsigned long>(n));
    return result;
}

// Raises numerator and denominator separately, so 2/3 to the power 3 becomes 8/27. The size check
// must come first, because the powers are computed in full.
mpq_class rational_power(const mpq_class& base, std::uint64_t n)
{
    check_power_size(base.get_num(), base.get_den(), n);
    mpq_class result(pow_ui(base.get_num(), n), pow_ui(base.get_den(), n));
    result.canonicalize();
    return result;
}

// Must run before an exponent is cast to an unsigned type, where -1 would turn into a huge
// positive number. The rational overload uses it too, so a negative exponent raises MathException
// there as well.
void check_exponent(long e)
{
    if (e < 0) {
        throw MathException("Result of exponentiation with negative exponent won't be a long");
    }
}

} // namespace

// Call this before changing an implementation in place; otherwise the change would show through
// every handle that shares it. If cloning throws, the handle still holds its old value.
void make_own(std::shared_ptr<NumberImplBase>& impl)
{
    assert(impl);
    // A value that no other handle shares can be changed where it is; the
    // clone only protects the handles that share it.
    if (impl.use_count() > 1) {
        impl = impl->clone();
    }
}

void apply(std::shared_ptr<NumberImplBase>& impl, const std::shared_ptr<NumberImplBase>& operand, Operation op)
{
    assert(impl && operand);
    if (impl->kind != operand->kind) {
        throw utils::InternalError("mixed number implementations in one operation");
    }
    // Keep the operand alive: for `a op= a` the clone replaces the very
    // implementation that `operand` names.
    const std::shared_ptr<NumberImplBase> keep = operand;
    // For `a op= a` the copy in keep raises the use count to at least two, so make_own is certain
    // to clone. The operation then reads the old object and writes to the new one, and never sees
    // its operand change halfway.
    make_own(impl);
    ((*impl).*op)(*keep);
}

// The result is the binary value of the double, not the decimal text it was written as: 0.5 gives
// 1/2, but 0.1 gives 3602879701896397/36028797018963968.
mpq_class exact_rational(double value)
{
    if (!std::isfinite(value)) {
        std::ostringstream text;
        text << value;
        throw MathException("Can not convert the non-finite double " + text.str() + " to an exact number");
    }
    // mpq_set_d is exact: the rational equals the double's binary value.
    return mpq_class(value);
}

bool close(long a, long b)
{
    return a == b;
}

// Equality compares numerators and denominators, so both values must be in lowest terms; 2/4 and
// 1/2 would otherwise count as different.
bool close(const mpq_class& a, const mpq_class& b)
{
    return a == b;
}

bool close(const mpz_class& a, const mpz_class& b)
{
    return a == b;
}

long integer_power(long base, long e)
{
    check_exponent(e);
    // Square and multiply: the plain repeated product would take e steps.
    unsigned long result = 1;
    // Unsigned arithmetic wraps where signed overflow would be undefined, and the last squaring
    // may overflow without being used. A negative base still works: -2 to the power 3 comes back
    // as -8.
    unsigned long factor = static_cast<unsigned long>(base);
    unsigned long rest = static_cast<unsigned long>(e);
    // For base 3 and e = 5, binary 101, result becomes 3, factor goes to 9 and then 81, and the
    // last set bit gives 3 * 81 = 243. With e = 0 the loop is skipped and the result is 1.
    while (rest != 0) {
        if ((rest & 1u) != 0) {
            result *= factor;
        }
        factor *= factor;
        rest >>= 1;
    }
    return static_cast<long>(result);
}

mpz_class integer_power(const mpz_class& base, long e)
{
    check_exponent(e);
    check_power_size(base, mpz_class(1), static_cast<std::uint64_t>(e));
    return pow_ui(base, static_cast<std::uint64_t>(e));
}

mpq_class integer_power(const mpq_class& base, long e)
{
    check_exponent(e);
    return rational_power(base, static_cast<std::uint64_t>(e));
}

mpz_class integer_power(const mpz_class&, const mpz_class&)
{
    throw utils::NotYetImplementedException("NotYetImplemented");
}

mpq_class integer_power(const mpq_class&, const mpq_class&)
{
    throw utils::NotYetImplementedException("NotYetImplemented");
}

long integer_division(long a, long b)
{
    if (b == 0) {
        throw DivisionByZero();
    }
    // This quotient does not fit in a long, and the remainder below would be undefined for the
    // same operands, so the test has to come before it.
    if (a == LONG_MIN && b == -1) {
        throw OverflowException();
    }
    // Only divisions that come out even are accepted: 12 by 4 gives 3, while 13 by 4 raises
    // MathException.
    if (a % b != 0) {
        throw MathException("Result of division has a non empty remainder");
    }
    return a / b;
}

// Unlike the version for long, this keeps a remainder as a fraction: 7 by 2 gives 7/2, and 6 by 4
// gives 3/2. Zero is refused before canonicalize, which would divide by it.
mpq_class integer_division(const mpz_class& a, const mpz_class& b)
{
    if (b == 0) {
        throw DivisionByZero();
    }
    mpq_class result(a, b);
    result.canonicalize();
    return result;
}

mpq_class integer_division(const mpq_class& a, const mpq_class& b)
{
    if (b == 0) {
        throw DivisionByZero();
    }
    return a / b;
}

double decimal_power(double base, double e)
{
    return std::pow(base, e);
}

// Handles whole, non-negative exponents only, and hands the work to rational_power. An exponent
// that fits 64 bits but exceeds max_power_exponent passes the tests here and raises
// OverflowException there, unless the base is 0, 1 or -1.
mpq_class decimal_power(const mpq_class& base, const mpq_class& e)
{
    if (e.get_den() != 1) {
        throw utils::NotYetImplementedException("decimal power does not yet handle non-integer exponents");
    }
    const mpz_class& n = e.get_num();
    if (n < 0 || mpz_sizeinbase(n.get_mpz_t(), 2) > 64) {
        throw utils::NotYetImplementedException("decimal power does not yet handle large exponents");
    }
    // The starting value matters: mpz_export writes no word at all for the number 0, so an
    // exponent of 0 relies on this initializer.
    std::uint64_t exponent = 0;
    // Exports least significant word first, in native byte order. The 64-bit limit above ensures
    // that a single word is enough; a longer number would write past the variable.
    mpz_export(&exponent, nullptr, -1, sizeof exponent, 0, 0, n.get_mpz_t());
    return rational_power(base, exponent);
}

// --- the rational implementation --------------------------------------------

bool NumberImpl<mpq_class>::isExact() const
{
    return true;
}

bool NumberImpl<mpq_class>::isNaN() const
{
    return false;
}

std::shared_ptr<NumberImplBase> NumberImpl<mpq_class>::clone() const
{
    return std::make_shared<NumberImpl<mpq_class> >(value_);
}

NumberImplBase& NumberImpl<mpq_class>::negate()
{
    value_ = -value_;
    return *this;
}

NumberImplBase& NumberImpl<mpq_class>::add(const NumberImplBase& other)
{
    value_ += value_of<mpq_class>(other);
    return *this;
}

NumberImplBase& NumberImpl<mpq_class>::sub(const NumberImplBase& other)
{
    value_ -= value_of<mpq_class>(other);
    return *this;
}

NumberImplBase& NumberImpl<mpq_class>::mul(const NumberImplBase& other)
{
    value_ *= value_of<mpq_class>(other);
    return *this;
}

NumberImplBase& NumberImpl<mpq_class>::div(const NumberImplBase& other)
{
    const mpq_class& divisor = value_of<mpq_class>(other);
    // GMP does not throw on a zero divisor but aborts with a hardware-style division fault, so the
    // exception has to be raised first.
    if (divisor == 0) {
        throw DivisionByZero();
    }
    value_ /= divisor;
    return *this;
}

NumberImplBase& NumberImpl<mpq_class>::integer_power(long e)
{
    // The qualification is needed because the member of the same name hides the free functions.
    // The assignment happens after the power is complete, so a refused exponent leaves the value
    // unchanged.
    value_ = number_details::integer_power(value_, e);
    return *this;
}

NumberImplBase& NumberImpl<mpq_class>::integer_power(const NumberImplBase&)
{
    throw utils::NotYetImplementedException("NotYetImplemented");
}

NumberImplBase& NumberImpl<mpq_class>::integer_division(const NumberImplBase& other)
{
    value_ = number_details::integer_division(value_, value_of<mpq_class>(other));
    return *this;
}

NumberImplBase& NumberImpl<mpq_class>::decimal_power(const NumberImplBase& e)
{
    value_ = number_details::decimal_power(value_, value_of<mpq_class>(e));
    return *this;
}

int NumberImpl<mpq_class>::cmp(const NumberImplBase& other) const
{
    // The leading :: selects GMP's comparison; without it the name would find this member.
    return sign_of(::cmp(value_, value_of<mpq_class>(other)));
}

bool NumberImpl<mpq_class>::close(const NumberImplBase& other) const
{
    return number_details::close(value_, value_of<mpq_class>(other));
}

std::ostream& NumberImpl<mpq_class>::write(std::ostream& os) const
{
    return os << value_;
}

// Malformed text is reported through the stream state, whereas a zero denominator such as 3/0 is
// thrown as DivisionByZero.
std::istream& NumberImpl<mpq_class>::read(std::istream& is)
{
    // GMP reads numerator and denominator as they stand; putting them in
    // lowest terms would divide by a zero denominator, so that one is refused
    // first. The value changes only once the input is known to be good.
    mpq_class input;
    if (!(is >> input)) {
        return is;
    }
    if (input.get_den() == 0) {
        throw DivisionByZero();
    }
    input.canonicalize();
    value_ = input;
    return is;
}

// GMP truncates toward zero when the value has no exact double, so converting back need not give
// the same number.
double NumberImpl<mpq_class>::toDouble() const
{
    return value_.get_d();
}

std::int64_t NumberImpl<mpq_class>::toInt64() const
{
    throw utils::NotYetImplementedException("NotYetImplemented");
}

Decimal NumberImpl<mpq_class>::toDecimal() const
{
    return Decimal(value_);
}

mpq_class NumberImpl<mpq_class>::toGMPRational() const
{
    return value_;
}

// Drops the fraction by rounding toward zero: 7/2 gives 3 and -7/2 gives -3.
mpz_class NumberImpl<mpq_class>::toGMPInteger() const
{
    mpz_class result;
    mpz_tdiv_q(result.get_mpz_t(), value_.get_num_mpz_t(), value_.get_den_mpz_t());
    return result;
}

// --- the integer implementation ---------------------------------------------

bool NumberImpl<mpz_class>::isExact() const
{
    return true;
}

bool NumberImpl<mpz_class>::isNaN() const
{
    return false;
}

std::shared_ptr<NumberImplBase> NumberImpl<mpz_class>::clone() const
{
    return std::make_shared<NumberImpl<mpz_class> >(value_);
}

NumberImplBase& NumberImpl<mpz_class>::negate()
{
    value_ = -value_;
    return *this;
}

NumberImplBase& NumberImpl<mpz_class>::add(const NumberImplBase& other)
{
    value_ += value_of<mpz_class>(other);
    return *this;
}

NumberImplBase& NumberImpl<mpz_class>::sub(const NumberImplBase& other)
{
    value_ -= value_of<mpz_class>(other);
    return *this;
}

NumberImplBase& NumberImpl<mpz_class>::mul(const NumberImplBase& other)
{
    value_ *= value_of<mpz_class>(other);
    return *this;
}

// Rounds toward zero, so -7 by 2 gives -3, where the rational implementation keeps -7/2.
NumberImplBase& NumberImpl<mpz_class>::div(const NumberImplBase& other)
{
    const mpz_class& divisor = value_of<mpz_class>(other);
    if (divisor == 0) {
        throw DivisionByZero();
    }
    mpz_tdiv_q(value_.get_mpz_t(), value_.get_mpz_t(), divisor.get_mpz_t());
    return *this;
}

NumberImplBase& NumberImpl<mpz_class>::integer_power(long e)
{
    value_ = number_details::integer_power(value_, e);
    return *this;
}

NumberImplBase& NumberImpl<mpz_class>::integer_power(const NumberImplBase&)
{
    throw utils::NotYetImplementedException("NotYetImplemented");
}

NumberImplBase& NumberImpl<mpz_class>::integer_division(const NumberImplBase& other)
{
    // The helper refuses a zero divisor and returns the exact quotient; the next step then cuts
    // off its fraction, so 7 by 2 ends as 3.
    const mpq_class quotient = number_details::integer_division(value_, value_of<mpz_class>(other));
    mpz_tdiv_q(value_.get_mpz_t(), quotient.get_num_mpz_t(), quotient.get_den_mpz_t());
    return *this;
}

NumberImplBase& NumberImpl<mpz_class>::decimal_power(const NumberImplBase& e)
{
    const mpq_class result = number_details::decimal_power(mpq_class(value_), mpq_class(value_of<mpz_class>(e)));
    // A whole base with a whole, non-negative exponent has a whole power, so the denominator is 1
    // and the truncation loses nothing.
    mpz_tdiv_q(value_.get_mpz_t(), result.get_num_mpz_t(), result.get_den_mpz_t());
    return *this;
}

int NumberImpl<mpz_class>::cmp(const NumberImplBase& other) const
{
    return sign_of(::cmp(value_, value_of<mpz_class>(other)));
}

bool NumberImpl<mpz_class>::close(const NumberImplBase& other) const
{
    return number_details::close(value_, value_of<mpz_class>(other));
}

std::ostream& NumberImpl<mpz_class>::write(std::ostream& os) const
{
    return os << value_;
}

std::istream& NumberImpl<mpz_class>::read(std::istream& is)
{
    return is >> value_;
}

double NumberImpl<mpz_class>::toDouble() const
{
    return value_.get_d();
}

std::int64_t NumberImpl<mpz_class>::toInt64() const
{
    // Without this test get_si would quietly return only the low bits of a larger value.
    if (!value_.fits_slong_p()) {
        throw OverflowException();
    }
    return static_cast<std::int64_t>(value_.get_si());
}

Decimal NumberImpl<mpz_class>::toDecimal() const
{
    return Decimal(mpq_class(value_));
}

mpq_class NumberImpl<mpz_class>::toGMPRational() const
{
    return mpq_class(value_);
}

mpz_class NumberImpl<mpz_class>::toGMPInteger() const
{
    return value_;
}

} // namespace number_details

// --- Decimal ----------------------------------------------------------------

Decimal::Decimal() : impl_(std::make_shared<number_details::NumberImpl<mpq_class> >(mpq_class(0))) {}

Decimal::Decimal(int value) : impl_(std::make_shared<number_details::NumberImpl<mpq_class> >(mpq_class(value))) {}

// Callers may pass a fraction that is not in lowest terms, so a copy is normalized before it is
// stored: 6/4 is held as 3/2. The zero test has to precede canonicalize.
Decimal::Decimal(const mpq_class& value)
{
    mpq_class copy(value);
    if (copy.get_den() == 0) {
        throw DivisionByZero();
    }
    copy.canonicalize();
    impl_ = std::make_shared<number_details::NumberImpl<mpq_class> >(copy);
}

Decimal::Decimal(const mpz_class& value)
    : impl_(std::make_shared<number_details::NumberImpl<mpq_class> >(mpq_class(value)))
{
}

// Shares the given object instead of cloning it; a later change through this handle clones it
// while another owner remains. Null is refused here because the other members dereference impl_
// without a test in release builds.
Decimal::Decimal(const std::shared_ptr<ImplBase>& impl) : impl_(impl)
{
    if (!impl_) {
        throw utils::NullPointerException("Decimal needs a number implementation");
    }
}

// Declaring the copy operations suppresses the implicit moves, so a moved Decimal is in fact
// copied. The source keeps its value, and impl_ does not become null.
Decimal::Decimal(const Decimal& other) noexcept = default;

Decimal& Decimal::operator=(const Decimal& other) noexcept
{
    if (this != &other) {
        impl_ = other.impl_;
    }
    return *this;
}

Decimal::~Decimal() = default;

Decimal& Decimal::app(const Decimal& other, number_details::Operation op)
{
    number_details::apply(impl_, other.impl_, op);
    return *this;
}

Decimal& Decimal::operator+=(const Decimal& other)
{
    return app(other, &ImplBase::add);
}

Decimal& Decimal::operator-=(const Decimal& other)
{
    return app(other, &ImplBase::sub);
}

Decimal& Decimal::operator*=(const Decimal& other)
{
    return app(other, &ImplBase::mul);
}

Decimal& Decimal::operator/=(const Decimal& other)
{
    return app(other, &ImplBase::div);
}

// The exponent is a plain number, not an implementation, so this cannot go through apply and has
// to call make_own itself. An exponent of 0 gives 1; a negative one raises MathException.
Decimal& Decimal::raiseToPower(std::int64_t e)
{
    number_details::make_own(impl_);
    impl_->integer_power(static_cast<long>(e));
    return *this;
}

// The exponent must hold a whole, non-negative number. It may be this very object: 3 raised to
// itself gives 27.
Decimal& Decimal::raiseToPower(const Decimal& e)
{
    return app(e, &ImplBase::decimal_power);
}

Decimal Decimal::operator-() const
{
    assert(impl_);
    // Cloning explicitly leaves this object untouched, and the fresh clone has a single owner, so
    // it can be negated directly.
    Decimal result(impl_->clone());
    result.impl_->negate();
    return result;
}

// Called by cmp once it knows that the two handles name different objects; these can still hold
// equal values, which gives 0.
int Decimal::compare(const Decimal& other) const
{
    assert(impl_ && other.impl_);
    return impl_->cmp(*other.impl_);
}

bool Decimal::isExact() const
{
    return impl_->isExact();
}

bool Decimal::isNaN() const
{
    return impl_->isNaN();
}

bool Decimal::isSummable(const Decimal&) const
{
    return true;
}

double Decimal::toDouble() const
{
    return impl_->toDouble();
}

mpq_class Decimal::toGMPRational() const
{
    return impl_->toGMPRational();
}

std::ostream& Decimal::write(std::ostream& os) const
{
    return impl_->write(os);
}

// The copy shares a's value at first, and += then clones it before adding, so a does not change.
// The other binary operators work the same way.
Decimal operator+(const Decimal& a, const Decimal& b)
{
    Decimal result(a);
    return result += b;
}

Decimal operator-(const Decimal& a, const Decimal& b)
{
    Decimal result(a);
    return result -= b;
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    Decimal result(a);
    return result *= b;
}

Decimal operator/(const Decimal& a, const Decimal& b)
{
    Decimal result(a);
    return result /= b;
}

// In the mixed operators the double is converted exactly first, so adding 0.1 adds its binary
// value and not one tenth. A NaN or an infinity raises MathException.
Decimal operator+(const Decimal& a, double b)
{
    return a + Decimal(b);
}

Decimal operator+(double a, const Decimal& b)
{
    return Decimal(a) + b;
}

Decimal operator*(const Decimal& a, double b)
{
    return a * Decimal(b);
}

Decimal operator*(double a, const Decimal& b)
{
    return Decimal(a) * b;
}

Decimal operator/(double a, const Decimal& b)
{
    return Decimal(a) / b;
}

// The comparison is exact, without a margin: one half equals 0.5, but one tenth does not equal
// 0.1. Comparing with a NaN raises MathException instead of giving false.
bool operator==(const Decimal& a, double b)
{
    return a == Decimal(b);
}

bool operator!=(const Decimal& a, double b)
{
    return a != Decimal(b);
}

bool operator<(const Decimal& a, double b)
{
    return a < Decimal(b);
}

bool operator<=(const Decimal& a, double b)
{
    return a <= Decimal(b);
}

bool operator>=(const Decimal& a, double b)
{
    return a >= Decimal(b);
}

std::ostream& operator<<(std::ostream& os, const Decimal& d)
{
    return d.write(os);
}

// Works on a copy, so base keeps its value. The limits of check_power_size apply, and n = 0 gives
// 1.
Decimal power(const Decimal& base, unsigned n)
{
    Decimal result(base);
    return result.raiseToPower(static_cast<std::int64_t>(n));
}

template<>
Decimal abs<Decimal>(const Decimal& value)
{
    // Decimal(0) selects the int constructor. A value that is not negative is returned as a copy
    // sharing the argument's implementation.
    if (value < Decimal(0)) {
        return -value;
    }
    return value;
}

template<>
double abs<double>(const double& value)
{
    return std::fabs(value);
}

template<>
bool isNaN<Decimal>(const Decimal&)
{
    return false;
}

template<>
bool isNaN<mpq_class>(const mpq_class&)
{
    return false;
}

template<>
bool isNaN<mpz_class>(const mpz_class&)
{
    return false;
}

template<>
bool nearZero<double>(const double& value)
{
    return number_details::close(std::fabs(value), 0.0);
}

// Tests the value after conversion to double. A nonzero value too small for a double, such as
// 1/10^400, is therefore tested as 0.0, while a comparison with Decimal(0) would still tell it
// apart.
template<>
bool nearZero<Decimal>(const Decimal& value)
{
    return nearZero<double>(std::fabs(value.toDouble()));
}

template<>
bool definitelyLessThan<Decimal>(const Decimal& a, const Decimal& b)
{
    // One exact operand is enough for the plain comparison. The margin below, relative to the
    // larger operand, applies when neither is exact.
    if (a.isExact() || b.isExact()) {
        return a < b;
    }
    const Decimal& larger = a < b ? b : a;
    return b - a > larger * std::numeric_limits<double>::epsilon();
}

} // namespace math
