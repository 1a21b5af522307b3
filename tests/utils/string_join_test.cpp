/*
 * Pins down how parts are joined into text: stringJoin returns a string, streamJoin writes its
 * parts to a stream it is given, and writeJoined does so for the elements of a range. In each, the
 * separator stands between neighbours, and elements are written by their stream operators.
 */
#include "utils/string_join.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Something with a stream operator of its own, like a source location.
struct Span {
    unsigned line, begin, end;
};
std::ostream& operator<<(std::ostream& out, const Span& s)
{
    return out << s.line << '.' << s.begin << '-' << s.end;
}

} // namespace

TEST(StringJoin, SeparatorOnlyBetweenNeighbours)
{
    EXPECT_EQ("alone", utils::stringJoin(": ", "alone"));
    EXPECT_EQ("a: b", utils::stringJoin(": ", "a", std::string("b")));
    EXPECT_EQ("a, b, c", utils::stringJoin(", ", "a", "b", "c"));
    // An empty part still takes its place.
    EXPECT_EQ("a: ", utils::stringJoin(": ", "a", ""));
    // Being first and empty does not drop the separator either.
    EXPECT_EQ(": b", utils::stringJoin(": ", std::string(), "b"));
}

TEST(StringJoin, EmptySeparatorRunsThePartsTogether)
{
    const std::string mode = "m1";
    EXPECT_EQ("mode m1 is not defined", utils::stringJoin("", "mode ", mode, " is not defined"));
    EXPECT_EQ("submodule s has no port p.",
              utils::stringJoin("", "submodule ", std::string("s"), " has no port ", "p", "."));
}

TEST(StringJoin, PartsOfMixedTypesUseTheirOwnStreamOperators)
{
    EXPECT_EQ("3.4-7: syntax error", utils::stringJoin(": ", Span{3, 4, 7}, "syntax error"));
    // A fresh stream in its default state formats the numbers.
    EXPECT_EQ("1 0.333333 x", utils::stringJoin(" ", 1, 1.0 / 3, 'x'));
}

TEST(StringJoin, StreamJoinWritesIntoTheGivenStream)
{
    std::ostringstream out;
    out << "[";
    // Without parts neither text nor separator is written.
    utils::streamJoin("|", out);
    EXPECT_EQ("[", out.str());
    // The caller's formatting applies here: 1.0 / 3 comes out as 0.33, where stringJoin gives
    // 0.333333.
    out << std::setprecision(2);
    utils::streamJoin("|", out, 1.0 / 3, "b");
    EXPECT_EQ("[0.33|b", out.str());
}

TEST(StringJoin, WriteJoinedSeparatesTheElementsOfARange)
{
    const auto joined = [](const std::vector<Span>& spans) {
        std::ostringstream out;
        // The stream comes back from the call, so the semicolon lands right after the last element
        // and would expose a trailing separator.
        utils::writeJoined(out, spans, ", ") << ";";
        return out.str();
    };
    EXPECT_EQ(";", joined({}));
    EXPECT_EQ("1.2-3;", joined({{1, 2, 3}}));
    EXPECT_EQ("1.2-3, 4.5-6, 7.8-9;", joined({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
}
