/*
 * Translates the configuration enumerations to and from their words, with one table per
 * enumeration serving both directions. The stream operators at the end only pair a type with its
 * table; writeWord and readWord do the searching. Because both use the same rows, a written word
 * reads back as the same value as long as the words and values within a table stay distinct.
 */
#include "config/enumerations.h"

#include <istream>
#include <ostream>
#include <string>
#include <utility>

#include "utils/exception.h"

namespace config {

namespace {

// Takes the table by reference to an array, so N is deduced and a new row needs no other edit. E
// must agree between value and table, so pairing an operator with another enumeration's table does
// not compile.
template<class E, std::size_t N>
std::ostream& writeWord(std::ostream& stream, E value, const std::pair<E, const char*> (&words)[N])
{
    for (const auto& word : words) {
        if (word.first == value) {
            return stream << word.second;
        }
    }
    // Reached when a value has no row, such as static_cast<SDPSolver>(2) or an enumerator added
    // without extending its table.
    throw utils::InternalError("unhandled case");
}

// `words` is in the order in which the words are tried.
template<class E, std::size_t N>
std::istream& readWord(std::istream& stream, E& value, const std::pair<E, const char*> (&words)[N])
{
    // Stays empty when the stream holds no further word; an empty text equals none of the words,
    // so that case ends in the throw below.
    std::string text;
    stream >> text;
    for (const auto& word : words) {
        if (text == word.second) {
            value = word.first;
            return stream;
        }
    }
    // Bad words are signalled by this exception, not by the stream's fail state, so callers must
    // catch it. readEntry does so and adds the context, giving for example "[SolverEngine]
    // SDPSolver = foo: unknown value".
    throw utils::WrongUsage("unknown value");
}

// Rows are found by comparison, not by position, so NONE may stand last although its number is 0.
// Changing a word makes files that use the old one fail to read.
const std::pair<StabilityMethod, const char*> STABILITY_METHODS[] = {
    {StabilityMethod::COMMON, "common"},
    {StabilityMethod::PIECEWISE, "piecewise"},
    {StabilityMethod::DECOMPOSE, "decompose"},
    {StabilityMethod::NONE, "none"},
};

const std::pair<SplitHeuristic, const char*> SPLIT_HEURISTICS[] = {
    {SplitHeuristic::PRODUCT, "product"},
    {SplitHeuristic::PAIRWISE, "pairwise"},
    {SplitHeuristic::ZIPPER, "zipper"},
    {SplitHeuristic::NONE, "none"},
};

const std::pair<SDPSolver, const char*> SDP_SOLVERS[] = {
    {SDPSolver::CSDP, "CSDP"},
    {SDPSolver::SDPA, "SDPA"},
};

const std::pair<LPSolver, const char*> LP_SOLVERS[] = {
    {LPSolver::LP_LMI, "LP_LMI"},
};

const std::pair<LMISolver, const char*> LMI_SOLVERS[] = {
    {LMISolver::LMI_SDP, "LMI_SDP"},
};

const std::pair<SOSSolver, const char*> SOS_SOLVERS[] = {
    {SOSSolver::SOS_LMI, "SOS_LMI"},
};

const std::pair<EigenvalueBackend, const char*> EIGENVALUE_BACKENDS[] = {
    {EigenvalueBackend::JAMA_TNT, "JAMA_TNT"},
    {EigenvalueBackend::EIGEN, "EIGEN"},
};

} // namespace

std::ostream& operator<<(std::ostream& stream, StabilityMethod value) { return writeWord(stream, value, STABILITY_METHODS); }
std::ostream& operator<<(std::ostream& stream, SplitHeuristic value) { return writeWord(stream, value, SPLIT_HEURISTICS); }
std::ostream& operator<<(std::ostream& stream, SDPSolver value) { return writeWord(stream, value, SDP_SOLVERS); }
std::ostream& operator<<(std::ostream& stream, LPSolver value) { return writeWord(stream, value, LP_SOLVERS); }
std::ostream& operator<<(std::ostream& stream, LMISolver value) { return writeWord(stream, value, LMI_SOLVERS); }
std::ostream& operator<<(std::ostream& stream, SOSSolver value) { return writeWord(stream, value, SOS_SOLVERS); }
std::ostream& operator<<(std::ostream& stream, EigenvalueBackend value) { return writeWord(stream, value, EIGENVALUE_BACKENDS); }

std::istream& operator>>(std::istream& stream, StabilityMethod& value) { return readWord(stream, value, STABILITY_METHODS); }
std::istream& operator>>(std::istream& stream, SplitHeuristic& value) { return readWord(stream, value, SPLIT_HEURISTICS); }
std::istream& operator>>(std::istream& stream, SDPSolver& value) { return readWord(stream, value, SDP_SOLVERS); }
std::istream& operator>>(std::istream& stream, LPSolver& value) { return readWord(stream, value, LP_SOLVERS); }
std::istream& operator>>(std::istream& stream, LMISolver& value) { return readWord(stream, value, LMI_SOLVERS); }
std::istream& operator>>(std::istream& stream, SOSSolver& value) { return readWord(stream, value, SOS_SOLVERS); }
std::istream& operator>>(std::istream& stream, EigenvalueBackend& value) { return readWord(stream, value, EIGENVALUE_BACKENDS); }

} // namespace config
