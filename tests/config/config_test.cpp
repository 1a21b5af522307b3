#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "config/config.h"
#include "utils/exception.h"

namespace {

// Captures what the store writes to standard error.
std::string dumpOf(const config::Config& store)
{
    std::ostringstream captured;
    std::streambuf* old = std::cerr.rdbuf(captured.rdbuf());
    try {
        store.dump();
    } catch (...) {
        std::cerr.rdbuf(old);
        throw;
    }
    std::cerr.rdbuf(old);
    return captured.str();
}

template<class F>
std::string wrongUsageMessage(F f)
{
    try {
        f();
    } catch (const utils::WrongUsage& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(ConfigStoreTest, HoldsTheRegisteredTable)
{
    config::Config store;
    std::size_t count = 0;
    int sections = 0;
    std::string dump = dumpOf(store);
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] == '[') {
            ++sections;
        } else if (line.find(" = ") != std::string::npos) {
            ++count;
        }
    }
    EXPECT_EQ(78u, count);
    EXPECT_EQ(18, sections);
    EXPECT_EQ(78u, config::ENTRY_COUNT);
}

TEST(ConfigStoreTest, TypedLookup)
{
    config::Config store;
    EXPECT_EQ(1e-06, store.value<double>("Numbers", "ClosenessMargin"));
    EXPECT_EQ("could not cast 1e-06 to requested type",
              wrongUsageMessage([&] { store.value<int>("Numbers", "ClosenessMargin"); }));
    EXPECT_EQ("no such section: numbers",
              wrongUsageMessage([&] { store.value<double>("numbers", "ClosenessMargin"); }));
    EXPECT_EQ("no such entry: Numbers::Margin",
              wrongUsageMessage([&] { store.value<double>("Numbers", "Margin"); }));
    EXPECT_EQ("no such entry: Numbers::Margin",
              wrongUsageMessage([&] { store.value("Numbers", "Margin", 1.0); }));

    store.value("Numbers", "ClosenessMargin", 0.5);
    EXPECT_EQ(0.5, store.value<double>("Numbers", "ClosenessMargin"));
    EXPECT_EQ(-1, store.value<int>("SOSConstraintDeduction", "MaxExtraConstraints"));
    EXPECT_EQ(config::EigenvalueBackend::JAMA_TNT,
              store.value<config::EigenvalueBackend>("SolverEngine", "EigenvalueBackend"));
    EXPECT_TRUE(std::isnan(store.value<double>("MultiSolver", "DirectionBound")));
}

TEST(ConfigStoreTest, EntryReadsTextByItsType)
{
    // Reading changes the value in place, which the store shares with the
    // registered table until a setter replaces it; so the defaults are read
    // back at the end.
    config::Config store;
    store.entry("Solver", "SmallPositiveValue").read("1e-6");
    EXPECT_EQ(1e-06, store.value<double>("Solver", "SmallPositiveValue"));
    store.entry("LMISolver", "Summary").read("yes");
    EXPECT_FALSE(store.value<bool>("LMISolver", "Summary"));
    EXPECT_THROW(store.entry("Global", "StabilityMethod").read("Piecewise"), utils::WrongUsage);
    EXPECT_EQ(config::StabilityMethod::PIECEWISE, store.value<config::StabilityMethod>("Global", "StabilityMethod"));
    store.entry("Global", "StabilityMethod").read("decompose");
    EXPECT_EQ(config::StabilityMethod::DECOMPOSE, store.value<config::StabilityMethod>("Global", "StabilityMethod"));

    config::Config other;
    EXPECT_EQ(config::StabilityMethod::DECOMPOSE, other.value<config::StabilityMethod>("Global", "StabilityMethod"));
    store.entry("Global", "StabilityMethod").read("piecewise");
    store.entry("Solver", "SmallPositiveValue").read("1e-09");
    store.entry("LMISolver", "Summary").read("false");
}

TEST(ConfigStoreTest, NamedAccessorsUseTheInstance)
{
    config::Config& store = utils::Singleton<config::Config>::instance();
    EXPECT_EQ(&store, &utils::Singleton<config::Config>::instance());

    const unsigned int oldMax = config::Config::maxLyapunovFunctionExponent();
    EXPECT_EQ(2u, oldMax);
    config::Config::maxLyapunovFunctionExponent(4u);
    EXPECT_EQ(4u, store.value<unsigned int>("ConstraintGeneration", "MaximalLyapunovTemplateDegree"));
    config::Config::maxLyapunovFunctionExponent(oldMax);

    EXPECT_EQ(config::SplitHeuristic::ZIPPER, config::Config::splitHeuristic());
    EXPECT_EQ(10, config::Config::maxLyapunovFunctions());
    EXPECT_EQ(0, config::Config::csdpPrintlevel());
    EXPECT_EQ(1e-11, config::Config::relGammaMargin());
    EXPECT_EQ(-1e-07, config::Config::eigenvalueMarginHard());
    EXPECT_FALSE(config::Config::jumpsStriclyDecreasing());
    EXPECT_EQ(config::SDPSolver::CSDP, config::Config::sdpSolver());
}

TEST(ConfigStoreTest, DumpLinesAndOrder)
{
    config::Config store;
    config::Config::filename("secret-automaton.hal");
    const std::string dump = dumpOf(store);
    config::Config::filename("");

    const std::string start = "[CSDP]\nSummary = false\nprintlevel = 0\n\n[ConstraintGeneration]\n"
                              "FixedAlphaAbsoluteMargin = 1\nFixedDeltaAbsoluteMargin = 0\n"
                              "FixedDeltaRelativeMargin = 0\nFixedGammaAbsoluteMargin = 0\n"
                              "FixedGammaRelativeMargin = 1e-11\nFreeAlpha = true\nFreeDelta = true\n"
                              "FreeGamma = true\n# a gap for other constraints\nGapSimpleConstraints = 1e-07\n";
    EXPECT_EQ(start, dump.substr(0, start.size()));
    for (const char* expected : {
             "[Global]\n# which method to use\nStabilityMethod = piecewise\n\n",
             "[DecompositionMethod]\n# which split heuristic to use\nSplitHeuristic = zipper\n\n",
             "MaxExtraConstraints = -1\n", "MaxRoundsOfRounding = 50\n", "OverwriteAlphaWeight = nan\n",
             "[Numbers]\n# Values with a difference small than this are considered to be \"close\"\n"
             "ClosenessMargin = 1e-06\n\n",
             "\n\n[misc]\nPseudoCliqueThreshold = 0\n\n",
         }) {
        EXPECT_NE(std::string::npos, dump.find(expected)) << expected;
    }
    EXPECT_EQ(std::string::npos, dump.find("secret-automaton"));
    EXPECT_EQ("\n\n", dump.substr(dump.size() - 2));

    std::size_t position = 0;
    for (const char* section : {"[CSDP]", "[ConstraintGeneration]", "[DecompositionMethod]",
                                "[EigenvalueValidator]", "[Global]", "[LMISolver]", "[MultiSolver]",
                                "[Numbers]", "[ParameterValidator]", "[SDPA]", "[SDPSolver]",
                                "[SOSConstraintDeduction]", "[SOSSolver]", "[Solver]", "[SolverEngine]",
                                "[StabilityProblemSolver]", "[Z3Validator]", "[misc]"}) {
        std::size_t found = dump.find(std::string("\n") + section + "\n");
        if (position == 0 && found == std::string::npos) {
            found = dump.find(section) == 0 ? 0 : std::string::npos;
        }
        ASSERT_NE(std::string::npos, found) << section;
        EXPECT_LE(position, found) << section;
        position = found;
    }
}

TEST(ConfigStoreTest, DumpRefusesAForeignType)
{
    config::Config store;
    // Writing a value outside the enumeration's table fails while dumping.
    store.value("Global", "StabilityMethod", static_cast<config::StabilityMethod>(9));
    EXPECT_THROW(dumpOf(store), utils::InternalError);
}
