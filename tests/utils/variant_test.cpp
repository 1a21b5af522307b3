/*
 * Checks a value holder whose type is fixed by the value put in, and which reads and writes that
 * value as text. Reading parses by the held type and changes the value for every copy sharing it,
 * while setting a new value detaches the holder from its copies. Typed access demands the exact
 * type and otherwise throws an error naming the held value. The text tests cover what is accepted,
 * what is left in the stream and what value a failed read leaves behind.
 */
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/error_message.h"
#include "utils/exception.h"
#include "utils/variant.h"

namespace {

// The initial value picks the type to parse and shows whether the read changed anything. If asked
// for, rest receives the text the read left behind.
template<class T>
utils::Variant readInto(T initial, const std::string& text, std::string* rest = nullptr)
{
    utils::Variant variant(initial);
    std::istringstream stream(text);
    variant.read(stream);
    if (rest != nullptr) {
        // A read may leave the stream failed or at its end, and getline would then extract
        // nothing. The null delimiter lets it run past line breaks.
        stream.clear();
        std::getline(stream, *rest, '\0');
    }
    return variant;
}

// Asks for a type the variant does not hold and returns the text of the resulting error.
template<class Requested = double>
std::string castMessage(const utils::Variant& variant)
{
    return test_support::messageOf<utils::WrongUsage>([&] { variant.value<Requested>(); });
}

} // namespace

TEST(VariantTest, TypeTestsAndTypedAccess)
{
    utils::Variant variant(1e-08);
    EXPECT_TRUE(variant.isValid());
    EXPECT_TRUE(variant.isType<double>());
    EXPECT_FALSE(variant.isType<float>());
    EXPECT_FALSE(variant.isType<int>());
    EXPECT_EQ(1e-08, variant.value<double>());
    EXPECT_EQ(1e-08, variant.value<const double&>());
}

TEST(VariantTest, CopiesShareReadButNotNewValue)
{
    utils::Variant first(1.0);
    utils::Variant copy(first);
    std::istringstream stream("0.5");
    // Reading writes into the shared value, so the copy sees 0.5; the later value(0.25) gives
    // first a value of its own.
    first.read(stream);
    EXPECT_EQ(0.5, copy.value<double>());
    first.value(0.25);
    EXPECT_EQ(0.5, copy.value<double>());
    EXPECT_EQ(0.25, first.value<double>());
}

TEST(VariantTest, WrongTypeNamesHeldValue)
{
    utils::Variant variant(1.5);
    // A new value may change the type too: the variant held a double and now holds an int.
    variant.value(3);
    EXPECT_TRUE(variant.isType<int>());
    EXPECT_EQ("could not cast 3 to requested type", castMessage(variant));

    utils::Variant unsignedTwo(2u);
    // No conversion is tried, even where the number would fit: 2u is not available as int.
    EXPECT_THROW(unsignedTwo.value<int>(), utils::WrongUsage);
    EXPECT_EQ(2u, unsignedTwo.value<unsigned int>());

    EXPECT_EQ("could not cast true to requested type", castMessage(utils::Variant(true)));
    EXPECT_EQ("could not cast 0.3333333333333333 to requested type", castMessage<int>(utils::Variant(1.0 / 3)));
}

TEST(VariantTest, DoubleReadsExactNaNWordOnly)
{
    std::string rest;
    EXPECT_TRUE(std::isnan(readInto(1.0, "NaN").value<double>()));
    EXPECT_TRUE(std::isnan(readInto(1.0, "NaNx", &rest).value<double>()));
    EXPECT_EQ("x", rest);
    // The word is matched by case and from the first character, without skipping a space. A
    // mismatch stores 0 rather than keeping the initial 1.0.
    for (const char* text : {"Nab", "nan", "NAN", "-NaN", " NaN", "N"}) {
        EXPECT_EQ(0.0, readInto(1.0, text).value<double>()) << text;
    }
    EXPECT_EQ(2.5, readInto(1.0, "2.5e0z").value<double>());
    // With nothing but white space to read, the initial value stays.
    EXPECT_EQ(1.0, readInto(1.0, "").value<double>());
    EXPECT_EQ(1.0, readInto(1.0, "   ").value<double>());
}

TEST(VariantTest, BoolReadsOnlyExactWords)
{
    std::string rest;
    EXPECT_FALSE(readInto(true, "false").value<bool>());
    EXPECT_TRUE(readInto(false, "true").value<bool>());
    for (const char* text : {"1", "True", "yes"}) {
        // Starting from true shows that a failed read stores false instead of leaving the value
        // alone.
        utils::Variant variant(true);
        std::istringstream stream(text);
        variant.read(stream);
        EXPECT_FALSE(variant.value<bool>()) << text;
        EXPECT_TRUE(stream.fail()) << text;
    }
    EXPECT_TRUE(readInto(false, "truex", &rest).value<bool>());
    EXPECT_EQ("x", rest);
}

TEST(VariantTest, IntegersReadLongestPrefix)
{
    EXPECT_EQ(12, readInto(7, "12abc").value<int>());
    // Parsing stops at the point, so "2.5" gives 2. As with doubles, empty text keeps the 7 while
    // text without a number gives 0.
    EXPECT_EQ(2, readInto(7, "2.5").value<int>());
    EXPECT_EQ(7, readInto(7, "").value<int>());
    EXPECT_EQ(0, readInto(7, "abc").value<int>());
    EXPECT_EQ(5u, readInto(1u, "5").value<unsigned int>());
}

TEST(VariantTest, BoolWritesWordsAndKeepsStreamFlags)
{
    std::ostringstream stream;
    stream << std::noboolalpha;
    utils::Variant(true).write(stream);
    stream << ' ';
    utils::Variant(false).write(stream);
    // The closing 1 shows that writing the words did not leave boolalpha set on the caller's
    // stream.
    stream << ' ' << true;
    EXPECT_EQ("true false 1", stream.str());
}

// A finite double is written with the fewest digits, six at least, that
// read back as the same double: the default stream text wherever that is
// exact. The words written for the non-finite ones do not read back: an
// infinity never comes in, and not-a-number only as "NaN".
TEST(VariantTest, DoubleWritesTheDigitsThatReadBack)
{
    // Six digits would turn 1234567 into 1.23457e+06, which reads back as 1234570, so seven are
    // written. For 5e-324 six already suffice, though fewer would too.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1e-11, "1e-11"},
        {1e-09, "1e-09"},
        {10.0, "10"},
        {0.5, "0.5"},
        {100000.0, "100000"},
        {1e6, "1e+06"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {1234567.0, "1234567"},
        {1.23456789e-10, "1.23456789e-10"},
        {0.1 + 0.2, "0.30000000000000004"},
        {5e-324, "4.94066e-324"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-1.5e308, "-1.5e+308"},
    };
    for (const auto& c : cases) {
        std::ostringstream stream;
        utils::Variant(c.value).write(stream);
        EXPECT_EQ(c.text, stream.str());
        const double back = readInto(1.0, stream.str()).value<double>();
        EXPECT_EQ(c.value, back) << c.text;
        // Negative zero compares equal to zero, so its sign needs a check of its own.
        EXPECT_EQ(std::signbit(c.value), std::signbit(back)) << c.text;
    }

    const struct {
        double value;
        const char* text;
    } nonFinite[] = {
        {std::nan(""), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    // The written text is compared, not the value, since not-a-number is unequal even to itself.
    // Read back, each of these words fails the stream and replaces the 1.0 with 0.
    for (const auto& c : nonFinite) {
        std::ostringstream written;
        utils::Variant(c.value).write(written);
        EXPECT_EQ(c.text, written.str());
        utils::Variant variant(1.0);
        std::istringstream stream(c.text);
        variant.read(stream);
        EXPECT_TRUE(stream.fail()) << c.text;
        EXPECT_EQ(0.0, variant.value<double>()) << c.text;
    }
}
