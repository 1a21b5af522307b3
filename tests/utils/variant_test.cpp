#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/error_message.h"
#include "utils/exception.h"
#include "utils/variant.h"

namespace {

template<class T>
utils::Variant readInto(T initial, const std::string& text, std::string* rest = nullptr)
{
    utils::Variant variant(initial);
    std::istringstream stream(text);
    variant.read(stream);
    if (rest != nullptr) {
        stream.clear();
        std::getline(stream, *rest, '\0');
    }
    return variant;
}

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
    first.read(stream);
    EXPECT_EQ(0.5, copy.value<double>());
    first.value(0.25);
    EXPECT_EQ(0.5, copy.value<double>());
    EXPECT_EQ(0.25, first.value<double>());
}

TEST(VariantTest, WrongTypeNamesHeldValue)
{
    utils::Variant variant(1.5);
    variant.value(3);
    EXPECT_TRUE(variant.isType<int>());
    EXPECT_EQ("could not cast 3 to requested type", castMessage(variant));

    utils::Variant unsignedTwo(2u);
    EXPECT_THROW(unsignedTwo.value<int>(), utils::WrongUsage);
    EXPECT_EQ(2u, unsignedTwo.value<unsigned int>());

    EXPECT_EQ("could not cast true to requested type", castMessage(utils::Variant(true)));
    EXPECT_EQ("could not cast 0.333333 to requested type", castMessage<int>(utils::Variant(1.0 / 3)));
}

TEST(VariantTest, DoubleReadsExactNaNWordOnly)
{
    std::string rest;
    EXPECT_TRUE(std::isnan(readInto(1.0, "NaN").value<double>()));
    EXPECT_TRUE(std::isnan(readInto(1.0, "NaNx", &rest).value<double>()));
    EXPECT_EQ("x", rest);
    for (const char* text : {"Nab", "nan", "NAN", "-NaN", " NaN", "N"}) {
        EXPECT_EQ(0.0, readInto(1.0, text).value<double>()) << text;
    }
    EXPECT_EQ(2.5, readInto(1.0, "2.5e0z").value<double>());
    EXPECT_EQ(1.0, readInto(1.0, "").value<double>());
    EXPECT_EQ(1.0, readInto(1.0, "   ").value<double>());
}

TEST(VariantTest, BoolReadsOnlyExactWords)
{
    std::string rest;
    EXPECT_FALSE(readInto(true, "false").value<bool>());
    EXPECT_TRUE(readInto(false, "true").value<bool>());
    for (const char* text : {"1", "True", "yes"}) {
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
    stream << ' ' << true;
    EXPECT_EQ("true false 1", stream.str());
}

TEST(VariantTest, DoubleWritesDefaultFormat)
{
    std::ostringstream stream;
    utils::Variant(1e-11).write(stream);
    stream << ' ';
    utils::Variant(10.0).write(stream);
    stream << ' ';
    utils::Variant(std::nan("")).write(stream);
    EXPECT_EQ("1e-11 10 nan", stream.str());
}
