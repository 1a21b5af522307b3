/*
 * Checks the text form of the configuration enumerations in both directions, through stream
 * insertion and extraction. Two helpers turn a value into its word and a word into a value, and
 * the tests feed them known words, unknown words and numbers outside an enumeration. An unknown
 * word is expected to raise utils::WrongUsage and leave the target alone, while writing a number
 * that has no word raises utils::InternalError. The last test sends words through utils::Variant,
 * which reads them as the enumeration it already holds.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "config/enumerations.h"
#include "support/error_message.h"
#include "utils/exception.h"
#include "utils/variant.h"

namespace {

using test_support::messageOf;

template<class E>
std::string written(E value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// The start value is a parameter so that a test can pick one that differs from the expected
// result; a read that changes nothing then fails the check.
template<class E>
E readFrom(const std::string& text, E initial)
{
    std::istringstream stream(text);
    stream >> initial;
    return initial;
}

} // namespace

TEST(ConfigEnumerationsTest, WordsRoundTrip)
{
    using namespace config;
    const std::pair<std::string, std::string> cases[] = {
        {written(StabilityMethod::NONE), "none"},       {written(StabilityMethod::COMMON), "common"},
        {written(StabilityMethod::PIECEWISE), "piecewise"}, {written(StabilityMethod::DECOMPOSE), "decompose"},
        {written(SplitHeuristic::NONE), "none"},        {written(SplitHeuristic::PRODUCT), "product"},
        {written(SplitHeuristic::PAIRWISE), "pairwise"}, {written(SplitHeuristic::ZIPPER), "zipper"},
        {written(SDPSolver::CSDP), "CSDP"},             {written(SDPSolver::SDPA), "SDPA"},
        {written(LPSolver::LP_LMI), "LP_LMI"},          {written(LMISolver::LMI_SDP), "LMI_SDP"},
        {written(SOSSolver::SOS_LMI), "SOS_LMI"},       {written(EigenvalueBackend::JAMA_TNT), "JAMA_TNT"},
        {written(static_cast<EigenvalueBackend>(1)), "EIGEN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, c.first);
    }
    EXPECT_EQ(3, static_cast<int>(StabilityMethod::DECOMPOSE));
    EXPECT_EQ(2, static_cast<int>(SplitHeuristic::PAIRWISE));

    EXPECT_EQ(StabilityMethod::NONE, readFrom("none", StabilityMethod::COMMON));
    // Extraction takes one word and stops at the blank, so "second" plays no part.
    EXPECT_EQ(StabilityMethod::DECOMPOSE, readFrom("decompose second", StabilityMethod::COMMON));
    EXPECT_EQ(SplitHeuristic::PRODUCT, readFrom("  product", SplitHeuristic::ZIPPER));
    EXPECT_EQ(SDPSolver::SDPA, readFrom("SDPA", SDPSolver::CSDP));
    EXPECT_EQ(EigenvalueBackend::EIGEN, readFrom("EIGEN", EigenvalueBackend::JAMA_TNT));
    // Start and expected value are the same in these three checks, so they rest on the read not
    // throwing.
    EXPECT_EQ(LPSolver::LP_LMI, readFrom("LP_LMI", LPSolver::LP_LMI));
    EXPECT_EQ(LMISolver::LMI_SDP, readFrom("LMI_SDP", LMISolver::LMI_SDP));
    EXPECT_EQ(SOSSolver::SOS_LMI, readFrom("SOS_LMI", SOSSolver::SOS_LMI));
}

TEST(ConfigEnumerationsTest, UnknownWordLeavesTargetUnchanged)
{
    using namespace config;
    // In turn: a wrong capital, no text, blanks only, and a known word with one letter too many.
    // Neither case folding nor prefix matching is accepted.
    for (const char* text : {"Piecewise", "", "   ", "piecewisex"}) {
        StabilityMethod method = StabilityMethod::COMMON;
        std::istringstream stream(text);
        EXPECT_EQ("unknown value", messageOf<utils::WrongUsage>([&] { stream >> method; })) << text;
        EXPECT_EQ(StabilityMethod::COMMON, method);
    }
    SDPSolver solver = SDPSolver::SDPA;
    std::istringstream lower("csdp");
    EXPECT_THROW(lower >> solver, utils::WrongUsage);
    EXPECT_EQ(SDPSolver::SDPA, solver);
}

TEST(ConfigEnumerationsTest, ValueOutsideTableIsInternalError)
{
    EXPECT_EQ("unhandled case", messageOf<utils::InternalError>([] { written(static_cast<config::SDPSolver>(2)); }));
    EXPECT_THROW(written(static_cast<config::SplitHeuristic>(-1)), utils::InternalError);
}

TEST(ConfigEnumerationsTest, VariantHolderReadsWords)
{
    utils::Variant variant(config::SplitHeuristic::PRODUCT);
    std::istringstream good("zipper");
    variant.read(good);
    EXPECT_EQ(config::SplitHeuristic::ZIPPER, variant.value<config::SplitHeuristic>());
    std::istringstream bad("Zipper");
    EXPECT_THROW(variant.read(bad), utils::WrongUsage);
    EXPECT_EQ(config::SplitHeuristic::ZIPPER, variant.value<config::SplitHeuristic>());
    // The message spells the held value as its word.
    EXPECT_EQ("could not cast zipper to requested type",
              messageOf<utils::WrongUsage>([&] { variant.value<int>(); }));
}
