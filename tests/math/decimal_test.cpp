/*
 * Exercises the exact number types Decimal and Integer, the closeness helpers for doubles and
 * exact numbers, and the exceptions they raise. Most tests build values from doubles, GMP numbers
 * or integers, run an operator or helper, and compare the printed form, so a result counts only if
 * it is exact and in lowest terms. Two rules come back throughout: changing one handle must not
 * show through another that shares its value, and an operation that throws must leave its target
 * as it was. The closeness margin lives in the global configuration, so tests that depend on it
 * set it through a guard first.
 */
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "config/config.h"
#include "test_helpers.h"
#include "math/decimal.h"
#include "math/helpers.h"
#include "math/integer.h"
#include "math/math_exception.h"
#include "utils/exception.h"

namespace {

using math_test::text;
using math::Decimal;
using math::Integer;

// Sets the closeness margin for one test and restores it afterwards.
class MarginGuard {
public:
    // The old margin is read in the initializer list, before the body overwrites it. Setting the
    // new value first would make the destructor restore the wrong one.
    explicit MarginGuard(double margin)
        : saved_(utils::Singleton<config::Config>::instance().value<double>("Numbers", "ClosenessMargin"))
    {
        utils::Singleton<config::Config>::instance().value<double>("Numbers", "ClosenessMargin", margin);
    }
    // Runs on every exit from the scope, also when a fatal assertion returns early, so a failing
    // test does not leak its margin into later ones.
    ~MarginGuard() { utils::Singleton<config::Config>::instance().value<double>("Numbers", "ClosenessMargin", saved_); }

private:
    double saved_;
};

TEST(DecimalTest, CopiesShareUntilOneChanges)
{
    Decimal b(5);
    Decimal a = b;
    // At this point a and b may share one value, so += has to give a its own before writing. If it
    // wrote in place, b would print 6 too.
    a += Decimal(1);
    EXPECT_EQ(text(a), "6");
    EXPECT_EQ(text(b), "5");

    const Decimal negated = -b;
    EXPECT_EQ(text(negated), "-5");
    EXPECT_EQ(text(b), "5");

    Decimal c = b;
    // raiseToPower changes the object it is called on, which makes it a second way to disturb a
    // shared value: c becomes 25 while b must stay 5.
    c.raiseToPower(int64_t(2));
    EXPECT_EQ(text(c), "25");
    EXPECT_EQ(text(b), "5");

    // Operations of a value with itself.
    Decimal d(3);
    // Operand and target are the same object here, so the operator must not read the operand after
    // it has begun to overwrite it. The subtraction and division below check the same: 9 - 9 = 0
    // and 7 / 7 = 1.
    d *= std::as_const(d);
    EXPECT_EQ(text(d), "9");
    d -= std::as_const(d);
    EXPECT_EQ(text(d), "0");
    Decimal e(7);
    e /= std::as_const(e);
    EXPECT_EQ(text(e), "1");
    // With itself while another handle shares the value.
    Decimal f(4);
    // A second owner forces f to detach in the middle of an operation that also reads f. The sum
    // must still be 4 + 4 = 8, and the sharer keeps 4.
    const Decimal sharer = f;
    f += f;
    EXPECT_EQ(text(f), "8");
    EXPECT_EQ(text(sharer), "4");
}

TEST(DecimalTest, ConvertsDoublesExactlyAndPrints)
{
    struct Case {
        Decimal value;
        const char* expected;
    };
    // Doubles are taken at their exact binary value, not at their decimal spelling: 0.1 becomes
    // 3602879701896397 / 2^55, whereas 0.5 and -0.25 give short fractions. Negative zero prints as
    // plain 0, and a GMP rational that is not in lowest terms, such as 6/4, is reduced to 3/2.
    const Case cases[] = {
        {Decimal(0.5), "1/2"},
        {Decimal(3), "3"},
        {Decimal(-0.25), "-1/4"},
        {Decimal(0.1), "3602879701896397/36028797018963968"},
        {Decimal(0.0), "0"},
        {Decimal(-0.0), "0"},
        {Decimal(1e300) * Decimal(0.0), "0"},
        {Decimal(5u), "5"},
        {Decimal(mpq_class(6, 4)), "3/2"},
        {Decimal(mpz_class(-42)), "-42"},
        {Decimal(1.0) / Decimal(3), "1/3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.value), c.expected);
    }
    // GMP lets a rational with denominator zero be built without complaint, so the conversion to
    // Decimal is where it has to be caught.
    EXPECT_THROW(Decimal(mpq_class(1, 0)), math::DivisionByZero);
    // Tiny values must survive the conversion: 1e-300 stays a nonzero fraction and is not flushed
    // to zero. At the other end, the largest double goes in and comes back unchanged.
    EXPECT_EQ(Decimal(1e-300).toGMPRational(), mpq_class(1e-300));
    EXPECT_NE(Decimal(1e-300), Decimal(0));
    EXPECT_EQ(Decimal(std::numeric_limits<double>::max()).toDouble(), std::numeric_limits<double>::max());
}

TEST(DecimalTest, ToDoubleRoundsTowardZero)
{
    const Decimal third = Decimal(1) / Decimal(3);
    const Decimal minusThird = -third;
    EXPECT_LE(third.toDouble(), 1.0 / 3.0);
    EXPECT_LE(Decimal(third.toDouble()), third);
    // For negative values toward zero means upward, so the inequality turns round: the double may
    // not lie below -1/3.
    EXPECT_GE(Decimal(minusThird.toDouble()), minusThird);
    EXPECT_DOUBLE_EQ(Decimal(0.75).toDouble(), 0.75);
}

TEST(DecimalTest, NonFiniteDoublesAreRefusedByName)
{
    struct Case {
        double value;
        const char* name;
    };
    // The names are part of the expected message, so they must match the text produced for each
    // value, including the sign of the negative infinity.
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const Case& c : cases) {
        try {
            Decimal d(c.value);
            FAIL() << "no exception for " << c.name;
        } catch (const math::MathException& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("Can not convert the non-finite double ") + c.name + " to an exact number");
        }
        // Mixed operators convert the double operand first, so the refusal applies to them as
        // well. Even a comparison with NaN throws here, where plain doubles would just give false.
        EXPECT_THROW(Decimal(1) + c.value, math::MathException);
        EXPECT_THROW((void)(Decimal(1) == c.value), math::MathException);
    }
}

TEST(DecimalTest, ComparisonsAndMixedOperators)
{
    const Decimal half(0.5);
    EXPECT_TRUE(half == 0.5);
    EXPECT_TRUE(half != 0.25);
    EXPECT_TRUE(half < 1.0);
    EXPECT_TRUE(half <= 0.5);
    EXPECT_TRUE(half >= 0.5);
    EXPECT_FALSE(half < 0.5);
    EXPECT_TRUE(Decimal(1) > half);
    // cmp is checked for the exact results -1, 0 and 1, not merely for their sign.
    EXPECT_EQ(half.cmp(Decimal(2)), -1);
    EXPECT_EQ(Decimal(2).cmp(half), 1);
    EXPECT_EQ(half.cmp(Decimal(0.5)), 0);
    // The double may stand on either side and is converted exactly: 1/2 + 1/4 = 3/4. For division
    // the order matters, and 1.0 / half must give 2, not 1/2.
    EXPECT_EQ(text(half + 0.25), "3/4");
    EXPECT_EQ(text(0.25 + half), "3/4");
    EXPECT_EQ(text(half * 3.0), "3/2");
    EXPECT_EQ(text(3.0 * half), "3/2");
    EXPECT_EQ(text(1.0 / half), "2");
    EXPECT_EQ(text(Decimal(1) - Decimal(3)), "-2");
    EXPECT_TRUE(half.isExact());
    EXPECT_FALSE(half.isNaN());
    EXPECT_TRUE(half.isSummable(Decimal(7)));
    EXPECT_TRUE(math::Order<Decimal>()(Decimal(1), Decimal(2)));
    // Order has to be strict: an element is not before itself. Ordered containers would misbehave
    // with a comparison that returned true for equal values.
    EXPECT_FALSE(math::Order<Decimal>()(Decimal(2), Decimal(2)));
}

TEST(DecimalTest, DivisionByZeroRaisesAndKeepsTheValue)
{
    Decimal a(3);
    // The divisor must be tested before the value is touched, which is why a still prints 3 after
    // the exception.
    EXPECT_THROW(a /= Decimal(0), math::DivisionByZero);
    EXPECT_EQ(text(a), "3");
    EXPECT_THROW(Decimal(1) / Decimal(0), math::DivisionByZero);
    EXPECT_THROW(1.0 / Decimal(0), math::DivisionByZero);
    Decimal zero(0);
    // The divisor is the target itself, so the zero test must also work when both are one object.
    EXPECT_THROW(zero /= zero, math::DivisionByZero);
    try {
        Decimal(1) / Decimal(0.0);
    } catch (const math::DivisionByZero& e) {
        EXPECT_STREQ(e.what(), "Division by zero");
    }
}

TEST(DecimalTest, IntegerPowers)
{
    const Decimal twoThirds = Decimal(2) / Decimal(3);
    // raiseToPower works in place, so each case first copies twoThirds to keep the constant
    // usable. An exponent of zero gives 1 for every base tried, zero included.
    EXPECT_EQ(text(Decimal(twoThirds).raiseToPower(int64_t(0))), "1");
    EXPECT_EQ(text(Decimal(0).raiseToPower(int64_t(0))), "1");
    EXPECT_EQ(text(Decimal(-twoThirds).raiseToPower(int64_t(3))), "-8/27");
    // The free function returns a new value and leaves its argument alone, as the next line
    // confirms.
    EXPECT_EQ(text(math::power(twoThirds, 2)), "4/9");
    EXPECT_EQ(text(twoThirds), "2/3");
    Decimal d(twoThirds);
    try {
        // A negative exponent is refused even though the reciprocal 3/2 would be an exact number,
        // and d keeps 2/3.
        d.raiseToPower(int64_t(-1));
        FAIL();
    } catch (const math::MathException& e) {
        EXPECT_STREQ(e.what(), "Result of exponentiation with negative exponent won't be a long");
    }
    EXPECT_EQ(text(d), "2/3");
}

TEST(DecimalTest, DecimalPowers)
{
    const Decimal twoThirds = Decimal(2) / Decimal(3);
    EXPECT_EQ(text(Decimal(twoThirds).raiseToPower(Decimal(3))), "8/27");
    EXPECT_EQ(text(Decimal(-twoThirds).raiseToPower(Decimal(3))), "-8/27");
    EXPECT_EQ(text(Decimal(twoThirds).raiseToPower(Decimal(0))), "1");

    struct Case {
        Decimal exponent;
        const char* message;
    };
    // An exponent given as a Decimal must be a whole number that fits an unsigned 64-bit integer.
    // 0.5 fails the first test, 2^64 is one too large for the second, and -1 is reported with the
    // same message as an exponent that is too large.
    const Case cases[] = {
        {Decimal(0.5), "decimal power does not yet handle non-integer exponents"},
        {Decimal(-1), "decimal power does not yet handle large exponents"},
        {Decimal(mpz_class("18446744073709551616")), "decimal power does not yet handle large exponents"},
    };
    for (const Case& c : cases) {
        Decimal base(twoThirds);
        try {
            base.raiseToPower(c.exponent);
            FAIL() << c.message;
        } catch (const utils::NotYetImplementedException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(text(base), "2/3");
    }
}

TEST(DecimalTest, PowersBeyondTheBoundOverflow)
{
    const std::uint64_t bound = math::max_power_exponent;
    Decimal atBound(2);
    atBound.raiseToPower(Decimal(mpz_class(static_cast<unsigned long>(bound))));
    // The bound itself is still allowed and the result is exact: 2 raised to it equals 1 shifted
    // left by that many bits.
    EXPECT_EQ(atBound.toGMPRational(), mpq_class(mpz_class(1) << static_cast<mp_bitcnt_t>(bound)));
    Decimal halfAtBound(0.5);
    halfAtBound.raiseToPower(static_cast<std::int64_t>(bound));
    // A fraction grows in its denominator instead: (1/2)^n has numerator 1 and denominator 2^n, so
    // the size limit has to consider both parts.
    EXPECT_EQ(halfAtBound.toGMPRational().get_den(), mpz_class(1) << static_cast<mp_bitcnt_t>(bound));

    Decimal above(2);
    // One step past the bound overflows, whether the exponent arrives as a Decimal, a signed
    // integer or an unsigned one, and the base is left unchanged.
    EXPECT_THROW(above.raiseToPower(Decimal(mpz_class(static_cast<unsigned long>(bound + 1)))),
                 math::OverflowException);
    EXPECT_EQ(text(above), "2");
    EXPECT_THROW(Decimal(2).raiseToPower(static_cast<std::int64_t>(bound + 1)), math::OverflowException);
    EXPECT_THROW(math::power(Decimal(0.5), 1000000000u), math::OverflowException);
    EXPECT_THROW(Decimal(2).raiseToPower(Decimal(1e12)), math::OverflowException);

    // Results too large in bits, even with an exponent within the bound.
    Decimal huge(mpz_class(mpz_class(1) << 4000));
    // The base is 2^4000, so the result would need about 4000 * 60000 = 240 million bits. Checking
    // the exponent alone would let this through.
    EXPECT_THROW(huge.raiseToPower(Decimal(60000)), math::OverflowException);

    // The bases 0, 1 and -1 have small powers whatever the exponent.
    EXPECT_EQ(text(Decimal(1).raiseToPower(Decimal(1e12))), "1");
    // 1e12 + 1 is exactly representable as a double and odd, so the sign must come out negative. A
    // shortcut for the base -1 has to look at the parity of the exponent.
    EXPECT_EQ(text(Decimal(-1).raiseToPower(Decimal(1e12 + 1))), "-1");
    EXPECT_EQ(text(Decimal(0).raiseToPower(static_cast<std::int64_t>(1) << 62)), "0");
}

TEST(DecimalTest, AbsAndDefinitelyLessThan)
{
    EXPECT_EQ(text(math::abs(Decimal(-3) / Decimal(2))), "3/2");
    EXPECT_EQ(text(math::abs(Decimal(3) / Decimal(2))), "3/2");
    EXPECT_EQ(math::abs(-2.5), 2.5);
    EXPECT_FALSE(math::definitelyLessThan(Decimal(1), Decimal(1)));
    // The two numbers differ by about 1e-10, and that already counts as definitely less: Decimals
    // are compared here without a tolerance of that size.
    EXPECT_TRUE(math::definitelyLessThan(Decimal(1), Decimal(1.0000000001)));
    // Exact numbers have no NaN value, so the helper answers false for these types, and generic
    // code can call it for any number type.
    EXPECT_FALSE(math::isNaN(Decimal(1)));
    EXPECT_FALSE(math::isNaN(mpq_class(1)));
    EXPECT_FALSE(math::isNaN(mpz_class(1)));
}

TEST(DecimalClosenessTest, DefaultMarginEdges)
{
    // Fixes the margin, so that the edges below do not depend on the configuration in force.
    MarginGuard margin(1e-06);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double max = std::numeric_limits<double>::max();
    struct Case {
        double a;
        double b;
        bool close;
    };
    // Near zero the tolerance is absolute: with a margin of 1e-06, the pair 0 and 1.9e-06 is
    // close, but 2e-06 is not. For large numbers it grows with their size: at 1e6 a gap of 1.0 is
    // close and one of 1.5 is not. NaN is close to nothing, itself included.
    const Case cases[] = {
        {1.0, 1.0000005, true},   {0.0, 1.9e-06, true},    {1.0, 1.000002, false},
        {0.0, 2e-06, false},      {1.0, 1.0, true},        {-1.0, 1.0, false},
        {1e6, 1e6 + 1.0, true},   {1e6, 1e6 + 1.5, false}, {nan, nan, false},
        {nan, 0.0, false},        {0.0, nan, false},       {1e-7, -1e-7, true},
        // An infinity is close to nothing; values near the largest double
        // are compared without their scale overflowing.
        {inf, 0.0, false},        {1.0, -inf, false},      {inf, inf, false},
        {max, max, true},         {max, -max, false},      {max, max * (1 - 1e-7), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(math::number_details::close(c.a, c.b), c.close) << c.a << " " << c.b;
    }
    EXPECT_TRUE(math::nearZero(1.5e-06));
    EXPECT_TRUE(math::nearZero(-1.5e-06));
    EXPECT_FALSE(math::nearZero(2e-06));
    EXPECT_TRUE(math::nearZero(0.0));
    EXPECT_FALSE(math::nearZero(nan));
    EXPECT_TRUE(math::nearZero(Decimal(-1.5e-06)));
    EXPECT_FALSE(math::nearZero(Decimal(2e-06)));
    EXPECT_FALSE(math::nearZero(inf));
    // Beyond the range of doubles: far from zero, though its double is infinite.
    EXPECT_FALSE(math::nearZero(Decimal(mpz_class(mpz_class(1) << 2000))));
    EXPECT_FALSE(math::nearZero(-Decimal(mpz_class(mpz_class(1) << 2000))));
    // 1 / 2^2000 lies far below the smallest positive double, about 2^-1074. It must still count
    // as near zero, although the exact value is not zero.
    EXPECT_TRUE(math::nearZero(Decimal(1) / Decimal(mpz_class(mpz_class(1) << 2000))));
}

TEST(DecimalClosenessTest, MarginIsReadOnEveryCall)
{
    {
        // Each block ends its guard before the next one starts. The same inputs give opposite
        // answers under 1e-06 and 1e-03, which would fail if the margin were read once and cached.
        MarginGuard margin(1e-06);
        EXPECT_FALSE(math::nearZero(1e-04));
        EXPECT_FALSE(math::number_details::close(1.0, 1.0001));
    }
    {
        MarginGuard margin(1e-03);
        EXPECT_TRUE(math::nearZero(1e-04));
        EXPECT_TRUE(math::number_details::close(1.0, 1.0001));
        EXPECT_FALSE(math::number_details::close(1.0, 1.01));
    }
    {
        // With a margin of zero, closeness shrinks to equality. Equal values still have to pass,
        // so a bare strict comparison of the gap with the margin, 0 < 0, would not be enough.
        MarginGuard margin(0.0);
        EXPECT_TRUE(math::number_details::close(1.0, 1.0));
        EXPECT_FALSE(math::number_details::close(1.0, std::nextafter(1.0, 2.0)));
        EXPECT_TRUE(math::nearZero(0.0));
    }
}

TEST(DecimalClosenessTest, ExactNumbersCompareByEquality)
{
    // The margin is deliberately huge: 1 and 1001/1000 differ by only 0.001 and would be close if
    // exact types used it.
    MarginGuard margin(0.5);
    EXPECT_FALSE(math::number_details::close(mpq_class(1), mpq_class(1001, 1000)));
    EXPECT_TRUE(math::number_details::close(mpq_class(1, 2), mpq_class(0.5)));
    EXPECT_FALSE(math::number_details::close(mpz_class(1), mpz_class(2)));
    EXPECT_FALSE(math::number_details::close(1L, 2L));
}

TEST(DecimalHelpersTest, ZeroOneAndSummability)
{
    // is_zero is an exact test, unlike nearZero: 1e-300 is not zero, while -0.0 is, since it
    // compares equal to 0.0.
    EXPECT_FALSE(math::is_zero<double>(1e-300));
    EXPECT_TRUE(math::is_zero<double>(-0.0));
    EXPECT_FALSE(math::is_zero<Decimal>(Decimal(1e-300)));
    EXPECT_TRUE(math::is_zero<Decimal>(Decimal(0.0)));
    // Comparing addresses shows that repeated calls return a reference to the same object, not a
    // fresh value each time.
    EXPECT_EQ(&math::getZero<Decimal>(), &math::getZero<Decimal>());
    EXPECT_EQ(&math::getZero<double>(), &math::getZero<double>());
    EXPECT_EQ(text(math::getZero<Decimal>()), "0");
    EXPECT_EQ(text(math::getOne<Decimal>()), "1");
    EXPECT_EQ(math::getOne<double>(), 1.0);
    EXPECT_TRUE(math::is_summable<Decimal>(Decimal(1), Decimal(-3)));
    EXPECT_TRUE(math::is_summable<double>(1.0, 2.0));

    // Changing a copy of the one leaves the next one intact.
    Decimal one = math::getOne<Decimal>();
    one += Decimal(1);
    EXPECT_EQ(text(math::getOne<Decimal>()), "1");
}

TEST(DecimalNumberImplTest, ReadAndIntegerConversions)
{
    math::number_details::NumberImpl<mpq_class> rational(mpq_class(0));
    std::istringstream in("6/4");
    // Reading reduces the fraction to lowest terms, so 6/4 is stored as 3/2 and compares equal to
    // it.
    rational.read(in);
    EXPECT_EQ(rational.value(), mpq_class(3, 2));
    std::istringstream bad("1/0");
    // A zero denominator in the input is refused, and the value read earlier stays in place.
    EXPECT_THROW(rational.read(bad), math::DivisionByZero);
    EXPECT_EQ(rational.value(), mpq_class(3, 2));
    EXPECT_THROW(rational.toInt64(), utils::NotYetImplementedException);
    // The conversion to an integer drops the fraction: 3/2 gives 1, and -7/2 below gives -3, not
    // the floor -4. Conversion to a 64-bit integer is not supported for rationals.
    EXPECT_EQ(rational.toGMPInteger(), mpz_class(1));
    const math::number_details::NumberImpl<mpq_class> negative(mpq_class(-7, 2));
    EXPECT_EQ(negative.toGMPInteger(), mpz_class(-3));
    EXPECT_EQ(text(negative.toDecimal()), "-7/2");

    EXPECT_EQ(math::number_details::integer_division(7L, -7L), -1L);
    // For long values this division must come out even: 7 / -7 is fine, but 7 / 2 leaves a
    // remainder and raises. Integer objects follow a different rule and truncate.
    EXPECT_THROW(math::number_details::integer_division(7L, 2L), math::MathException);
    EXPECT_THROW(math::number_details::integer_division(7L, 0L), math::DivisionByZero);
    // The quotient would be 2^63, one more than a 64-bit long can hold. In C++ this division is
    // undefined behaviour, so it has to be caught beforehand.
    EXPECT_THROW(math::number_details::integer_division(std::numeric_limits<long>::min(), -1L),
                 math::OverflowException);
    EXPECT_THROW(math::number_details::integer_division(mpz_class(1), mpz_class(0)), math::DivisionByZero);
    EXPECT_THROW(math::number_details::integer_division(mpq_class(1), mpq_class(0)), math::DivisionByZero);
    EXPECT_EQ(math::number_details::integer_power(3L, 4L), 81L);
    EXPECT_THROW(math::number_details::integer_power(3L, -1L), math::MathException);
    EXPECT_THROW(math::number_details::integer_power(mpz_class(3), mpz_class(1)), utils::NotYetImplementedException);
}

TEST(IntegerTest, ArithmeticAndSharing)
{
    const Integer seven(7L);
    Integer copy = seven;
    copy += Integer(1L);
    EXPECT_EQ(text(copy), "8");
    EXPECT_EQ(text(seven), "7");
    EXPECT_EQ(text(-seven), "-7");
    EXPECT_EQ(text(seven), "7");
    EXPECT_EQ(text(seven + Integer(2u)), "9");
    EXPECT_EQ(text(seven - Integer(10L)), "-3");
    EXPECT_EQ(text(seven * Integer(-6L)), "-42");
    Integer self(5L);
    self *= std::as_const(self);
    EXPECT_EQ(self.toInt64(), 25);
    self -= std::as_const(self);
    EXPECT_EQ(self.toInt64(), 0);
    // Converting to Decimal first keeps the fraction, -7/2, which an integer division would cut to
    // -3.
    EXPECT_EQ(text(Integer(-7L).toDecimal() / Decimal(2)), "-7/2");
}

TEST(IntegerTest, DivisionTruncatesTowardZero)
{
    struct Case {
        long a;
        long b;
        long quotient;
    };
    // All sign combinations are covered, because truncation and floor differ only for negative
    // quotients that do not come out even: -7 / 2 is -3 here, where floor would give -4.
    const Case cases[] = {{7, 2, 3}, {-7, 2, -3}, {7, -2, -3}, {-7, -2, 3}, {6, 3, 2}, {0, 5, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(math::integer_division(Integer(c.a), Integer(c.b)).toInt64(), c.quotient);
        Integer a(c.a);
        // The in-place form must agree with the free function above for the same operands.
        a.integerDivideBy(Integer(c.b));
        EXPECT_EQ(a.toInt64(), c.quotient);
    }
    Integer a(7L);
    EXPECT_THROW(a.integerDivideBy(Integer(0L)), math::DivisionByZero);
    EXPECT_EQ(a.toInt64(), 7);
    EXPECT_THROW(math::integer_division(Integer(0L), Integer(0L)), math::DivisionByZero);
}

TEST(IntegerTest, ErrorsAndLimits)
{
    Integer big(std::int64_t(1) << 62);
    // 2^62 * 4 = 2^64 is past 64 bits, but the product itself is exact. Only the conversion back
    // to a 64-bit integer raises, and the value is still intact afterwards.
    big *= Integer(4L);
    try {
        big.toInt64();
        FAIL();
    } catch (const math::OverflowException& e) {
        EXPECT_STREQ(e.what(), "Overflow");
    }
    EXPECT_EQ(text(big), "18446744073709551616");
    EXPECT_EQ(Integer(std::numeric_limits<std::int64_t>::min()).toInt64(), std::numeric_limits<std::int64_t>::min());
    Integer base(2L);
    try {
        base.raiseToPower(Integer(3L));
        FAIL();
    } catch (const utils::NotYetImplementedException& e) {
        EXPECT_STREQ(e.what(), "NotYetImplemented");
    }
    EXPECT_EQ(base.toInt64(), 2);
}

TEST(MathExceptionTest, MessagesAndHierarchy)
{
    EXPECT_STREQ(math::DivisionByZero().what(), "Division by zero");
    EXPECT_STREQ(math::OverflowException().what(), "Overflow");
    EXPECT_STREQ(math::PolynomialException("p").what(), "p");
    EXPECT_STREQ(math::MatrixException("m").what(), "m");
    EXPECT_STREQ(math::LinearExpressionException("l").what(), "l");
    EXPECT_STREQ(math::LogicException("g").what(), "g");
    // EXPECT_THROW also accepts derived types, so these two lines check inheritance: one handler
    // for MathException or utils::Exception is enough to catch them.
    EXPECT_THROW(throw math::LogicException("x"), math::MathException);
    EXPECT_THROW(throw math::DivisionByZero(), utils::Exception);
}

// The call-stack text starts at the function that raised the error: no
// frame of the exception constructors appears in it.
TEST(MathExceptionTest, CallStackLeavesOutTheConstructors)
{
    // The three objects take different constructor paths: a derived class with a message, one
    // without arguments, and the base class itself. Each path may add a different number of frames
    // to be left out.
    const math::PolynomialException polynomial("p");
    const math::DivisionByZero division;
    const math::MathException plain("m");
    for (const std::string& where : {polynomial.where(), division.where(), plain.where()}) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        ASSERT_EQ(where.rfind("Call stack:\n\t", 0), 0u) << where;
        // This pattern matches members of any class whose name ends in Exception. DivisionByZero
        // does not, so it needs its own search below.
        EXPECT_EQ(where.find("Exception::"), std::string::npos) << where;
        EXPECT_EQ(where.find("DivisionByZero::"), std::string::npos) << where;
        EXPECT_EQ(where.find("get_backtrace"), std::string::npos) << where;
    }
}

} // namespace
