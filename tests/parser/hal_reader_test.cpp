#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "hybrid_system/automaton.h"
#include "hybrid_system/hs_exception.h"
#include "parser/hal/hal_reader.h"
#include "parser/hal/parser_exception.h"
#include "parser/hal/scanner.h"
#include "utils/exception.h"

namespace {

// What one read of a HAL text gives: the printed automaton (after a
// successful read), the error message (after a failed one) and the bytes the
// scanner copied to its echo stream.
struct Outcome {
    std::string printed;
    std::string error;
    std::string errorKind;
    std::string echo;
};

std::string readAll(FILE* file)
{
    std::string text;
    std::fflush(file);
    std::rewind(file);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    return text;
}

// A HAL text in a temporary file, removed again when the object goes.
class TempFile {
public:
    explicit TempFile(const std::string& text)
    {
        char path[] = "/tmp/hal_reader_test_XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0) {
            ADD_FAILURE() << "cannot create a temporary file";
            return;
        }
        path_ = path;
        if (!text.empty() && write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            ADD_FAILURE() << "cannot write the temporary file";
        }
        close(fd);
    }
    ~TempFile()
    {
        if (!path_.empty()) {
            unlink(path_.c_str());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The scanner keeps its state in globals and a program reads one file; the
// tests read many, so each read starts from a scanner in its initial state.
void resetScanner()
{
    HALlex_destroy();
    loc = parser::location();
}

Outcome readFile(const std::string& name, bool trace = false)
{
    resetScanner();
    FILE* echo = std::tmpfile();
    HALout = echo;

    Outcome outcome;
    parser::HALReader reader(name, trace);
    try {
        const auto automaton = reader.read(hsys::HSAutomaton::create());
        std::ostringstream text;
        text << *automaton;
        outcome.printed = text.str();
    } catch (const parser::ParserException& e) {
        outcome.error = e.what();
        outcome.errorKind = "ParserException";
    } catch (const hsys::HSException& e) {
        outcome.error = e.what();
        outcome.errorKind = "HSException";
    }
    // After an error the reader leaves its input open; after a successful
    // read it has closed it.
    if (!outcome.error.empty() && HALin != nullptr) {
        std::fclose(HALin);
    }
    HALin = nullptr;

    outcome.echo = readAll(echo);
    std::fclose(echo);
    HALout = nullptr;
    return outcome;
}

Outcome readText(const std::string& text, bool trace = false)
{
    const TempFile file(text);
    return readFile(file.path(), trace);
}

const std::string emptyAutomaton = "DECL\n\n";

// The tables of cases below carry a name per case; the test names are made
// from it.
template<class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

struct PrintCase {
    const char* name;
    std::string input;
    std::string printed;
};

void PrintTo(const PrintCase& c, std::ostream* os)
{
    *os << c.name;
}

using HALReaderPrintTest = ::testing::TestWithParam<PrintCase>;

TEST_P(HALReaderPrintTest, PrintsTheAutomatonRead)
{
    const Outcome outcome = readText(GetParam().input);
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ(GetParam().printed, outcome.printed);
}

const PrintCase printCases[] = {
    {"EmptyFile", "", emptyAutomaton},
    {"OnlyDecl", "DECL", emptyAutomaton},
    {"OnlyWhiteSpaceAndComments", "  \t\n// nothing here\n\n", emptyAutomaton},
    {"Declarations",
     "DECL\n"
     "  REAL x;\n"
     "  INPUT REAL u;\n"
     "  OUTPUT REAL y IN [0, 1];\n"
     "  CONVERGENT REAL z CONVERGENT TO 1;\n"
     "  CONVERGENT OUTPUT REAL v IN [0, 1] CONVERGENT TO 0;\n"
     "  CONVERGENT REAL t;\n"
     "  PARAM REAL p IN [1, 2];\n"
     "  PARAM REAL q;\n"
     "  CONST REAL c := 2;\n"
     "  CONST REAL k IN [1, 2];\n"
     "  CONST REAL h := c * 0.5;\n"
     "  REAL w IN (-INF, 5];\n"
     "  REAL r IN (1.5, INF);\n",
     "DECL\n"
     "\tCONST INT c := 2;\n"
     "\tCONST REAL h := (c) * (1/2);\n"
     "\tCONST REAL k IN [1,2];\n"
     "\tPARAM REAL p IN [1,2];\n"
     "\tPARAM REAL q IN (NULL);\n"
     "\tREAL r;\n"
     "\tREAL t CONVERGENT;\n"
     "\tINPUT REAL u;\n"
     "\tOUTPUT REAL v CONVERGENT TO 0;\n"
     "\tREAL w;\n"
     "\tREAL x;\n"
     "\tOUTPUT REAL y;\n"
     "\tREAL z CONVERGENT TO 1;\n"
     "\n"},
    {"AllBoundForms",
     "DECL PARAM REAL a IN (-INF, INF); PARAM REAL b IN (-INF, 1]; PARAM REAL c IN (-INF, 1);\n"
     "PARAM REAL d IN [1, INF); PARAM REAL e IN (1, INF); PARAM REAL f IN [1, 2];\n"
     "PARAM REAL g IN [1, 2); PARAM REAL h IN (1, 2]; PARAM REAL i IN (-1, 0.25);\n",
     "DECL\n"
     "\tPARAM REAL a IN (-INF,INF);\n"
     "\tPARAM REAL b IN (-INF,1];\n"
     "\tPARAM REAL c IN (-INF,1);\n"
     "\tPARAM REAL d IN [1,INF);\n"
     "\tPARAM REAL e IN (1,INF);\n"
     "\tPARAM REAL f IN [1,2];\n"
     "\tPARAM REAL g IN [1,2);\n"
     "\tPARAM REAL h IN (1,2];\n"
     "\tPARAM REAL i IN (-1,1/4);\n"
     "\n"},
    {"ConstantsFromConstants",
     "DECL CONST REAL k IN [1, 2]; CONST REAL a := 3; CONST REAL c := -(a + k) ^ 2 / 0.5;",
     "DECL\n"
     "\tCONST INT a := 3;\n"
     "\tCONST REAL c := (-(((a) + (k)) ^ (2))) / (1/2);\n"
     "\tCONST REAL k IN [1,2];\n"
     "\n"},
    {"RedeclarationKeepsTheFirst", "DECL REAL x; PARAM REAL x;", "DECL\n\tREAL x;\n\n"},
    {"Interface",
     "DECL REAL x; INPUT REAL u;\n"
     "INTERFACE i USES x, u; ENTRY p; ENTRY a; EXIT q; EXIT p;\n",
     "DECL\n"
     "\tINPUT REAL u;\n"
     "\tREAL x;\n"
     "\n"
     "INTERFACE i\n"
     "\tUSES x, u;\n"
     "\tENTRY a;\n"
     "\tENTRY p;\n"
     "\tEXIT p;\n"
     "\tEXIT q;\n"
     "\n\n"},
    {"Submodules",
     "DECL REAL x;\n"
     "SUBMODULES\n"
     "  SUBMODULE t ENTRY a IS x IF true; EXIT a IS x IF false;\n"
     "  SUBMODULE s\n"
     "    ENTRY e IS x^2, 2 x IF x > 0;\n"
     "    EXIT f IS x IF true;\n"
     "    EXIT g IS 1 IF x != 0;\n",
     "DECL\n"
     "\tREAL x;\n"
     "\n"
     "SUBMODULES\n"
     "\tSUBMODULE s\n"
     "\t\tENTRY e\n"
     "\t\tIS\n"
     "\t\t\t(x) ^ (2), \n"
     "\t\t\t(2) * (x)\n"
     "\t\tIF\n"
     "\t\t\t(x) > (0);\n"
     "\t\tEXIT f\n"
     "\t\tIS\n"
     "\t\t\tx\n"
     "\t\tIF\n"
     "\t\t\t1;\n"
     "\t\tEXIT g\n"
     "\t\tIS\n"
     "\t\t\t1\n"
     "\t\tIF\n"
     "\t\t\t(x) !=0 (0);\n"
     "\n"
     "\tSUBMODULE t\n"
     "\t\tENTRY a\n"
     "\t\tIS\n"
     "\t\t\tx\n"
     "\t\tIF\n"
     "\t\t\t1;\n"
     "\t\tEXIT a\n"
     "\t\tIS\n"
     "\t\t\tx\n"
     "\t\tIF\n"
     "\t\t\t0;\n"
     "\n"},
    {"ModesWithFlowsInvariantsAndInclusions",
     "DECL REAL x; REAL z; PARAM REAL p;\n"
     "MODES\n"
     "  IN m1 LET x' := -x; z' := p * x WHILE x > 0 and z < 1\n"
     "  IN m2 LET CONVEX({ x' := -x, x' := -2 x; z' := 0 })\n"
     "  IN m3 LET CONVEX({ x' := 0.1 }) WHILE true\n"
     "  IN m4 LET x' := 1; x' := 2\n",
     "DECL\n"
     "\tPARAM REAL p IN (NULL);\n"
     "\tREAL x;\n"
     "\tREAL z;\n"
     "\n"
     "MODES\n"
     "\tIN m1\n"
     "\tLET x' := -(x); z' := (p) * (x)\n"
     "\tWHILE ((x) > (0)) AND ((z) < (1))\n"
     "\n"
     "\tIN m2\n"
     "\tLET CONVEX( { \n"
     "\t\tx' := -(x),\n"
     "\t\tx' := (-2) * (x); z' := 0 } )\n"
     "\n"
     "\tIN m3\n"
     "\tLET x' := 13421773/134217728\n"
     "\tWHILE 1\n"
     "\n"
     "\tIN m4\n"
     "\tLET x' := 2\n"
     "\n"},
    {"JumpsOfEveryKind",
     "DECL REAL x; REAL z;\n"
     "INTERFACE i USES x; ENTRY p; EXIT q;\n"
     "SUBMODULES SUBMODULE s ENTRY e IS x IF x > 0; EXIT f IS x IF true;\n"
     "MODES IN m1 LET x' := -x IN m2 LET x' := -x IN m3 LET x' := -x\n"
     "JUMPS\n"
     "  FROM m1 IF x <= 1 SET x := 2 * x GOTO m2\n"
     "  FROM m2 WITH PROB 0.5 GOTO m1 WITH PROB 0.5 SET x := 0; z := 1 GOTO m3\n"
     "  FROM ::p IF x > 0 GOTO m1\n"
     "  FROM m3 GOTO ::q\n"
     "  FROM m1 GOTO s::e\n"
     "  FROM m2 IF x < 0 SET x := 1; x := 3 GOTO s::e\n"
     "  FROM s::f GOTO m2\n"
     "INITS IN m1 WHILE x > 0 IN m2\n"
     "TARGET x; x > 0;\n",
     "DECL\n"
     "\tREAL x;\n"
     "\tREAL z;\n"
     "\n"
     "INTERFACE i\n"
     "\tUSES x;\n"
     "\tENTRY p;\n"
     "\tEXIT q;\n"
     "\n\n"
     "SUBMODULES\n"
     "\tSUBMODULE s\n"
     "\t\tENTRY e\n"
     "\t\tIS\n"
     "\t\t\tx\n"
     "\t\tIF\n"
     "\t\t\t(x) > (0);\n"
     "\t\tEXIT f\n"
     "\t\tIS\n"
     "\t\t\tx\n"
     "\t\tIF\n"
     "\t\t\t1;\n"
     "\n"
     "MODES\n"
     "\tIN m1\n"
     "\tLET x' := -(x)\n"
     "\n"
     "\tIN m2\n"
     "\tLET x' := -(x)\n"
     "\n"
     "\tIN m3\n"
     "\tLET x' := -(x)\n"
     "\n"
     "JUMPS\n"
     "\tFROM m1 IF (x) <= (1) \n"
     "\tSET x := (2) * (x) GOTO m2\n"
     "\n"
     "\tFROM m2 \n"
     "\tWITH PROB 1/2 GOTO m1\n"
     "\tWITH PROB 1/2 SET x := 0z := 1 GOTO m3\n"
     "\n"
     "\tFROM ::p IF (x) > (0) \n"
     "\tGOTO m1\n"
     "\n"
     "\tFROM m3 \n"
     "\tGOTO ::q\n"
     "\n"
     "\tFROM m1 IF (x) > (0) \n"
     "\tGOTO s::e\n"
     "\n"
     "\tFROM m2 IF ((x) < (0)) AND ((x) > (0)) \n"
     "\tSET x := 3 GOTO s::e\n"
     "\n"
     "\tFROM s::f IF 1 \n"
     "\tGOTO m2\n"
     "\n"},
    {"OperatorPrecedence",
     "DECL REAL a; REAL b; REAL c;\n"
     "MODES\n"
     "  IN m1 LET a' := -a^b; b' := - a * b; c' := a / 2 * c WHILE a > 0 -> b > 0 or c > 0\n"
     "  IN m2 LET a' := a^b^c WHILE a > 0 -> b > 0 -> c > 0\n"
     "  IN m3 LET a' := 2 a^2; b' := a^2 b; c' := -2 a WHILE ! a > 0 -> b > 0\n"
     "  IN m4 LET a' := a - b - c WHILE a > 0 or b > 0 and c > 0\n"
     "  IN m5 LET a' := a + b * c WHILE a > 0 xor b > 0 or c > 0\n"
     "  IN m6 LET a' := (a + b) * c WHILE a > 0 and b > 0 nand c > 0\n"
     "  IN m7 LET a' := 1 WHILE (a > 0 or b > 0) and not (c > 0) AND TRUE || FALSE\n",
     "DECL\n"
     "\tREAL a;\n"
     "\tREAL b;\n"
     "\tREAL c;\n"
     "\n"
     "MODES\n"
     "\tIN m1\n"
     "\tLET a' := -((a) ^ (b)); b' := (-(a)) * (b); c' := ((a) / (2)) * (c)\n"
     "\tWHILE (((a) > (0)) IMPLIES ((b) > (0))) OR ((c) > (0))\n"
     "\n"
     "\tIN m2\n"
     "\tLET a' := ((a) ^ (b)) ^ (c)\n"
     "\tWHILE (((a) > (0)) IMPLIES ((b) > (0))) IMPLIES ((c) > (0))\n"
     "\n"
     "\tIN m3\n"
     "\tLET a' := ((2) * (a)) ^ (2); b' := (a) ^ ((2) * (b)); c' := (-2) * (a)\n"
     "\tWHILE (NOT((a) > (0))) IMPLIES ((b) > (0))\n"
     "\n"
     "\tIN m4\n"
     "\tLET a' := ((a) - (b)) - (c)\n"
     "\tWHILE ((a) > (0)) OR (((b) > (0)) AND ((c) > (0)))\n"
     "\n"
     "\tIN m5\n"
     "\tLET a' := (a) + ((b) * (c))\n"
     "\tWHILE (((a) > (0)) XOR ((b) > (0))) OR ((c) > (0))\n"
     "\n"
     "\tIN m6\n"
     "\tLET a' := ((a) + (b)) * (c)\n"
     "\tWHILE ((a) > (0)) AND (((b) > (0)) NAND ((c) > (0)))\n"
     "\n"
     "\tIN m7\n"
     "\tLET a' := 1\n"
     "\tWHILE (((((a) > (0)) OR ((b) > (0))) AND (NOT((c) > (0)))) AND (1)) OR (0)\n"
     "\n"},
    {"ComparisonsAndChains",
     "DECL REAL a; REAL b; REAL c;\n"
     "MODES\n"
     "  IN m1 LET a' := 1 WHILE a < b < c and a < b <= c and a <= b < c and a <= b <= c\n"
     "  IN m2 LET a' := 1 WHILE a == b and a != b and a >= b and a > b and a <= b and a < b\n",
     "DECL\n"
     "\tREAL a;\n"
     "\tREAL b;\n"
     "\tREAL c;\n"
     "\n"
     "MODES\n"
     "\tIN m1\n"
     "\tLET a' := 1\n"
     "\tWHILE (((((a) < (b)) AND ((b) < (c))) AND (((a) < (b)) AND ((b) <= (c)))) AND "
     "(((a) <= (b)) AND ((b) < (c)))) AND (((a) <= (b)) AND ((b) <= (c)))\n"
     "\n"
     "\tIN m2\n"
     "\tLET a' := 1\n"
     "\tWHILE ((((((a) == (b)) AND ((a) !=0 (b))) AND ((a) >= (b))) AND ((a) > (b))) AND ((a) <= (b))) AND "
     "((a) < (b))\n"
     "\n"},
    {"SignedLiteralsAndExponents",
     "DECL REAL x; REAL e;\n"
     "MODES IN m LET x' := x*-1; e' := 2*e+1 WHILE x > -2.5e-1 and x < 1E2 and x > e1 and x > -e5 and x < E5 - e-1\n",
     "DECL\n"
     "\tREAL e;\n"
     "\tREAL x;\n"
     "\n"
     "MODES\n"
     "\tIN m\n"
     "\tLET x' := (x) * (-1); e' := (2) * (0)\n"
     "\tWHILE (((((x) > (-1/4)) AND ((x) < (100))) AND ((x) > (0))) AND ((x) > (0))) AND ((x) < ((0) - (0)))\n"
     "\n"},
    {"KeywordsAsPrefixesAndIdentifiersAroundThem",
     "DECLREAL truex; REAL or1; REAL e1x; REAL ee1; REAL inf; REAL x_Y2;\n",
     "DECL\n"
     "\tREAL e1x;\n"
     "\tREAL ee1;\n"
     "\tREAL inf;\n"
     "\tREAL or1;\n"
     "\tREAL truex;\n"
     "\tREAL x_Y2;\n"
     "\n"},
    {"LargestIntegerLiteral", "DECL CONST REAL c := 9223372036854775807;",
     "DECL\n\tCONST INT c := 9223372036854775807;\n\n"},
    {"SmallestSubnormalRealLiteralKeepsItsValue", "DECL CONST REAL c := 1e-45; CONST REAL d := -8e-46;",
     "DECL\n\tCONST REAL c := 1/713623846352979940529142984724747568191373312;\n"
     "\tCONST REAL d := -1/713623846352979940529142984724747568191373312;\n\n"},
    {"RealLiteralWithOnlyZeroDigitsIsZero", "DECL CONST REAL c := -0.000e-400; CONST REAL d := 0e99;",
     "DECL\n\tCONST REAL c := 0;\n\tCONST REAL d := 0;\n\n"},
    {"LargestRealLiteral", "DECL CONST REAL c := 3.4028234e38;",
     "DECL\n\tCONST REAL c := 340282346638528859811704183484516925440;\n\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, HALReaderPrintTest, ::testing::ValuesIn(printCases), caseName<PrintCase>);

struct ErrorCase {
    const char* name;
    std::string input;
    const char* kind;
    std::string message;
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

using HALReaderErrorTest = ::testing::TestWithParam<ErrorCase>;

TEST_P(HALReaderErrorTest, ReportsTheFirstError)
{
    const Outcome outcome = readText(GetParam().input);
    EXPECT_EQ("", outcome.printed);
    EXPECT_EQ(GetParam().message, outcome.error);
    EXPECT_EQ(GetParam().kind, outcome.errorKind);
}

const char* const syntax = "ParserException";
const char* const model = "HSException";
const std::string bySum =
    "Division by a sum: the divisor must multiply out to a single term, a number times powers of variables";
const std::string withRemainder = "Division with a remainder: the divisor must divide every term of the dividend";
const std::string byShiftedSum =
    "Division by a sum: a convergent variable stands for its offset from the equilibrium plus the equilibrium, and the "
    "divisor must multiply out to a single term, a number times powers of variables";
const std::string exponentWithRemainder = "Division with a remainder in an exponent: an exponent must be a whole "
                                          "number of 0 or more, and every division in it must come out whole";
const std::string realExponent =
    "Real number in an exponent: an exponent must be a whole number of 0 or more, written with integers";

const ErrorCase errorCases[] = {
    // Syntax errors: the expected list names up to four tokens.
    {"MissingSemicolonAtEnd", "DECL REAL x", syntax, "1.12: syntax error, unexpected end of file, expecting SEMICOLON"},
    {"UnclosedInterval", "DECL REAL x IN [0,1;", syntax,
     "1.20: syntax error, unexpected SEMICOLON, expecting RPAREN or RBRACKET"},
    {"ThreeExpected", "DECL REAL x IN [1, -INF);", syntax,
     "1.20: syntax error, unexpected MINUS, expecting INF or REALVALUE or INTVALUE"},
    {"IntTypeIsUnknown", "DECL INT x;", syntax, "1.6-8: syntax error, unexpected INTEGER, expecting end of file"},
    {"IntegerIsIntFollowedByLetters", "DECL INTEGER x;", syntax,
     "1.6-8: syntax error, unexpected INTEGER, expecting end of file"},
    {"BoolTypeIsUnknown", "DECL PARAM BOOL x;", syntax, "1.12-15: syntax error, unexpected BOOLEAN, expecting REAL"},
    {"MoreThanFourExpected", "DECL REAL x;\nMODES IN m LET x' := ;", syntax, "2.22: syntax error, unexpected SEMICOLON"},
    {"SemicolonAfterLastEquation", "DECL REAL x;\nMODES IN m LET x' := -x; ", syntax,
     "2.26: syntax error, unexpected end of file, expecting IDENTIFIER"},
    {"SemicolonAfterLastUpdate", "DECL REAL x;\nMODES IN a LET x' := -x\nJUMPS FROM a IF true SET x := 1; GOTO a",
     syntax, "3.34-37: syntax error, unexpected GOTO, expecting IDENTIFIER"},
    {"IntegerProbability", "DECL REAL x;\nMODES IN a LET x' := -x IN b LET x' := x\nJUMPS FROM a WITH PROB 1 GOTO b",
     syntax, "3.24: syntax error, unexpected INTVALUE, expecting REALVALUE"},
    {"GuardOnSubmoduleExit",
     "DECL REAL x;\nSUBMODULES SUBMODULE s ENTRY p IS x IF true; EXIT q IS x IF true;\n"
     "MODES IN m LET x' := -x\nJUMPS FROM s::q IF x > 0 GOTO m",
     syntax, "4.17-18: syntax error, unexpected IF, expecting WITH or SET or GOTO"},
    {"TwoTermsAfterLiteral", "DECL REAL x;\nMODES IN m LET x' := 2 x x", syntax,
     "2.26: syntax error, unexpected IDENTIFIER, expecting end of file"},
    {"LiteralWithSignAfterVariable", "DECL REAL x;\nTARGET x-1;", syntax,
     "2.9-10: syntax error, unexpected INTVALUE, expecting SEMICOLON"},
    {"UnchainableComparison", "DECL REAL x;\nTARGET x < x > x;", syntax,
     "2.14: syntax error, unexpected GE, expecting SEMICOLON"},
    {"EqualityDoesNotChain", "DECL REAL x;\nTARGET x == x == x;", syntax,
     "2.15-16: syntax error, unexpected EQ, expecting SEMICOLON"},
    {"OnlyLessThanChains", "DECL REAL x;\nTARGET x < x == x;", syntax,
     "2.14-15: syntax error, unexpected EQ, expecting SEMICOLON"},
    {"NoUpdateBeforeInterfaceExit",
     "DECL REAL x;\nINTERFACE i USES x; ENTRY p; EXIT q;\nMODES IN m LET x' := -x\nJUMPS FROM m SET x := 1 GOTO ::q",
     syntax, "4.30: syntax error, unexpected COLON, expecting IDENTIFIER"},
    // The probabilistic target is complete at its name, which must be a mode.
    {"ProbabilisticTargetIsAMode",
     "DECL REAL x;\nSUBMODULES SUBMODULE s ENTRY p IS x IF true; EXIT q IS x IF true;\n"
     "MODES IN m LET x' := -x\nJUMPS FROM m WITH PROB 0.5 GOTO s::p",
     syntax, "4.14-33: The mode s is undefined"},
    {"ImplicationToArithmetic", "DECL REAL x; REAL y;\nTARGET x > 0 -> y;", syntax,
     "2.18: syntax error, unexpected SEMICOLON"},
    {"CommentWithoutFinalNewline", "DECL REAL x; // the end", syntax,
     "1.14: syntax error, unexpected SLASH, expecting end of file"},
    {"CommentWithCarriageReturn", "DECL REAL x; // comment\r\nREAL y;\n", syntax,
     "1.14: syntax error, unexpected SLASH, expecting end of file"},
    {"EndOfFileAfterUnknownByte", "DECL REAL x $", syntax,
     "1.13: syntax error, unexpected end of file, expecting SEMICOLON"},
    // Semantic errors carry the location of the production.
    {"JumpToUndefinedMode", "DECL REAL x;\nMODES IN m LET x' := -x\nJUMPS FROM m GOTO n", syntax,
     "3.14-19: The mode n is undefined"},
    {"JumpFromUndefinedMode", "DECL REAL x;\nMODES IN m LET x' := -x\nJUMPS FROM m1 GOTO m", syntax,
     "3.7-13: The mode m1 is undefined"},
    {"UndefinedModeBeforeSyntaxError", "DECL REAL x;\nMODES IN b LET x' := x\nJUMPS FROM a WITH PROB 1 GOTO b",
     syntax, "3.7-12: The mode a is undefined"},
    {"SetGotoUndefinedMode", "DECL REAL x;\nMODES IN m LET x' := -x\nJUMPS FROM m SET x := 1 GOTO n", syntax,
     "3.14-30: The mode n is undefined"},
    {"ProbabilisticJumpToUndefinedMode",
     "DECL REAL x;\nMODES IN m LET x' := -x\nJUMPS FROM m WITH PROB 0.5 GOTO m WITH PROB 0.5 GOTO n", syntax,
     "3.35-54: The mode n is undefined"},
    {"InputConvergentTo", "DECL\nINPUT REAL u CONVERGENT TO 0;", syntax, "1.5-2.29: input variable cannot be convergent"},
    {"ConvergentInput", "DECL CONVERGENT INPUT REAL u;", syntax, "1.6-29: input variable cannot be convergent"},
    {"EntryWithoutInterface", "DECL REAL x;\nMODES IN m LET x' := -x\nJUMPS FROM ::p GOTO m", syntax,
     "3.7-14: The automaton has no interface"},
    {"ExitWithoutInterface", "DECL REAL x;\nMODES IN m LET x' := -x\nJUMPS FROM m GOTO ::q", syntax,
     "3.14-21: The automaton has no interface"},
    {"UnknownInterfaceEntry",
     "DECL REAL x;\nINTERFACE i USES x; ENTRY p; EXIT q;\nMODES IN m LET x' := -x\nJUMPS FROM ::q GOTO m", syntax,
     "4.7-14: The interface has no entry \"q\"."},
    {"UnknownInterfaceExit",
     "DECL REAL x;\nINTERFACE i USES x; ENTRY p; EXIT q;\nMODES IN m LET x' := -x\nJUMPS FROM m GOTO ::p", syntax,
     "4.14-21: The interface has no exit \"p\"."},
    {"UnknownSourceSubmodule", "DECL REAL x;\nMODES IN m LET x' := -x\nJUMPS FROM s::p GOTO m", syntax,
     "3.7-15: The submodule s is undefined "},
    {"UnknownSubmoduleExit",
     "DECL REAL x;\nSUBMODULES SUBMODULE s ENTRY p IS x IF true; EXIT q IS x IF true;\n"
     "MODES IN m LET x' := -x\nJUMPS FROM s::p GOTO m",
     syntax, "4.7-15: The submodule s has no exit \"p\"."},
    {"UnknownTargetSubmodule", "DECL REAL x;\nMODES IN m LET x' := -x\nJUMPS FROM m GOTO s::p", syntax,
     "3.14-22: The submodule s is undefined."},
    {"UnknownSubmoduleEntry",
     "DECL REAL x;\nSUBMODULES SUBMODULE s ENTRY p IS x IF true; EXIT q IS x IF true;\n"
     "MODES IN m LET x' := -x\nJUMPS FROM m SET x := 0 GOTO s::q",
     syntax, "4.14-33: The submodule s has no entry q."},
    {"RealLiteralBeyondSinglePrecision", "DECL REAL x;\nCONST REAL c := 1e39;", syntax,
     "2.17-20: real literal 1e39 is out of range"},
    {"NegativeRealLiteralBeyondSinglePrecision", "DECL REAL x IN [-4e38, 0];", syntax,
     "1.17-21: real literal -4e38 is out of range"},
    {"RealLiteralBelowSinglePrecision", "DECL REAL x;\nCONST REAL c := 1e-46;", syntax,
     "2.17-21: real literal 1e-46 is out of range (it would read as 0)"},
    {"NegativeRealLiteralBelowDoublePrecision", "DECL REAL x IN [-0.0001e-400, 0];", syntax,
     "1.17-28: real literal -0.0001e-400 is out of range (it would read as 0)"},
    {"IntegerLiteralBeyond64Bits", "DECL REAL x;\nCONST REAL c := 9223372036854775808;", syntax,
     "2.17-35: integer literal 9223372036854775808 is out of range"},
    {"NegativeIntegerLiteralBeyond64Bits", "DECL REAL x IN [-9223372036854775809, 0];", syntax,
     "1.17-36: integer literal -9223372036854775809 is out of range"},
    {"ConstantOverStateVariable", "DECL REAL x;\nCONST REAL c := 2 * x;", syntax,
     "2.1-22: constant c is not defined by a constant term"},
    {"ConstantOverParameter", "DECL PARAM REAL p;\nCONST REAL c := p + 1;", syntax,
     "2.1-22: constant c is not defined by a constant term"},
    {"ConstantOverOutput", "DECL OUTPUT REAL y;\nCONST REAL c := y * 2;", syntax,
     "2.1-22: constant c is not defined by a constant term"},
    {"ConstantOverInput", "DECL INPUT REAL u;\nCONST REAL c := -u;", syntax,
     "2.1-19: constant c is not defined by a constant term"},
    // A division by a term that is 0, constants replaced by their
    // definitions, is refused where it is written, wherever it stands.
    {"DivisionByZeroInFlow", "DECL REAL x;\nMODES IN m LET x' := -x / 0", syntax, "2.22-27: Division by zero"},
    {"DivisionByZeroConstantInInvariant", "DECL REAL x;\nCONST REAL c := 0.0;\nMODES IN m LET x' := -x WHILE x / c < 1",
     syntax, "3.31-35: Division by zero"},
    {"DivisionByZeroDifferenceInGuard", "DECL REAL x;\nMODES IN m LET x' := -x\nJUMPS FROM m IF 1 / (1 - 1) > x GOTO m",
     syntax, "3.17-27: Division by zero"},
    {"DivisionByZeroProductInReset",
     "DECL REAL x;\nCONST REAL c := 1 - 1;\nMODES IN m LET x' := -x\nJUMPS FROM m SET x := x / (2 * c) GOTO m", syntax,
     "4.23-33: Division by zero"},
    {"DivisionByVanishingPolynomial", "DECL REAL x;\nMODES IN m LET x' := x / (x - x)", syntax,
     "2.22-32: Division by zero"},
    {"DivisionByZeroInConstantDefinition", "DECL CONST REAL c := 1 / (0.5 - 1/2);", syntax, "1.22-36: Division by zero"},
    {"DivisionByZeroInExponent", "DECL REAL x;\nMODES IN m LET x' := -x ^ (2 / 0)", syntax, "2.28-32: Division by zero"},
    {"DivisionByZeroInTarget", "DECL REAL x;\nTARGET x / 0 > 0;", syntax, "2.8-12: Division by zero"},
    // So is every other division that the translation cannot do: by a sum,
    // or with a remainder. The divisor counts as it multiplies out, with a
    // convergent variable shifted to its equilibrium and a parameter or
    // interval constant as a symbol of its own.
    {"DivisionWithRemainderInFlow", "DECL REAL x; REAL y;\nMODES IN m LET x' := -x / y", syntax,
     "2.22-27: " + withRemainder},
    {"DivisionBySumInInvariant", "DECL REAL x; REAL y;\nMODES IN m LET x' := -x WHILE x / (y + 1) > 0", syntax,
     "2.31-41: " + bySum},
    {"DivisionWithRemainderInGuard",
     "DECL REAL x; REAL y;\nMODES IN m LET x' := -x\nJUMPS FROM m IF x * y / (2 * x * x) > 1 GOTO m", syntax,
     "3.17-35: " + withRemainder},
    {"DivisionBySumInReset",
     "DECL REAL x; REAL y;\nMODES IN m LET x' := -x\nJUMPS FROM m SET x := (x * y + x) / (y + 1) GOTO m", syntax,
     "3.23-43: " + bySum},
    {"DivisionByIntervalConstantInDefinition", "DECL CONST REAL k IN [1, 2];\nCONST REAL c := 1 / k;", syntax,
     "2.17-21: " + withRemainder},
    {"DivisionWithRemainderInSubmodulePort", "DECL REAL x; REAL y;\nSUBMODULES SUBMODULE s ENTRY p IS x / y IF true;",
     syntax, "2.35-39: " + withRemainder},
    {"DivisionByZeroThroughAParameter", "DECL REAL x; PARAM REAL p IN [1, 2];\nMODES IN m LET x' := -x / (p - p)",
     syntax, "2.22-33: Division by zero"},
    {"DivisionByZeroOfADividendThatDoesNotTranslate", "DECL REAL x; REAL y;\nMODES IN m LET x' := x^y / (y - y)",
     syntax, "2.22-34: Division by zero"},
    {"DivisionBySumThroughTheEquilibrium", "DECL REAL x CONVERGENT TO 1; REAL y;\nMODES IN m LET x' := -x * y / x",
     syntax, "2.22-31: " + byShiftedSum},
    // The shift is named also where the divisor was translated before.
    {"DivisionBySumThroughAnEquilibriumReadBefore",
     "DECL REAL x CONVERGENT TO 1; REAL y;\nMODES IN m LET x' := -x / 2; y' := -y / x", syntax,
     "2.36-41: " + byShiftedSum},
    // A constant in an exponent stands for its definition as well.
    {"DivisionWithRemainderThroughAConstantExponent",
     "DECL REAL x; REAL y; CONST REAL n := 2;\nMODES IN m LET x' := -x^n / y", syntax, "2.22-29: " + withRemainder},
    // An exponent that is no whole number is refused at its power, wherever
    // it stands, though its value may be whole in the end: the translation
    // takes every division in it as it comes.
    {"ExponentWithRemainderInFlow", "DECL REAL x;\nMODES IN m LET x' := -x^(1/2)", syntax,
     "2.23-29: " + exponentWithRemainder},
    {"RealExponentInInvariant", "DECL REAL x;\nMODES IN m LET x' := -x WHILE x^0.5 > 0", syntax,
     "2.31-35: " + realExponent},
    {"WholeRealExponentInGuard", "DECL REAL x;\nMODES IN m LET x' := -x\nJUMPS FROM m IF x^2.0 > 1 GOTO m", syntax,
     "3.17-21: " + realExponent},
    {"ExponentWithRemainderInReset", "DECL REAL x;\nMODES IN m LET x' := -x\nJUMPS FROM m SET x := x^(3/2) GOTO m",
     syntax, "3.23-29: " + exponentWithRemainder},
    {"ExponentWithRemainderInDefinition", "DECL CONST REAL c := 2^(1/2);", syntax, "1.22-28: " + exponentWithRemainder},
    {"RealExponentInEquilibrium", "DECL REAL x CONVERGENT TO 2^0.5;", syntax, "1.27-31: " + realExponent},
    {"ExponentWithRemainderInTarget", "DECL REAL x;\nTARGET x^(1/2) > 0;", syntax, "2.8-14: " + exponentWithRemainder},
    {"RealExponentInSubmodulePort", "DECL REAL x;\nSUBMODULES SUBMODULE s ENTRY p IS x^0.5 IF true;", syntax,
     "2.35-39: " + realExponent},
    {"ExponentWithRemainderThroughAConstant", "DECL REAL x; CONST REAL h := 1/2;\nMODES IN m LET x' := -x^h", syntax,
     "2.23-25: " + exponentWithRemainder},
    {"WholeExponentWithARemainderOnTheWay", "DECL REAL x;\nMODES IN m LET x' := -x^((1/2) * 2)", syntax,
     "2.23-35: " + exponentWithRemainder},
    {"ExponentWithRemainderInAnExponent", "DECL REAL x;\nMODES IN m LET x' := -x^(2^(1/2))", syntax,
     "2.26-32: " + exponentWithRemainder},
    // Errors of the model carry no location.
    {"UndeclaredVariableInTarget", "DECL REAL x;\nTARGET z > 0;", model, "No such variable: z"},
    {"UndeclaredVariableBeforeSyntaxError", "TARGET x-1;", model, "No such variable: x"},
    {"UndeclaredVariableInInits", "DECL REAL x;\nINITS IN m WHILE y > 0", model, "No such variable: y"},
    {"UsedVariableTwice", "DECL REAL a;\nINTERFACE i USES a, a;", model,
     "Interface uses two variables with same name or a single variable more then once"},
    {"InterfaceEntryTwice", "DECL REAL a;\nINTERFACE i USES a; ENTRY p; ENTRY p;", model,
     "Interface contains two (entry or exit) ports with same name"},
    {"InterfaceExitTwice", "DECL REAL a;\nINTERFACE i USES a; EXIT p; EXIT p;", model,
     "Interface contains two (entry or exit) ports with same name"},
    {"SubmoduleEntryTwice",
     "DECL REAL x;\nSUBMODULES SUBMODULE s ENTRY p IS x IF true; ENTRY p IS x IF true; EXIT q IS x IF true;", model,
     "Submodule contains two (entry or exit) ports with same name"},
};

INSTANTIATE_TEST_SUITE_P(Cases, HALReaderErrorTest, ::testing::ValuesIn(errorCases), caseName<ErrorCase>);

// What the translation can divide stays readable: by a number other than 0,
// and by a single term that divides every term of the dividend, counted as
// the divisor multiplies out and with convergent variables shifted to their
// equilibria. A dividend that the translation refuses on its own (an
// exponent it cannot take, a number too large) is left to the later stages.
TEST(HALReaderDivisionTest, DivisionsTheTranslationCanDoAreRead)
{
    const std::string declarations = "DECL REAL x; REAL y; CONST REAL c := 4;\nMODES IN m LET x' := ";
    for (const char* flow : {"-x / 2", "-x / c", "-(x * y + x^2) / (2 x)", "0 / y", "-(x * y) / ((y + 1) - 1)",
                             "-x^(4 / 2)", "-x^y / y", "-x^(2^2) / y", "2^100000 * x / y"}) {
        EXPECT_EQ("", readText(declarations + flow).error) << flow;
    }
    EXPECT_EQ("", readText("DECL REAL x CONVERGENT TO 1;\nMODES IN m LET x' := -(x^2 - x) / (x - 1)").error);
    // A quantity bounded to a single number is that number in a flow split
    // at it, where this dividend is 0, and a symbol elsewhere: the reader
    // cannot tell which.
    EXPECT_EQ("", readText("DECL REAL x; PARAM REAL p IN [1, 1];\nMODES IN m LET x' := -x + (p - 1) / x").error);
}

// Exponents the translation refuses for anything but a fraction or a real
// number keep their own, later refusals: a variable, parameter or interval
// constant in them, a power in them, a negative value. Whole ones are read.
TEST(HALReaderExponentTest, OtherExponentsAreLeftToTheLaterStages)
{
    const std::string declarations = "DECL REAL x; REAL y; PARAM REAL p IN [1, 2]; CONST REAL k IN [1, 2];\n"
                                     "CONST REAL n := 3;\nMODES IN m LET x' := ";
    for (const char* flow : {"-x^(4/2)", "-x^n", "-x^((0 - 6) / (0 - 2))", "-x^y", "-x^p", "-x^k", "-x^(k * 0.5)",
                             "-x^(2^2)", "-x^(-1)", "-x^(9223372036854775807 * 2 / 4)"}) {
        EXPECT_EQ("", readText(declarations + flow).error) << flow;
    }
}

// The reader translates the operands of each division once: a division read
// later meets the earlier ones as translated already, so that neither
// re-translating nor what the earlier ones spent keeps it from being told
// (here each chain re-translated at every level spent what all the
// translations of a file may spend, and the later refusal was left to the
// proof, without its position).
TEST(HALReaderDivisionTest, LaterRefusalKeepsItsPositionAfterADeepChain)
{
    struct Chain {
        const char* level; // %s stands for the level below
        int levels;
    };
    for (const Chain& chain : {Chain{"(%s + 0.3) / 0.7", 400}, Chain{"%s / 0.3", 900}}) {
        SCOPED_TRACE(chain.level);
        std::string term = "x";
        for (int i = 0; i < chain.levels; ++i) {
            std::string level = chain.level;
            term = level.replace(level.find("%s"), 2, "(" + term + ")");
        }
        const Outcome outcome = readText("DECL REAL x; REAL y;\nMODES IN a LET x' := -x WHILE " + term +
                                         " > 0\n  IN b LET x' := -x / y; y' := -y\n");
        EXPECT_EQ("3.18-23: " + withRemainder, outcome.error);
    }
}

TEST(HALReaderFileTest, MissingFileIsReportedWithoutLocation)
{
    const Outcome outcome = readFile("/nonexistent/m.hal");
    EXPECT_EQ("could not open /nonexistent/m.hal", outcome.error);
    EXPECT_EQ("ParserException", outcome.errorKind);
}

TEST(HALReaderFileTest, ReadReturnsTheAutomatonItWasGiven)
{
    const TempFile file("DECL REAL x;\nMODES IN m LET x' := -x\n");
    resetScanner();
    parser::HALReader reader(file.path(), false);
    const auto automaton = hsys::HSAutomaton::create();
    EXPECT_EQ(automaton, reader.read(automaton));
    EXPECT_EQ(automaton, reader.getModel());
    EXPECT_TRUE(automaton->hasModes());
    EXPECT_NE(nullptr, automaton->mode("m"));
    HALin = nullptr;
}

TEST(HALReaderFileTest, ErrorKeepsWhatWasReadBefore)
{
    const TempFile file("DECL REAL x;\nMODES IN m LET x' := -x\nJUMPS FROM m GOTO n\n");
    resetScanner();
    parser::HALReader reader(file.path(), false);
    const auto automaton = hsys::HSAutomaton::create();
    EXPECT_THROW(reader.read(automaton), parser::ParserException);
    EXPECT_NE(nullptr, automaton->mode("m"));
    EXPECT_FALSE(automaton->hasBranches());
    std::fclose(HALin);
    HALin = nullptr;
}

// A reader may be asked twice: the second read starts where the first left
// the scanner, so its locations continue the first file's count.
TEST(HALReaderFileTest, SecondReadOfOneReader)
{
    const TempFile file("DECL REAL x;\nMODES IN m LET x' := -x\n");
    resetScanner();
    parser::HALReader reader(file.path(), false);
    const auto first = reader.read(hsys::HSAutomaton::create());
    const auto second = reader.read(hsys::HSAutomaton::create());
    EXPECT_NE(first, second);
    std::ostringstream firstText;
    std::ostringstream secondText;
    firstText << *first;
    secondText << *second;
    EXPECT_EQ(firstText.str(), secondText.str());
    EXPECT_EQ(5u, loc.end.line);
    HALin = nullptr;
}

// With the trace on, the scanner and the parser log every step on standard
// error, and an error shows the parser releasing its stack before the
// exception leaves.
TEST(HALReaderTraceTest, TraceShowsScannerParserAndCleanUp)
{
    ::testing::internal::CaptureStderr();
    const Outcome outcome = readText("DECL REAL x", true);
    const std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ("1.12: syntax error, unexpected end of file, expecting SEMICOLON", outcome.error);
    for (const char* line : {"Starting parse", "--accepting rule at line ", "(\"DECL\")", "--EOF (start condition 0)",
                             "Reducing stack by rule 16 (line ", "Next token is token IDENTIFIER (1.11: )",
                             "Exception caught: cleaning lookahead and stack"}) {
        EXPECT_NE(std::string::npos, trace.find(line)) << line;
    }

    // Without it nothing is logged.
    ::testing::internal::CaptureStderr();
    readText("DECL REAL x");
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
}

TEST(HALReaderDepthTest, DeepExpressionsAreRefused)
{
    std::string sum = "x";
    for (int i = 1; i < 1000; ++i) {
        sum += "+x";
    }
    // 1000 levels are accepted ...
    Outcome outcome = readText("DECL REAL x;\nMODES IN m LET x' := " + sum + "\n");
    EXPECT_EQ("", outcome.error);
    EXPECT_NE(std::string::npos, outcome.printed.find("LET x' := (((((("));

    // ... one more is not, whether the tree leans left or right.
    outcome = readText("DECL REAL x;\nMODES IN m LET x' := " + sum + "+x\n");
    EXPECT_EQ("2.22-2022: expression nested more than 1000 levels deep", outcome.error);

    outcome = readText("DECL REAL x;\nTARGET " + std::string(5000, '-') + "x;\n");
    EXPECT_EQ("2.4008-5008: expression nested more than 1000 levels deep", outcome.error);

    outcome = readText("DECL REAL x;\nTARGET " + std::string(5000, '!') + "x > 0;\n");
    EXPECT_EQ("2.4009-5012: expression nested more than 1000 levels deep", outcome.error);

    // Parentheses alone add no level.
    outcome = readText("DECL REAL x;\nTARGET " + std::string(5000, '(') + "x" + std::string(5000, ')') + ";\n");
    EXPECT_EQ("", outcome.error);
}

// A use of a constant stands for its definition, so a chain of constants
// defined through each other counts as nesting: the chain is refused where it
// grows too deep, whether its links add an operator or not, and so is a chain
// of equilibria.
TEST(HALReaderDepthTest, DeepChainsOfDefinitionsAreRefused)
{
    struct Chain {
        const char* first;
        const char* link; // %p stands for the previous name, %n for the new one
        std::string error;
    };
    const Chain chains[] = {
        {"CONST REAL c0 := 1;", "CONST REAL %n := %p + 1;", "501.20-27: expression nested more than 1000 levels deep"},
        {"CONST REAL c0 := 1;", "CONST REAL %n := %p;", "1000.1-24: expression nested more than 1000 levels deep"},
        {"REAL c0;", "REAL %n CONVERGENT TO %p;", "1001.1-30: expression nested more than 1000 levels deep"},
    };
    for (const Chain& chain : chains) {
        SCOPED_TRACE(chain.link);
        std::string text = std::string("DECL ") + chain.first + "\n";
        for (int i = 1; i < 3000; ++i) {
            std::string line = chain.link;
            line.replace(line.find("%n"), 2, "c" + std::to_string(i));
            line.replace(line.find("%p"), 2, "c" + std::to_string(i - 1));
            text += line + "\n";
        }
        EXPECT_EQ(chain.error, readText(text).error);
    }
}

// Up to 10000 parentheses and prefix operators may be open at once; the
// next one is refused as soon as it is read, before the parse stack takes
// memory in proportion to the file.
TEST(HALReaderDepthTest, NestingIsBoundedExactly)
{
    const std::string tooDeep = "parentheses and prefix operators nested more than 10000 levels deep";
    const auto repeat = [](const std::string& part, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) {
            text += part;
        }
        return text;
    };
    // Each term keeps within the 1000 levels of an expression: parentheses
    // add none, and at most 999 prefix operators stand over the leaf.
    struct Case {
        const char* name;
        std::string opened; // 10000 levels
        std::string term;
        std::string closed;
    };
    const Case cases[] = {
        {"parentheses", repeat("(", 10000), "x", repeat(")", 10000)},
        {"minus", repeat("-", 999) + repeat("(", 9001), "x", repeat(")", 9001)},
        {"not", repeat("!", 998) + repeat("(", 9002), "x > 0", repeat(")", 9002)},
        {"alternating", repeat("(-", 999) + repeat("(", 8002), "x", repeat(")", 8002 + 999)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(10000u, c.opened.size());
        EXPECT_EQ("", readText("DECL REAL x;\nTARGET " + c.opened + c.term + c.closed + ";\n").error);
        // "TARGET " takes the first 7 columns.
        EXPECT_EQ("2.10008: " + tooDeep,
                  readText("DECL REAL x;\nTARGET " + c.opened + "(" + c.term + ")" + c.closed + ";\n").error);
    }

    // A binary minus opens nothing, and closed levels are free again.
    const std::string deep = repeat("(", 10000) + "x" + repeat(")", 10000);
    EXPECT_EQ("", readText("DECL REAL x;\nTARGET x - " + deep + " - " + deep + ";\n").error);

    // A file of nothing but openers ends at the first one too many.
    for (const char* opener : {"(", "-", "!"}) {
        SCOPED_TRACE(opener);
        EXPECT_EQ("2.10008: " + tooDeep, readText("DECL REAL x;\nTARGET " + repeat(opener, 1000000)).error);
    }
}

// A single token, comment (from "//" to the line end) or run of blanks may
// be 65536 bytes long; one byte more ends the read, with a location that
// spans the match.
TEST(HALReaderScannerTest, OverlongMatchesAreRefused)
{
    const std::size_t bound = 65536;
    const std::string tooLong = "token or comment longer than 65536 bytes";
    struct Case {
        const char* name;
        std::string before;
        std::size_t lead; // the last bytes of `before` belong to the match
        char filler;
        std::string after;
        std::string refusedAt; // for a match of bound + 1 bytes
    };
    const Case cases[] = {
        {"identifier", "DECL REAL ", 0, 'a', ";\n", "1.11-65547"},
        {"real literal", "DECL CONST REAL c := 0.", 2, '1', ";\n", "1.22-65558"},
        {"blanks", "DECL", 0, ' ', "REAL x;\n", "1.5-65541"},
        {"comment", "DECL REAL x;\n//", 2, 'c', "\n", "2.1-65537"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ("", readText(c.before + std::string(bound - c.lead, c.filler) + c.after).error);
        EXPECT_EQ(c.refusedAt + ": " + tooLong,
                  readText(c.before + std::string(bound + 1 - c.lead, c.filler) + c.after).error);
    }

    // Far longer matches end the read long before they end.
    const std::string huge(1000000, 'a');
    const std::string error = readText("DECL REAL " + huge + ";\n").error;
    EXPECT_EQ(0u, error.rfind("1.11-", 0)) << error;
    EXPECT_NE(std::string::npos, error.find(": " + tooLong)) << error;
    // The comment never reaches its line end, so the scanner falls back to
    // its first "/".
    EXPECT_EQ("2.1: " + tooLong, readText("DECL REAL x;\n//" + huge + "\n").error);

    // At the bound the match is read whole.
    const std::string longest(bound, 'a');
    EXPECT_EQ("DECL\n\tREAL " + longest + ";\n\n", readText("DECL REAL " + longest + ";\n").printed);
}

// An input that never ends (a device, an open pipe) must not keep the reader
// busy for ever: the read stops at a bound on the whole input's length.
TEST(HALReaderScannerTest, OverlongInputIsRefused)
{
    const std::size_t bound = 16777216;
    const std::string tooLong = "HAL input longer than 16777216 bytes";
    // Comment lines, then empty lines up to `size` bytes.
    const auto padded = [](std::size_t size) {
        std::string text = "DECL REAL x;\n";
        while (text.size() + 11 <= size) {
            text += "// comment\n";
        }
        return text + std::string(size - text.size(), '\n');
    };
    const auto lineAtEnd = [](const std::string& text) {
        return std::to_string(std::count(text.begin(), text.end(), '\n') + 1);
    };

    // Right at the bound everything still reads.
    const Outcome outcome = readText(padded(bound));
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ("DECL\n\tREAL x;\n\n", outcome.printed);

    // Beyond it, the token that takes the one byte past the bound reports it.
    const std::string text = padded(bound - 3);
    EXPECT_EQ(lineAtEnd(text) + ".1-4: " + tooLong, readText(text + "abcdef").error);
    const std::string longer = padded(bound) + "\n";
    EXPECT_EQ(lineAtEnd(longer) + ".1: " + tooLong, readText(longer).error);

    // A device that never ends; its bytes start no token.
    EXPECT_EQ("1.1-16777217: " + tooLong, readFile("/dev/zero").error);
}

struct EchoCase {
    const char* name;
    std::string input;
    std::string echo;
    std::string printed;
};

void PrintTo(const EchoCase& c, std::ostream* os)
{
    *os << c.name;
}

using HALReaderEchoTest = ::testing::TestWithParam<EchoCase>;

// Bytes that start no token are copied to the echo stream and skipped.
TEST_P(HALReaderEchoTest, CopiesUnrecognisedBytes)
{
    const Outcome outcome = readText(GetParam().input);
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ(GetParam().echo, outcome.echo);
    EXPECT_EQ(GetParam().printed, outcome.printed);
}

const EchoCase echoCases[] = {
    {"UpperCaseLetterBeforeIdentifier", "DECL REAL Foo;", "F", "DECL\n\tREAL oo;\n\n"},
    {"CarriageReturns", "DECL\r\nREAL x;\r\n", "\r\r", "DECL\n\tREAL x;\n\n"},
    {"IntegerWithPoint", "DECL CONST REAL c := 5.;", ".", "DECL\n\tCONST INT c := 5;\n\n"},
    {"UnknownBytes", std::string("DECL #REAL $x;@ \0 ~\x80", 20), std::string("#$@\0~\x80", 6),
     "DECL\n\tREAL x;\n\n"},
    {"SingleEqualsAndAmpersand", "DECL REAL x;\nMODES IN m LET x' := 1 WHILE x => 0 && x !== 1 &", "==&",
     "DECL\n\tREAL x;\n\nMODES\n\tIN m\n\tLET x' := 1\n\tWHILE ((x) > (0)) AND ((x) !=0 (1))\n\n"},
    {"TabAndUnknownBytesAcrossLines", "DECL\n\t#REAL x;\n$", "#$", "DECL\n\tREAL x;\n\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, HALReaderEchoTest, ::testing::ValuesIn(echoCases), caseName<EchoCase>);

// Locations of tokens count bytes; what precedes a token without being one
// (an unrecognised byte) belongs to the token's location.
TEST(HALReaderLocationTest, TokenLocationsCountBytes)
{
    EXPECT_EQ("1.5-7: syntax error, unexpected IDENTIFIER, expecting end of file", readText("    abc").error);
    EXPECT_EQ("1.2-4: syntax error, unexpected IDENTIFIER, expecting end of file", readText("\tabc").error);
    EXPECT_EQ("2.1-4: syntax error, unexpected IDENTIFIER, expecting end of file", readText("\nFabc").error);
    EXPECT_EQ("1.1: syntax error, unexpected SEMICOLON, expecting end of file", readText(";").error);
    EXPECT_EQ("2.1-2: syntax error, unexpected IDENTIFIER, expecting end of file", readText("// x\nab").error);
}

} // namespace
