#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "config/config.h"
#include "config/config_reader.h"
#include "support/captured_streams.h"
#include "utils/convert.h"
#include "utils/exception.h"

namespace {

using Captured = test_support::CapturedStreams;

// The command line and the INI file change the process-wide store; every
// test puts the entries it touches back to their defaults. Doing so before
// the test as well gives the store its own values, so that reading the file,
// which changes values in place, leaves the registered table alone.
class ConfigReaderTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        config::Config::minLyapunovFunctionExponent(0u);
        config::Config::maxLyapunovFunctionExponent(2u);
        config::Config::stabilityMethod(config::StabilityMethod::PIECEWISE);
        config::Config::splitHeuristic(config::SplitHeuristic::ZIPPER);
        config::Config::filename("");
        config::Config& store = utils::Singleton<config::Config>::instance();
        store.value("Solver", "SmallPositiveValue", 1e-09);
        store.value("Numbers", "ClosenessMargin", 1e-06);
        store.value("SDPA", "Summary", false);
        store.value("SOSSolver", "Summary", false);
        store.value("CSDP", "printlevel", 0);
        store.value("LMISolver", "MaxRoundsOfRounding", 50);
        store.value("Global", "StabilityMethod", config::StabilityMethod::PIECEWISE);
        store.value("ConstraintGeneration", "GapType2Constraint", 1e-10);
        store.value("Z3Validator", "HardMargin", 1e-20);
        store.value("MultiSolver", "BetaBound", std::nan(""));
        store.value("MultiSolver", "DirectionBound", std::nan(""));
        store.value("MultiSolver", "OverwriteAlphaWeight", std::nan(""));
        store.value("MultiSolver", "OverwriteGammaWeight", std::nan(""));
        store.value("ConstraintGeneration", "FreeGamma", true);
    }

    struct Result {
        bool goOn;
        bool misuse;
        std::string out, err;
    };

    static Result parse(const std::vector<std::string>& arguments)
    {
        Captured captured;
        bool misuse = false;
        Result result;
        result.goOn = parser::ConfigReader::parseCommandLine(arguments, &misuse);
        result.misuse = misuse;
        result.out = captured.out();
        result.err = captured.err();
        return result;
    }

    static std::string readIni(const std::string& text)
    {
        const std::string name = iniName();
        std::ofstream(name, std::ios::binary) << text;
        const std::string err = readPath(name);
        std::remove(name.c_str());
        return err;
    }

    // What reading the file reports; the reader answers false exactly when
    // it reports something.
    static std::string readPath(const std::string& name)
    {
        Captured captured;
        const bool taken = parser::ConfigReader::read(name);
        EXPECT_EQ(captured.err().empty(), taken) << captured.err();
        return captured.err();
    }

    // One file per process: CTest runs the tests of this binary as
    // separate processes at the same time.
    static std::string iniName()
    {
        return ::testing::TempDir() + "config_reader_test." + std::to_string(::getpid()) + ".ini";
    }
};

} // namespace

TEST(UtilsConvertTest, ReadsLeniently)
{
    EXPECT_EQ(3u, utils::convert<unsigned int>("3x"));
    EXPECT_EQ(0u, utils::convert<unsigned int>("abc"));
    EXPECT_EQ(0u, utils::convert<unsigned int>(""));
    EXPECT_EQ(0.0, utils::convert<double>("   "));
    EXPECT_EQ(0.5, utils::convert<double>("0.5"));
    EXPECT_EQ(config::SplitHeuristic::PAIRWISE, utils::convert<config::SplitHeuristic>("pairwise"));
    EXPECT_THROW(utils::convert<config::StabilityMethod>("Common"), utils::WrongUsage);
}

TEST_F(ConfigReaderTest, AcceptedOptionsAreStoredAndConfirmed)
{
    const Result result = parse({"--min-lf-exp", "3", "--max-lf-exp", "5", "--proof", "decompose"});
    EXPECT_TRUE(result.goOn);
    EXPECT_EQ("Set minimal exponent for Lyapunov templates to 3\n"
              "Set maximal exponent for Lyapunov templates to 5\n"
              "Set proof method to decompose\n",
              result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(3u, config::Config::minLyapunovFunctionExponent());
    EXPECT_EQ(5u, config::Config::maxLyapunovFunctionExponent());
    EXPECT_EQ(config::StabilityMethod::DECOMPOSE, config::Config::stabilityMethod());
    EXPECT_TRUE(parse({}).goOn);

    // Numbers are confirmed with the digits in force, as the dump writes them.
    EXPECT_EQ("Set bound for beta to 1234567\nSet pseudo clique threshold to 1.23456789e-10\n"
              "Set bound for beta to 0.5\n",
              parse({"--beta-bound", "1234567", "--theta", "1.23456789e-10", "--beta-bound", "5e-1"}).out);
    EXPECT_EQ(1.23456789e-10, config::Config::pseudoCliqueThreshold());
    config::Config::pseudoCliqueThreshold(0.0);
}

TEST_F(ConfigReaderTest, StopsWithUsageAndTellsHelpFromMisuse)
{
    std::string usage;
    {
        Captured captured;
        parser::usage();
        usage = captured.err();
    }
    EXPECT_EQ(0u, usage.find("Parameters:\n--min-lf-exp <INT>       optional"));
    EXPECT_EQ(8, std::count(usage.begin(), usage.end(), '\n'));

    const struct {
        std::vector<std::string> arguments;
        bool misuse;
        std::string before;
    } cases[] = {
        {{"--proof", "common", "-h", "--bogus"}, false, "Set proof method to common\n"},
        {{"--help"}, false, ""},
        {{"file.hal"}, true, "Unknown argument: file.hal\n"},
        {{"--split"}, true, "The argument --split needs a value.\nUnknown argument: --split\n"},
        {{"--max-lf-exp", "-1"}, true,
         "The value -1 is invalid for --max-lf-exp\n[ConstraintGeneration] MaximalLyapunovTemplateDegree = -1 is out "
         "of range: it must be a whole number from 0 to 1000\n"},
        {{"--min-lf-exp", "2.5"}, true,
         "The value 2.5 is invalid for --min-lf-exp\n"
         "[ConstraintGeneration] MinimalLyapunovTemplateDegree = 2.5 is not a whole number\n"},
        {{"--beta-bound", "1e"}, true, "The value 1e is invalid for --beta-bound\n[MultiSolver] BetaBound = 1e is not a number\n"},
        {{"--theta", "nan"}, true,
         "The value nan is invalid for --theta\n[misc] PseudoCliqueThreshold = nan is out of range: it must be a finite "
         "number\n"},
        {{"--max-lf-exp", " 3"}, true,
         "The value  3 is invalid for --max-lf-exp\n"
         "[ConstraintGeneration] MaximalLyapunovTemplateDegree =  3 is not a whole number\n"},
        {{"--beta-bound", ""}, true, "The value  is invalid for --beta-bound\n[MultiSolver] BetaBound =  is not a number\n"},
        // The degrees are compared once the whole command line is in.
        {{"--min-lf-exp", "3", "--proof", "common"}, true,
         "Set minimal exponent for Lyapunov templates to 3\nSet proof method to common\n"
         "The minimal exponent for Lyapunov templates 3 is above the maximal exponent for Lyapunov templates 2\n"},
    };
    for (const auto& c : cases) {
        const Result result = parse(c.arguments);
        EXPECT_FALSE(result.goOn) << c.arguments[0];
        EXPECT_EQ(c.misuse, result.misuse) << c.arguments[0];
        EXPECT_EQ(c.before + usage, result.out + result.err) << c.arguments[0];
    }
    EXPECT_EQ(2u, config::Config::maxLyapunovFunctionExponent());
    config::Config::minLyapunovFunctionExponent(0u);
    EXPECT_EQ(config::StabilityMethod::COMMON, config::Config::stabilityMethod());
}

TEST_F(ConfigReaderTest, NoneIsRefusedButTheRunGoesOn)
{
    const Result result = parse({"--split", "none", "--hal", "-"});
    EXPECT_TRUE(result.goOn);
    EXPECT_EQ("The value none is invalid for --split\n", result.err);
    EXPECT_EQ("Set automaton filename to -\n", result.out);
    EXPECT_EQ(config::SplitHeuristic::ZIPPER, config::Config::splitHeuristic());
    EXPECT_EQ("-", config::Config::filename());

    Captured captured;
    EXPECT_THROW(parser::ConfigReader::parseCommandLine({"--proof", "Common"}), utils::WrongUsage);
}

TEST_F(ConfigReaderTest, IniFileIsMerged)
{
    config::Config& store = utils::Singleton<config::Config>::instance();
    store.value("MultiSolver", "DirectionBound", 1.0);
    EXPECT_EQ("", readIni("; comment\n# comment\n[Solver]\r\n  SmallPositiveValue=1e-6  \r\n\n"
                          "[MultiSolver]\nDirectionBound = nan\nBetaBound = 4.9e-324\n[LMISolver]\nMaxRoundsOfRounding =\n"
                          "[Numbers]\n"));
    EXPECT_EQ(1e-06, store.value<double>("Solver", "SmallPositiveValue"));
    EXPECT_TRUE(std::isnan(store.value<double>("MultiSolver", "DirectionBound")));
    // A subnormal keeps its value; an empty value keeps the one in force.
    EXPECT_EQ(4.9e-324, store.value<double>("MultiSolver", "BetaBound"));
    EXPECT_EQ(50, store.value<int>("LMISolver", "MaxRoundsOfRounding"));

    // A comment may follow a section's name.
    EXPECT_EQ("", readIni("[CSDP] ; the library's own output\nprintlevel = 2\n[SDPA]\t# nothing to set"));
    EXPECT_EQ(2, store.value<int>("CSDP", "printlevel"));

    // Lines that end at a CR alone are lines.
    EXPECT_EQ("", readIni("[CSDP]\rprintlevel = 3\r[Global]\r\rStabilityMethod = common"));
    EXPECT_EQ(3, store.value<int>("CSDP", "printlevel"));
    EXPECT_EQ(config::StabilityMethod::COMMON, config::Config::stabilityMethod());

    // A byte-order mark at the start of the file is read as nothing.
    const struct {
        const char* ini;
        int printlevel;
    } marked[] = {
        {"\xEF\xBB\xBF[CSDP]\nprintlevel = 4", 4},
        {"\xEF\xBB\xBF; written by an editor that marks UTF-8\n[CSDP]\nprintlevel = 5", 5},
        {"\xEF\xBB\xBF", 5},
    };
    for (const auto& m : marked) {
        EXPECT_EQ("", readIni(m.ini)) << m.ini;
        EXPECT_EQ(m.printlevel, store.value<int>("CSDP", "printlevel")) << m.ini;
    }
}

// What the dump writes reads back as the same settings: undefined numbers
// as "nan", every word as it was, and every number with the digits it needs
// (six would turn 1234567 into 1.23457e+06).
TEST_F(ConfigReaderTest, DumpReadsBack)
{
    config::Config& store = utils::Singleton<config::Config>::instance();
    const struct {
        const char* section;
        const char* key;
        double value;
        const char* text;
    } numbers[] = {
        {"MultiSolver", "OverwriteAlphaWeight", -2.5, "-2.5"},
        {"MultiSolver", "BetaBound", 1234567.0, "1234567"},
        {"ConstraintGeneration", "GapType2Constraint", 1.23456789e-10, "1.23456789e-10"},
        {"Solver", "SmallPositiveValue", 0.1 + 0.2, "0.30000000000000004"},
        {"Z3Validator", "HardMargin", 5e-324, "4.94066e-324"},
        {"MultiSolver", "OverwriteGammaWeight", -1.7976931348623157e308, "-1.7976931348623157e+308"},
    };
    for (const auto& n : numbers) {
        store.value(n.section, n.key, n.value);
    }
    store.value("ConstraintGeneration", "FreeGamma", false);
    std::string dump;
    {
        Captured captured;
        store.dump();
        dump = captured.err();
    }
    for (const auto& n : numbers) {
        EXPECT_NE(std::string::npos, dump.find(std::string("\n") + n.key + " = " + n.text + "\n")) << n.text;
        store.value(n.section, n.key, 0.25);
    }
    store.value("ConstraintGeneration", "FreeGamma", true);
    EXPECT_EQ("", readIni(dump));
    for (const auto& n : numbers) {
        EXPECT_EQ(n.value, store.value<double>(n.section, n.key)) << n.text;
    }
    Captured captured;
    store.dump();
    EXPECT_EQ(dump, captured.err());
}

// Every refusal names the file, the line, the key and the value as written;
// the reader then answers false and the run must end.
TEST_F(ConfigReaderTest, RefusalsNameTheLine)
{
    const std::string finite = " is out of range: it must be a finite number";
    const struct {
        std::string ini, refusal;
    } refused[] = {
        // Values that do not read whole, or not as what their key means.
        {"[ConstraintGeneration]\nGapType2Constraint = -1\nMaximalLyapunovTemplateDegree = 4",
         "(2): [ConstraintGeneration] GapType2Constraint = -1" + finite + " >= 0"},
        {"[Solver]\nSmallPositiveValue = -1e300",
         "(2): [Solver] SmallPositiveValue = -1e300 is out of range: it must be a number > 0 and <= 1"},
        {"[Z3Validator]\nHardMargin = inf", "(2): [Z3Validator] HardMargin = inf" + finite + " >= 0"},
        {"[misc]\nPseudoCliqueThreshold = -Infinity", "(2): [misc] PseudoCliqueThreshold = -Infinity" + finite},
        {"[Z3Validator]\nSoftMargin = NaN", "(2): [Z3Validator] SoftMargin = NaN" + finite + " >= 0"},
        {"[MultiSolver]\nOverwriteBetaWeight = 1e400",
         "(2): [MultiSolver] OverwriteBetaWeight = 1e400" + finite + ", or NaN for none"},
        {"[MultiSolver]\nDirectionBound = NaNx", "(2): [MultiSolver] DirectionBound = NaNx is not a number"},
        {"[ConstraintGeneration]\nGapType1aConstraint = 1e-400",
         "(2): [ConstraintGeneration] GapType1aConstraint = 1e-400 is out of range (it would read as 0)"},
        {"[ConstraintGeneration]\nGapType3Constraint = 1e-6 ; a comment",
         "(2): [ConstraintGeneration] GapType3Constraint = 1e-6 ; a comment is not a number"},
        {"[LMISolver]\nMaxRoundsOfRounding = 3x", "(2): [LMISolver] MaxRoundsOfRounding = 3x is not a whole number"},
        {"[LMISolver]\nMaxRoundsOfRounding = -2",
         "(2): [LMISolver] MaxRoundsOfRounding = -2 is out of range: it must be a whole number >= 0, or -1 for no limit"},
        {"[MultiSolver]\nMaxSolutions = 99999999999",
         "(2): [MultiSolver] MaxSolutions = 99999999999 is out of range: it must be a whole number from -2147483648 to "
         "2147483647"},
        {"[ConstraintGeneration]\nMaximalLyapunovTemplateDegree = -1",
         "(2): [ConstraintGeneration] MaximalLyapunovTemplateDegree = -1 is out of range: it must be a whole number "
         "from 0 to 1000"},
        {"[ConstraintGeneration]\nFreeGamma = true false", "(2): [ConstraintGeneration] FreeGamma = true false is not true or false"},
        {"[ConstraintGeneration]\nFreeGamma = yes", "(2): [ConstraintGeneration] FreeGamma = yes is not true or false"},
        {"[Global]\nStabilityMethod = Common", "(2): [Global] StabilityMethod = Common: unknown value"},
        {"[Global]\nStabilityMethod = common x", "(2): [Global] StabilityMethod = common x: unknown value"},
        {"[Global]\nStabilityMethod =", "(2): [Global] StabilityMethod = : unknown value"},
        // Keys and sections.
        {"Orphan = 1\n[CSDP]\nprintlevel = 1", "(1): key Orphan stands before the first section"},
        {"[SDPA]\nSummary = true\n[Sdpa]\nSummary = true", "(4): no such section: Sdpa"},
        // A section without keys may come back; the line is where the key was taken.
        {"[CSDP]\n; printlevel = 1\n[SDPA]\n[ CSDP ]\n  printlevel\t= x", "(5): [CSDP] printlevel = x is not a whole number"},
        {"[Numbers]\n\nMargin = 1", "(3): no such entry: Numbers::Margin"},
        // Syntax faults refuse the file before any value is read.
        {"[CSDP]\nprintlevel = x\nthis line has no equals sign", "(3): '=' character not found in line"},
        {"[CSDP\nprintlevel = 4", "(1): unmatched '['"},
        {"[CSDP]\n= 4", "(2): key expected"},
        {"[CSDP]\nprintlevel = 4\nprintlevel = 5", "(3): duplicate key name: printlevel"},
        {"[CSDP]\nprintlevel = 4\n[SDPA]\n[CSDP]\nSummary = true", "(4): duplicate section name: CSDP"},
        {"[CSDP]\nprintlevel = 4\n[SDPA]\n[ CSDP ] ", "(4): duplicate section name: CSDP"},
        // The reader drops what follows a section's ']': a key there would
        // leave its default in force, a bad value would pass unread.
        {"[Solver] SmallPositiveValue = 2e-9", "(1): text after ']' of section Solver: SmallPositiveValue = 2e-9"},
        {"[SDPA]\nSummary = true\n[CSDP]  printlevel = abc\t", "(3): text after ']' of section CSDP: printlevel = abc"},
        {"[CSDP]]\nprintlevel = 1", "(1): text after ']' of section CSDP: ]"},
        // Of two syntax faults, the earlier line is reported.
        {"[CSDP] x\nthis line has no equals sign", "(1): text after ']' of section CSDP: x"},
        {"[CSDP]\nno equals sign\n[SDPA] x", "(2): '=' character not found in line"},
        // A section without keys sets nothing, but its name must be one.
        {"[Solvr]", "(1): no such section: Solvr"},
        {"[CSDP]\nprintlevel = 1\n\n[Solvr]\n; SmallPositiveValue = 2e-9\n", "(4): no such section: Solvr"},
        {"[]", "(1): a section without a name"},
        {"[CSDP]\nprintlevel = 1\n[ ]\nprintlevel = 2", "(3): a section without a name"},
        // Lines end at a CR alone as well; a CR LF pair is one line end.
        {"[SDPA]\rSummary = true\r\r[CSDP]\rprintlevel = x\r", "(5): [CSDP] printlevel = x is not a whole number"},
        {"[SDPA]\r\nSummary = true\r\n[CSDP]\rSummary = true\rSummary = false", "(5): duplicate key name: Summary"},
        {std::string("[CSDP]\nprintlevel = 4\n\x01\xff") + '\0' + "\x80garbage\n", "(3): '=' character not found in line"},
        // A byte-order mark is dropped at the start of the file only, and
        // the lines after it keep their numbers.
        {"\xEF\xBB\xBF[CSDP]\nprintlevel = x", "(2): [CSDP] printlevel = x is not a whole number"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF[CSDP]\nprintlevel = 4", "(1): '=' character not found in line"},
        {"[SDPA]\nSummary = true\n\xEF\xBB\xBF[CSDP]\nprintlevel = 4", "(3): '=' character not found in line"},
        {"[CSDP]\nprintlevel = \xEF\xBB\xBF" "4", "(2): [CSDP] printlevel = \xEF\xBB\xBF" "4 is not a whole number"},
        {"[CSDP]\n\xEF\xBB\xBFprintlevel = 4", "(2): no such entry: CSDP::\xEF\xBB\xBFprintlevel"},
    };
    for (const auto& c : refused) {
        const std::string err = readIni(c.ini);
        EXPECT_EQ("parse error at INI config file :" + iniName() + c.refusal + "\n", err) << c.ini;
    }
}

TEST_F(ConfigReaderTest, ValueRangesHaveTheirEndsInside)
{
    config::Config& store = utils::Singleton<config::Config>::instance();
    EXPECT_EQ("", readIni("[Solver]\nSmallPositiveValue = 1\n[Z3Validator]\nHardMargin = 0\n"
                          "[LMISolver]\nMaxRoundsOfRounding = -1\n"
                          "[ConstraintGeneration]\nMaximalLyapunovTemplateDegree = 1000\nGapType2Constraint = 0\n"
                          "[MultiSolver]\nBetaBound = 1e-300\nOverwriteGammaWeight = -1.5e308\n"));
    EXPECT_EQ(1.0, store.value<double>("Solver", "SmallPositiveValue"));
    EXPECT_EQ(0.0, store.value<double>("Z3Validator", "HardMargin"));
    EXPECT_EQ(-1, store.value<int>("LMISolver", "MaxRoundsOfRounding"));
    EXPECT_EQ(1000u, config::Config::maxLyapunovFunctionExponent());
    EXPECT_EQ(1e-300, store.value<double>("MultiSolver", "BetaBound"));
    EXPECT_EQ(-1.5e308, store.value<double>("MultiSolver", "OverwriteGammaWeight"));

    // The command line reads its numbers the same way; NaN means none there
    // too.
    const Result bound = parse({"--beta-bound", "-0.5"});
    EXPECT_TRUE(bound.misuse);
    EXPECT_EQ(0u, bound.err.find("The value -0.5 is invalid for --beta-bound\n[MultiSolver] BetaBound = -0.5 is out "
                                 "of range: it must be a finite number > 0, or NaN for none\nParameters:"))
        << bound.err;
    EXPECT_TRUE(parse({"--beta-bound", "NaN", "--min-lf-exp", "+0"}).goOn);
    EXPECT_TRUE(std::isnan(config::Config::betaUpperBound()));
}

// The minimal template degree may not lie above the maximal one: the
// command line refuses a pair it takes part in as a mistake; a pair the file
// made alone is a fault of the file, found once the command line is in.
TEST_F(ConfigReaderTest, DegreesAreComparedAfterBothReaders)
{
    const std::string prefix = "parse error at INI config file :" + iniName();
    auto run = [](const std::string& ini, const std::vector<std::string>& arguments) {
        Result result;
        const std::string name = iniName();
        std::ofstream(name) << ini;
        Captured captured;
        bool misuse = false;
        result.goOn = parser::ConfigReader::read(name) && parser::ConfigReader::parseCommandLine(arguments, &misuse)
                      && parser::ConfigReader::checkDegrees();
        result.misuse = misuse;
        result.err = captured.err();
        std::remove(name.c_str());
        return result;
    };
    const std::string section = "[ConstraintGeneration]\n";

    Result result = run(section + "MinimalLyapunovTemplateDegree = 3\n", {});
    EXPECT_FALSE(result.goOn);
    EXPECT_FALSE(result.misuse);
    EXPECT_EQ(prefix + "(2): [ConstraintGeneration] MinimalLyapunovTemplateDegree = 3 is above "
                       "MaximalLyapunovTemplateDegree = 2\n",
              result.err);

    result = run(section + "MaximalLyapunovTemplateDegree = 4\n\nMinimalLyapunovTemplateDegree = 5\nFreeGamma = true\n",
                 {"--proof", "common"});
    EXPECT_FALSE(result.goOn);
    EXPECT_EQ(0u, result.err.find(prefix + "(4): [ConstraintGeneration] MinimalLyapunovTemplateDegree = 5 is above"));

    result = run(section + "MaximalLyapunovTemplateDegree = 1\n", {"--min-lf-exp", "2"});
    EXPECT_FALSE(result.goOn);
    EXPECT_TRUE(result.misuse);
    EXPECT_EQ(0u, result.err.find("The minimal exponent for Lyapunov templates 2 is above the maximal exponent for "
                                  "Lyapunov templates 1\nParameters:"))
        << result.err;

    // The command line may mend what the file alone would not allow.
    result = run(section + "MinimalLyapunovTemplateDegree = 3\n", {"--max-lf-exp", "4"});
    EXPECT_TRUE(result.goOn);
    EXPECT_EQ(3u, config::Config::minLyapunovFunctionExponent());
    EXPECT_EQ(4u, config::Config::maxLyapunovFunctionExponent());
}

TEST_F(ConfigReaderTest, MissingFileIsSilent)
{
    Captured captured;
    EXPECT_TRUE(parser::ConfigReader::read(::testing::TempDir() + "no-such-korvanth.ini"));
    EXPECT_EQ("", captured.err());
    EXPECT_EQ("korvanth.ini", parser::ConfigReader::CONFIG_FILENAME);
}

// A directory, a FIFO or a device is no configuration file; neither is
// anything beyond a megabyte, nor a name that exists but cannot be read.
TEST_F(ConfigReaderTest, FilesThatCannotBeReadAreRefused)
{
    const std::string prefix = "parse error at INI config file :";
    EXPECT_EQ(prefix + ::testing::TempDir() + ": not a regular file\n", readPath(::testing::TempDir()));

    const std::string name = iniName();
    {
        std::ofstream file(name);
        file << "[CSDP]\nprintlevel = 9\n;" << std::string(1024 * 1024, 'x') << "\n";
    }
    EXPECT_EQ(prefix + name + ": larger than 1048576 bytes\n", readPath(name));
    std::remove(name.c_str());
    EXPECT_EQ(0, utils::Singleton<config::Config>::instance().value<int>("CSDP", "printlevel"));

    ASSERT_EQ(0, ::symlink(name.c_str(), name.c_str()));
    EXPECT_EQ(prefix + name + ": cannot be read: Too many levels of symbolic links\n", readPath(name));
    std::remove(name.c_str());

    // A dangling link is a missing file.
    ASSERT_EQ(0, ::symlink((name + ".absent").c_str(), name.c_str()));
    EXPECT_EQ("", readPath(name));
    std::remove(name.c_str());
}
