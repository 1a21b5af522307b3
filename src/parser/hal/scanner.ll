/* Scanner of the HAL modelling language. Longest match wins; of equally long
   matches the rule written first wins. Bytes that start no token fall to the
   default rule, which copies them to HALout. */

%option prefix="HAL"
%option noyywrap nounput debug

%{
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hybrid_system/automaton.h"
#include "math/decimal.h"
#include "math/integer.h"
#include "parser/hal/hal_reader.h"
#include "parser/hal/parser.hpp"
#include "parser/hal/scanner.h"
#include "utils/number_text.h"

// The location of the token being scanned; it spans every byte the scanner
// has consumed since the last step, so unrecognised bytes stay in front of
// the next token's location.
parser::location loc;

#define YY_DECL parser::HALParser::symbol_type HALlex(parser::HALReader& reader)
#define YY_USER_ACTION                  \
    loc.columns(static_cast<int>(yyleng)); \
    refuseOverlongMatch(reader);        \
    refuseOverlongInput(reader);
#define YY_INPUT(buffer, result, size) result = readInput(buffer, size)
// Runs on the first scan after the scanner was (re)initialised.
#define YY_USER_INIT input_length = 0; input_cut = false;

namespace {

int readInput(char* buffer, int size);
void refuseOverlongMatch(const parser::HALReader& reader);
void refuseOverlongInput(const parser::HALReader& reader);

// Bytes read from the current input so far, and whether the input was cut
// off at the bound on its length.
long long input_length = 0;
bool input_cut = false;

} // namespace

using Parser = parser::HALParser;

namespace {

Parser::symbol_type realValue(const parser::HALReader& reader, const char* text)
{
    // Real literals are single precision by definition of the language.
    const float value = std::strtof(text, nullptr);
    if (std::isinf(value)) {
        // An infinite literal has no exact value.
        reader.error(loc, "real literal ", text, " is out of range");
    }
    if (value == 0.0f && utils::namesNonzero(text)) {
        // Below the smallest single-precision number a literal reads as 0:
        // an offset such as 1e-50 would vanish from the automaton unseen.
        reader.error(loc, "real literal ", text, " is out of range (it would read as 0)");
    }
    return Parser::make_REALVALUE(parser::RealValue::create(math::Decimal(static_cast<double>(value))), loc);
}

Parser::symbol_type intValue(const parser::HALReader& reader, const char* text)
{
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    if (errno == ERANGE) {
        // strtol saturates; the clamped number would silently stand in for
        // the one written.
        reader.error(loc, "integer literal ", text, " is out of range");
    }
    return Parser::make_INTVALUE(parser::IntValue::create(math::Integer(value)), loc);
}

} // namespace
%}

EXPONENT    [eE][+-]?[0-9]+

%%

%{
    loc.step();
%}

"//"[^\r\n]*/\n     { }

"DECL"              return Parser::make_DECL(loc);
"INTERFACE"         return Parser::make_INTERFACE(loc);
"SUBMODULES"        return Parser::make_SUBMODULES(loc);
"INITS"             return Parser::make_INITS(loc);
"MODES"             return Parser::make_MODES(loc);
"JUMPS"             return Parser::make_JUMPS(loc);
"TARGET"            return Parser::make_TARGET(loc);
"SUBMODULE"         return Parser::make_SUBMODULE(loc);
"ENTRY"             return Parser::make_ENTRY(loc);
"EXIT"              return Parser::make_EXIT(loc);
"IS"                return Parser::make_IS(loc);
"USES"              return Parser::make_USES(loc);
","                 return Parser::make_COMMA(loc);
"'"                 return Parser::make_TICK(loc);
":"                 return Parser::make_COLON(loc);
";"                 return Parser::make_SEMICOLON(loc);
"IN"                return Parser::make_IN(loc);
"LET"               return Parser::make_LET(loc);
"WHILE"             return Parser::make_WHILE(loc);
"FROM"              return Parser::make_FROM(loc);
"IF"                return Parser::make_IF(loc);
"WITH"              return Parser::make_WITH(loc);
"PROB"              return Parser::make_PROB(loc);
"SET"               return Parser::make_SET(loc);
"GOTO"              return Parser::make_GOTO(loc);
"CONVEX"            return Parser::make_CONVEX(loc);
"CONST"             return Parser::make_CONST(loc);
"INPUT"             return Parser::make_INPUT(loc);
"OUTPUT"            return Parser::make_OUTPUT(loc);
"PARAM"             return Parser::make_PARAM(loc);
"CONVERGENT"        return Parser::make_CONVERGENT(loc);
"TO"                return Parser::make_TO(loc);
"BOOL"              return Parser::make_BOOLEAN(loc);
"MODE"              return Parser::make_MODE(loc);
"INT"               return Parser::make_INTEGER(loc);
"REAL"              return Parser::make_REAL(loc);
"!"                 return Parser::make_NOT(loc);
"not"               return Parser::make_NOT(loc);
"NOT"               return Parser::make_NOT(loc);
"||"                return Parser::make_OR(loc);
"or"                return Parser::make_OR(loc);
"OR"                return Parser::make_OR(loc);
"&&"                return Parser::make_AND(loc);
"and"               return Parser::make_AND(loc);
"AND"               return Parser::make_AND(loc);
"xor"               return Parser::make_XOR(loc);
"XOR"               return Parser::make_XOR(loc);
"nand"              return Parser::make_NAND(loc);
"NAND"              return Parser::make_NAND(loc);
"->"                return Parser::make_IMPLIES(loc);
"implies"           return Parser::make_IMPLIES(loc);
"IMPLIES"           return Parser::make_IMPLIES(loc);
":="                return Parser::make_SETEQ(loc);
"!="                return Parser::make_NEQ(loc);
"<"                 return Parser::make_LE(loc);
"<="                return Parser::make_LEQ(loc);
"=="                return Parser::make_EQ(loc);
">="                return Parser::make_GEQ(loc);
">"                 return Parser::make_GE(loc);
"+"                 return Parser::make_PLUS(loc);
"-"                 return Parser::make_MINUS(loc);
"/"                 return Parser::make_SLASH(loc);
"%"                 return Parser::make_MODULO(loc);
"*"                 return Parser::make_ASTERISK(loc);
"^"                 return Parser::make_POWER(loc);
"("                 return Parser::make_LPAREN(loc);
")"                 return Parser::make_RPAREN(loc);
"["                 return Parser::make_LBRACKET(loc);
"]"                 return Parser::make_RBRACKET(loc);
"{"                 return Parser::make_LBRACE(loc);
"}"                 return Parser::make_RBRACE(loc);
"INF"               return Parser::make_INF(loc);
"true"              return Parser::make_TRUE(loc);
"TRUE"              return Parser::make_TRUE(loc);
"false"             return Parser::make_FALSE(loc);
"FALSE"             return Parser::make_FALSE(loc);

-?([0-9]*"."[0-9]+{EXPONENT}?|[0-9]*{EXPONENT})    return realValue(reader, yytext);
-?[0-9]+                                          return intValue(reader, yytext);
[a-z][a-zA-Z0-9_]*                                return Parser::make_IDENTIFIER(std::string(yytext, yyleng), loc);

[ \t]+              loc.step();
\n                  { loc.lines(1); loc.step(); }

<<EOF>>             { refuseOverlongInput(reader); return Parser::make_END(loc); }

%%

namespace {

// No token, comment (from "//" to the line end) or run of blanks of a
// sensible file comes near this length; longer ones are refused.
constexpr long max_match_length = 65536;

// The buffer layer scans a match again from its start after every read, so a
// single match over many reads costs time in the square of its length. The
// input is cut off once an unfinished match holds twice the bound: far
// enough behind it that every match within the bound (with the few bytes the
// scanner looks beyond it) is read whole, and early enough to stay cheap.
constexpr long match_cut_length = 2 * max_match_length;

// Set when the input was cut off behind an overlong match; the action of the
// match then reports it.
bool overlong_match = false;

void refuseOverlongMatch(const parser::HALReader& reader)
{
    if (overlong_match || yyleng > max_match_length) {
        overlong_match = false;
        reader.error(loc, "token or comment longer than ", std::to_string(max_match_length), " bytes");
    }
}

// An endless input (a pipe that never closes, a device such as /dev/zero)
// would otherwise keep the reader busy for ever; no real automaton comes near
// this size.
constexpr long long max_input_length = 16LL * 1024 * 1024;

void refuseOverlongInput(const parser::HALReader& reader)
{
    if (input_cut) {
        input_cut = false;
        reader.error(loc, "HAL input longer than ", std::to_string(max_input_length), " bytes");
    }
}

// Reads up to `size` bytes into `buffer`, behind the unfinished match that
// the buffer layer has moved to the front of its buffer. A terminal is read
// line by line, anything else in blocks.
int readInput(char* buffer, int size)
{
    if (buffer - YY_CURRENT_BUFFER_LVALUE->yy_ch_buf > match_cut_length) {
        // Pretend the input ends here, so the scanner finishes the match.
        overlong_match = true;
        return 0;
    }
    if (input_length > max_input_length) {
        // Pretend the input ends here; the next action reports it.
        input_cut = true;
        return 0;
    }
    // One byte beyond the bound tells an input of exactly the bound's length
    // from a longer one.
    size = static_cast<int>(std::min<long long>(size, max_input_length + 1 - input_length));
    if (YY_CURRENT_BUFFER_LVALUE->yy_is_interactive) {
        int count = 0;
        int c = '*';
        while (count < size && (c = std::getc(yyin)) != EOF && c != '\n') {
            buffer[count++] = static_cast<char>(c);
        }
        if (c == '\n') {
            buffer[count++] = '\n';
        }
        if (c == EOF && std::ferror(yyin)) {
            YY_FATAL_ERROR("input in flex scanner failed");
        }
        input_length += count;
        return count;
    }
    errno = 0;
    std::size_t count;
    while ((count = std::fread(buffer, 1, static_cast<std::size_t>(size), yyin)) == 0 && std::ferror(yyin)) {
        if (errno != EINTR) {
            YY_FATAL_ERROR("input in flex scanner failed");
        }
        // Interrupted by a signal: try again.
        errno = 0;
        std::clearerr(yyin);
    }
    input_length += static_cast<long long>(count);
    return static_cast<int>(count);
}

} // namespace
