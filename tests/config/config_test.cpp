/*
 * Checks the settings store against its registered table: the number and types of the entries, how
 * lookups and writes fail, the defaults seen through the named accessors, and the exact text of
 * the dump. Tests of lookup, reading and dumping build a store of their own, while the named
 * accessors act on the process-wide instance, so a test that changes a setting through them has to
 * put it back. Dumps are taken as one string through a shared helper and then counted or searched.
 * The expected values are the registered defaults, so a test that leaves one changed would break
 * others run in the same process.
 */
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "config/config.h"
#include "support/captured_streams.h"
#include "support/error_message.h"
#include "utils/exception.h"

namespace {

using test_support::messageOf;

// Captures what the store writes to standard error.
std::string dumpOf(const config::Config& store)
{
    // The capture has to exist before the dump starts, and its text is copied into the returned
    // string before the capture is destroyed.
    test_support::CapturedStreams captured;
    store.dump();
    return captured.err();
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
        // A line starting with '[' opens a section and any other line with " = " is an entry;
        // comment lines and the blank lines between sections count as neither.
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

TEST(ConfigStoreTest, RegisteredTypes)
{
    // The counts per held type of the key table; a default written as 0
    // where 0u or 0.0 belongs would change them.
    std::size_t bools = 0, ints = 0, unsigneds = 0, doubles = 0, enumerations = 0;
    for (std::size_t i = 0; i < config::ENTRY_COUNT; ++i) {
        const config::ConfigEntry& entry = config::ENTRIES[i];
        EXPECT_TRUE(entry.isValid());
        // Each check adds 0 or 1, so an entry raises the counter of the type it holds and leaves
        // the others as they were.
        bools += entry.isValueType<bool>();
        ints += entry.isValueType<int>();
        unsigneds += entry.isValueType<unsigned int>();
        doubles += entry.isValueType<double>();
        enumerations += entry.isValueType<config::StabilityMethod>() + entry.isValueType<config::SplitHeuristic>()
                        + entry.isValueType<config::SDPSolver>() + entry.isValueType<config::LPSolver>()
                        + entry.isValueType<config::LMISolver>() + entry.isValueType<config::SOSSolver>()
                        + entry.isValueType<config::EigenvalueBackend>();
    }
    // The five counts add up to the whole table, 35 + 5 + 2 + 29 + 7 = 78, so a new key needs its
    // type's count raised here as well as the totals in the test above.
    EXPECT_EQ(35u, bools);
    EXPECT_EQ(5u, ints);
    EXPECT_EQ(2u, unsigneds);
    EXPECT_EQ(29u, doubles);
    EXPECT_EQ(7u, enumerations);
}

TEST(ConfigStoreTest, TypedLookup)
{
    config::Config store;
    EXPECT_EQ(1e-06, store.value<double>("Numbers", "ClosenessMargin"));
    // Asking for another type than the one held throws instead of converting, and the message
    // quotes the stored value rather than the key.
    EXPECT_EQ("could not cast 1e-06 to requested type",
              messageOf<utils::WrongUsage>([&] { store.value<int>("Numbers", "ClosenessMargin"); }));
    // Names are matched with their case, and the section is looked up first: "numbers" fails as a
    // section although "Numbers" has that key.
    EXPECT_EQ("no such section: numbers",
              messageOf<utils::WrongUsage>([&] { store.value<double>("numbers", "ClosenessMargin"); }));
    EXPECT_EQ("no such entry: Numbers::Margin",
              messageOf<utils::WrongUsage>([&] { store.value<double>("Numbers", "Margin"); }));
    // Writing does not create entries; an unknown key fails with the same message as reading it.
    EXPECT_EQ("no such entry: Numbers::Margin",
              messageOf<utils::WrongUsage>([&] { store.value("Numbers", "Margin", 1.0); }));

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
    // A word such as "yes" is not refused here but reads as false; the strict check for true or
    // false belongs to reading the INI file.
    store.entry("LMISolver", "Summary").read("yes");
    EXPECT_FALSE(store.value<bool>("LMISolver", "Summary"));
    // Words of an enumeration are matched with their case, and a failed read leaves the previous
    // value in force.
    EXPECT_THROW(store.entry("Global", "StabilityMethod").read("Piecewise"), utils::WrongUsage);
    EXPECT_EQ(config::StabilityMethod::PIECEWISE, store.value<config::StabilityMethod>("Global", "StabilityMethod"));
    store.entry("Global", "StabilityMethod").read("decompose");
    EXPECT_EQ(config::StabilityMethod::DECOMPOSE, store.value<config::StabilityMethod>("Global", "StabilityMethod"));

    // A store built after the read already sees DECOMPOSE, which shows that the change went into
    // the shared value and not into a private copy.
    config::Config other;
    EXPECT_EQ(config::StabilityMethod::DECOMPOSE, other.value<config::StabilityMethod>("Global", "StabilityMethod"));
    // Without these reads, stores built later in this process would start from the changed values,
    // and the dump test would no longer find "StabilityMethod = piecewise".
    store.entry("Global", "StabilityMethod").read("piecewise");
    store.entry("Solver", "SmallPositiveValue").read("1e-09");
    store.entry("LMISolver", "Summary").read("false");
}

TEST(ConfigStoreTest, NamedAccessorsUseTheInstance)
{
    config::Config& store = utils::Singleton<config::Config>::instance();
    EXPECT_EQ(&store, &utils::Singleton<config::Config>::instance());

    // The old value is kept because the instance outlives this test; the write of 4 is then looked
    // up by section and key to show that accessor and store use the same entry.
    const unsigned int oldMax = config::Config::maxLyapunovFunctionExponent();
    EXPECT_EQ(2u, oldMax);
    config::Config::maxLyapunovFunctionExponent(4u);
    EXPECT_EQ(4u, store.value<unsigned int>("ConstraintGeneration", "MaximalLyapunovTemplateDegree"));
    config::Config::maxLyapunovFunctionExponent(oldMax);

    // Every getter names an existing entry of its own type.
    using C = config::Config;
    // A getter bound to a missing key or to another type would throw here, so each call checks the
    // binding as well as the default.
    EXPECT_EQ(config::StabilityMethod::PIECEWISE, C::stabilityMethod());
    EXPECT_EQ(config::SplitHeuristic::ZIPPER, C::splitHeuristic());
    EXPECT_EQ(10, C::maxLyapunovFunctions());
    // NaN compares unequal even to itself, so an undefined bound has to be tested with isnan.
    EXPECT_TRUE(std::isnan(C::betaUpperBound()));
    EXPECT_EQ(0u, C::minLyapunovFunctionExponent());
    EXPECT_TRUE(C::useFreeAlpha());
    EXPECT_EQ(1.0, C::absAlphaMargin());
    EXPECT_TRUE(C::useFreeGamma());
    EXPECT_EQ(0.0, C::absGammaMargin());
    EXPECT_EQ(1e-11, C::relGammaMargin());
    EXPECT_FALSE(C::jumpsStriclyDecreasing());
    EXPECT_TRUE(C::useFreeDelta());
    EXPECT_EQ(0.0, C::absDeltaMargin());
    EXPECT_EQ(0.0, C::relDeltaMargin());
    EXPECT_EQ(1e-08, C::absType1aGap());
    EXPECT_EQ(1e-08, C::absType1bGap());
    EXPECT_EQ(1e-10, C::absType2Gap());
    EXPECT_EQ(1e-12, C::absType3Gap());
    EXPECT_EQ(1e-07, C::absDefaultGap());
    EXPECT_EQ(config::SDPSolver::CSDP, C::sdpSolver());
    EXPECT_EQ(config::LPSolver::LP_LMI, C::lpSolver());
    EXPECT_EQ(config::LMISolver::LMI_SDP, C::lmiSolver());
    EXPECT_EQ(config::SOSSolver::SOS_LMI, C::sosSolver());
    EXPECT_TRUE(C::optimizeSOSProblem());
    EXPECT_TRUE(C::refineSOSProblem());
    EXPECT_TRUE(C::optimizeLMIProblem());
    EXPECT_TRUE(C::useLMIEigenvalueCheck());
    EXPECT_TRUE(C::refineLMIProblem());
    EXPECT_EQ(-1e-06, C::eigenvalueMarginSoft());
    EXPECT_EQ(-1e-07, C::eigenvalueMarginHard());
    EXPECT_EQ(0, C::csdpPrintlevel());
    EXPECT_EQ(0.0, C::pseudoCliqueThreshold());
}

TEST(ConfigStoreTest, DumpLinesAndOrder)
{
    config::Config store;
    // The automaton's filename is set so that its absence from the dump can be checked; it is
    // cleared before the checks, so an early return from a failed assertion cannot leave it
    // behind.
    config::Config::filename("secret-automaton.hal");
    const std::string dump = dumpOf(store);
    config::Config::filename("");

    // Keys are sorted by byte value, capitals before small letters, so "Summary" precedes
    // "printlevel". A key's comment stands on the line above it, and a blank line closes the
    // section.
    const std::string start = "[CSDP]\nSummary = false\nprintlevel = 0\n\n[ConstraintGeneration]\n"
                              "FixedAlphaAbsoluteMargin = 1\nFixedDeltaAbsoluteMargin = 0\n"
                              "FixedDeltaRelativeMargin = 0\nFixedGammaAbsoluteMargin = 0\n"
                              "FixedGammaRelativeMargin = 1e-11\nFreeAlpha = true\nFreeDelta = true\n"
                              "FreeGamma = true\n# a gap for other constraints\nGapSimpleConstraints = 1e-07\n";
    EXPECT_EQ(start, dump.substr(0, start.size()));
    // Fragments that span several lines also pin down what is adjacent: a comment directly above
    // its key, or a section ending right after its only entry.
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
        // The surrounding newlines make the name match a whole line. The first section has no
        // newline before it, so it is accepted only at offset 0: "[CSDP]" gives 0, then
        // "\n[ConstraintGeneration]\n" is found at 38.
        std::size_t found = dump.find(std::string("\n") + section + "\n");
        if (position == 0 && found == std::string::npos) {
            found = dump.find(section) == 0 ? 0 : std::string::npos;
        }
        // This must stop the test: npos is the largest size_t, so it would pass the order check
        // below and, once stored as the position, make the later sections fail.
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
    // The setter accepts the number 9 because its type is right; only turning it into a word
    // fails. The store is local, so the bad value does not reach the process-wide instance.
    EXPECT_THROW(dumpOf(store), utils::InternalError);
}
