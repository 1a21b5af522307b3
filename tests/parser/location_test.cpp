/*
 * Checks how parser locations turn into text and how they move. An end column is stored one past
 * the last byte, while the text shows the last byte itself, so a stored 8 is printed as 7. The
 * printing tests stream a finished location into a string; the moving tests keep changing one
 * object, so each expectation builds on the calls before it.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "parser/hal/location.h"

namespace {

std::string text(const parser::location& where)
{
    std::ostringstream os;
    os << where;
    return os.str();
}

parser::location span(unsigned line, unsigned column, unsigned endLine, unsigned endColumn)
{
    return parser::location(parser::position(nullptr, line, column), parser::position(nullptr, endLine, endColumn));
}

TEST(LocationTest, PrintsTheLastColumnOfTheSpan)
{
    EXPECT_EQ("3.7", text(span(3, 7, 3, 8)));       // one byte
    EXPECT_EQ("1.5-7", text(span(1, 5, 1, 8)));     // "abc" from column 5
    EXPECT_EQ("2.3-4.9", text(span(2, 3, 4, 10)));  // across lines
    EXPECT_EQ("1.12", text(span(1, 12, 1, 12)));    // empty, as the end token
    EXPECT_EQ("1.1-2.0", text(span(1, 1, 2, 0)));   // a stored end column 0 stays 0
    EXPECT_EQ("1.1", text(span(1, 1, 1, 0)));
}

TEST(LocationTest, PrintsFileNamesWhenPositionsHaveThem)
{
    const std::string a = "a.hal";
    const std::string b = "b.hal";
    EXPECT_EQ("a.hal:1.2-4", text(parser::location(parser::position(&a, 1, 2), parser::position(&a, 1, 5))));
    EXPECT_EQ("a.hal:1.2-b.hal:1.4", text(parser::location(parser::position(&a, 1, 2), parser::position(&b, 1, 5))));
    EXPECT_EQ("1.2-a.hal:1.4", text(parser::location(parser::position(nullptr, 1, 2), parser::position(&a, 1, 5))));
}

TEST(LocationTest, MovesTheEndAndStepsTheBegin)
{
    parser::location where;
    EXPECT_EQ("1.1", text(where));
    where.columns(3);
    EXPECT_EQ("1.1-3", text(where));
    where.step();
    where.columns(2);
    // step() brings the begin up to the end at 1.4; two more columns put the end at 1.6, printed
    // as 5.
    EXPECT_EQ("1.4-5", text(where));
    where.lines(2);
    EXPECT_EQ(3u, where.end.line);
    EXPECT_EQ(1u, where.end.column);
    where.lines(0);  // no line: the column stays
    where.columns(4);
    where.lines(0);
    EXPECT_EQ(5u, where.end.column);
}

TEST(LocationTest, NeverMovesBeforeTheFirstLineOrColumn)
{
    parser::position where(nullptr, 3, 5);
    where.columns(-2);
    EXPECT_EQ(3u, where.column);
    where.columns(-3);  // exactly back to 0: clamped
    EXPECT_EQ(1u, where.column);
    where.columns(-100);
    EXPECT_EQ(1u, where.column);
    where.lines(-2);
    EXPECT_EQ(1u, where.line);
    where.lines(-5);
    EXPECT_EQ(1u, where.line);
}

} // namespace
