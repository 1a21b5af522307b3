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

    static std::string readPath(const std::string& name)
    {
        Captured captured;
        parser::ConfigReader::read(name);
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
        {{"--proof", "common", "-h", "--bogus"}, false, ""},
        {{"--help"}, false, ""},
        {{"file.hal"}, true, "Unknown argument: file.hal\n"},
        {{"--split"}, true, "The argument --split needs a value.\nUnknown argument: --split\n"},
        {{"--max-lf-exp", "-1"}, true, "The value -1 is invalid for --max-lf-exp\n"},
        {{"--min-lf-exp", "2.5"}, true, "The value 2.5 is invalid for --min-lf-exp\n"},
        {{"--min-lf-exp", "99999999999"}, true, "The value 99999999999 is invalid for --min-lf-exp\n"},
        {{"--beta-bound", "1e"}, true, "The value 1e is invalid for --beta-bound\n"},
        {{"--theta", "nan"}, true, "The value nan is invalid for --theta\n"},
        {{"--max-lf-exp", " 3"}, true, "The value  3 is invalid for --max-lf-exp\n"},
        {{"--beta-bound", ""}, true, "The value  is invalid for --beta-bound\n"},
    };
    for (const auto& c : cases) {
        const Result result = parse(c.arguments);
        EXPECT_FALSE(result.goOn) << c.arguments[0];
        EXPECT_EQ(c.misuse, result.misuse) << c.arguments[0];
        EXPECT_EQ(c.before + usage, result.err) << c.arguments[0];
    }
    EXPECT_EQ(2u, config::Config::maxLyapunovFunctionExponent());
    EXPECT_EQ(0u, config::Config::minLyapunovFunctionExponent());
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

TEST_F(ConfigReaderTest, IniFileIsMergedUntilTheFirstFault)
{
    config::Config& store = utils::Singleton<config::Config>::instance();
    store.value("MultiSolver", "DirectionBound", 1.0);
    EXPECT_EQ("", readIni("[Solver]\nSmallPositiveValue = 1e-6\n[MultiSolver]\nDirectionBound = NaN\n"));
    EXPECT_EQ(1e-06, store.value<double>("Solver", "SmallPositiveValue"));
    EXPECT_TRUE(std::isnan(store.value<double>("MultiSolver", "DirectionBound")));

    EXPECT_EQ("parse error at INI config file :no such section: Sdpa\n",
              readIni("[SDPA]\nSummary = true\n[Sdpa]\nSummary = true\n[MultiSolver]\nDirectionBound = 2\n"));
    EXPECT_TRUE(store.value<bool>("SDPA", "Summary"));
    EXPECT_TRUE(std::isnan(store.value<double>("MultiSolver", "DirectionBound")));

    const std::string syntax = readIni("[MultiSolver]\nDirectionBound = 3\n[MultiSolver\n");
    EXPECT_EQ(0u, syntax.find("parse error at INI config file :")) << syntax;
    EXPECT_TRUE(std::isnan(store.value<double>("MultiSolver", "DirectionBound")));
}

TEST_F(ConfigReaderTest, ValuesOutsideTheirRangeAreRefusedNamingTheKey)
{
    config::Config& store = utils::Singleton<config::Config>::instance();
    const std::string prefix = "parse error at INI config file :";
    const std::string number = " is out of range: it must be a finite number";
    // Each refusal stops the reading at its line, and the value in force
    // stays the one before.
    const struct {
        std::string ini, refusal;
    } refused[] = {
        {"[Solver]\nSmallPositiveValue = -1e300", "[Solver] SmallPositiveValue = -1e+300"},
        {"[Solver]\nSmallPositiveValue = NaN", "[Solver] SmallPositiveValue = nan"},
        {"[Solver]\nSmallPositiveValue = 2", "[Solver] SmallPositiveValue = 2"},
        {"[ConstraintGeneration]\nGapType2Constraint = -1e-10",
         "[ConstraintGeneration] GapType2Constraint = -1e-10" + number + " >= 0"},
        {"[Z3Validator]\nHardMargin = -1e-20", "[Z3Validator] HardMargin = -1e-20" + number + " >= 0"},
        {"[LMISolver]\nMaxRoundsOfRounding = -2",
         "[LMISolver] MaxRoundsOfRounding = -2 is out of range: it must be a whole number >= 0, or -1 for no limit"},
        {"[ConstraintGeneration]\nMaximalLyapunovTemplateDegree = -1",
         "[ConstraintGeneration] MaximalLyapunovTemplateDegree = 4294967295 is out of range: it must be a whole "
         "number from 0 to 1000"},
        {"[Numbers]\nClosenessMargin = 1", "[Numbers] ClosenessMargin = 1"},
        {"[MultiSolver]\nBetaBound = 0", "[MultiSolver] BetaBound = 0"},
        {"[CSDP]\nprintlevel = -1", "[CSDP] printlevel = -1"},
    };
    for (const auto& c : refused) {
        const std::string err = readIni("[SDPA]\nSummary = true\n" + c.ini + "\n[SOSSolver]\nSummary = true\n");
        EXPECT_EQ(0u, err.find(prefix + c.refusal)) << err;
        EXPECT_TRUE(store.value<bool>("SDPA", "Summary")) << c.ini;
        EXPECT_FALSE(store.value<bool>("SOSSolver", "Summary")) << c.ini;
        store.value("SDPA", "Summary", false);
    }
    EXPECT_EQ(1e-09, store.value<double>("Solver", "SmallPositiveValue"));
    EXPECT_EQ(1e-10, store.value<double>("ConstraintGeneration", "GapType2Constraint"));
    EXPECT_EQ(1e-20, store.value<double>("Z3Validator", "HardMargin"));
    EXPECT_EQ(50, store.value<int>("LMISolver", "MaxRoundsOfRounding"));
    EXPECT_EQ(2u, config::Config::maxLyapunovFunctionExponent());
    EXPECT_EQ(1e-06, store.value<double>("Numbers", "ClosenessMargin"));
    EXPECT_TRUE(std::isnan(store.value<double>("MultiSolver", "BetaBound")));
    EXPECT_EQ(0, store.value<int>("CSDP", "printlevel"));

    // The ends of each range are in it.
    EXPECT_EQ("", readIni("[Solver]\nSmallPositiveValue = 1\n[Z3Validator]\nHardMargin = 0\n"
                          "[LMISolver]\nMaxRoundsOfRounding = -1\n"
                          "[ConstraintGeneration]\nMaximalLyapunovTemplateDegree = 1000\nGapType2Constraint = 0\n"
                          "[MultiSolver]\nBetaBound = 1e-300\n"));
    EXPECT_EQ(1.0, store.value<double>("Solver", "SmallPositiveValue"));
    EXPECT_EQ(0.0, store.value<double>("Z3Validator", "HardMargin"));
    EXPECT_EQ(-1, store.value<int>("LMISolver", "MaxRoundsOfRounding"));
    EXPECT_EQ(1000u, config::Config::maxLyapunovFunctionExponent());
    EXPECT_EQ(1e-300, store.value<double>("MultiSolver", "BetaBound"));

    // The command line refuses them as a misuse.
    const Result bound = parse({"--beta-bound", "-0.5"});
    EXPECT_TRUE(bound.misuse);
    EXPECT_EQ(0u, bound.err.find("The value -0.5 is invalid for --beta-bound\n[MultiSolver] BetaBound = -0.5 is out "
                                 "of range: it must be a finite number > 0, or NaN for none\nParameters:"))
        << bound.err;
    const Result degree = parse({"--min-lf-exp", "1001"});
    EXPECT_TRUE(degree.misuse);
    EXPECT_EQ(0u, degree.err.find("The value 1001 is invalid for --min-lf-exp\n"
                                  "[ConstraintGeneration] MinimalLyapunovTemplateDegree = 1001 is out of range"))
        << degree.err;
    EXPECT_EQ(0u, config::Config::minLyapunovFunctionExponent());
}

TEST_F(ConfigReaderTest, MissingFileIsSilent)
{
    Captured captured;
    parser::ConfigReader::read(::testing::TempDir() + "no-such-korvanth.ini");
    EXPECT_EQ("", captured.err());
    EXPECT_EQ("korvanth.ini", parser::ConfigReader::CONFIG_FILENAME);
}

TEST_F(ConfigReaderTest, OddFilesNeitherCrashNorHang)
{
    config::Config& store = utils::Singleton<config::Config>::instance();
    const std::string prefix = "parse error at INI config file :";

    // Syntax faults take nothing, not even the lines before them.
    for (const std::string& text : {std::string("[CSDP]\nprintlevel = 4\nprintlevel = 5\n"),
                                    std::string("[CSDP]\nprintlevel = 4\n[CSDP]\nSummary = true\n"),
                                    std::string("[CSDP]\nprintlevel = 4\n\x01\xff") + '\0' + "\x80garbage\n"}) {
        const std::string err = readIni(text);
        EXPECT_EQ(0u, err.find(prefix + iniName() + "(")) << err;
        EXPECT_EQ(0, store.value<int>("CSDP", "printlevel"));
    }

    // Empty values keep numbers and fail enumeration words.
    EXPECT_EQ("", readIni("[LMISolver]\nMaxRoundsOfRounding =\n"));
    EXPECT_EQ(50, store.value<int>("LMISolver", "MaxRoundsOfRounding"));
    EXPECT_EQ(prefix + "unknown value\n", readIni("[Global]\nStabilityMethod =\n"));

    // A long line is read as far as its number goes.
    EXPECT_EQ("", readIni("[CSDP]\nprintlevel = 7" + std::string(100000, 'x') + "\n"));
    EXPECT_EQ(7, store.value<int>("CSDP", "printlevel"));

    // A directory, a FIFO or a device is no configuration file; neither is
    // anything beyond a megabyte.
    EXPECT_EQ(prefix + ::testing::TempDir() + ": not a regular file\n", readPath(::testing::TempDir()));
    const std::string big = iniName();
    {
        std::ofstream file(big);
        file << "[CSDP]\nprintlevel = 9\n;" << std::string(1024 * 1024, 'x') << "\n";
    }
    EXPECT_EQ(prefix + big + ": larger than 1048576 bytes\n", readPath(big));
    std::remove(big.c_str());
    EXPECT_EQ(7, store.value<int>("CSDP", "printlevel"));
}
