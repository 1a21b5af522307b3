#ifndef KORVANTH_CONFIG_ENUMERATIONS_H
#define KORVANTH_CONFIG_ENUMERATIONS_H

#include <iosfwd>

namespace config {

// The stored numbers are fixed: files and the dump name the values only by
// their words, but code may rely on the numbers.
enum class StabilityMethod : int { NONE = 0, COMMON = 1, PIECEWISE = 2, DECOMPOSE = 3 };
enum class SplitHeuristic : int { NONE = 0, PRODUCT = 1, PAIRWISE = 2, ZIPPER = 3 };
enum class SDPSolver : int { CSDP = 0, SDPA = 1 };
enum class LPSolver : int { LP_LMI = 0 };
enum class LMISolver : int { LMI_SDP = 0 };
enum class SOSSolver : int { SOS_LMI = 0 };
enum class EigenvalueBackend : int { JAMA_TNT = 0, EIGEN = 1 };

// Writers throw utils::InternalError "unhandled case" for a value outside
// the table; readers take one word, match it exactly (case-sensitive) and
// throw utils::WrongUsage "unknown value" otherwise, leaving the target as
// it was.
std::ostream& operator<<(std::ostream& stream, StabilityMethod value);
std::ostream& operator<<(std::ostream& stream, SplitHeuristic value);
std::ostream& operator<<(std::ostream& stream, SDPSolver value);
std::ostream& operator<<(std::ostream& stream, LPSolver value);
std::ostream& operator<<(std::ostream& stream, LMISolver value);
std::ostream& operator<<(std::ostream& stream, SOSSolver value);
std::ostream& operator<<(std::ostream& stream, EigenvalueBackend value);

std::istream& operator>>(std::istream& stream, StabilityMethod& value);
std::istream& operator>>(std::istream& stream, SplitHeuristic& value);
std::istream& operator>>(std::istream& stream, SDPSolver& value);
std::istream& operator>>(std::istream& stream, LPSolver& value);
std::istream& operator>>(std::istream& stream, LMISolver& value);
std::istream& operator>>(std::istream& stream, SOSSolver& value);
std::istream& operator>>(std::istream& stream, EigenvalueBackend& value);

} // namespace config

#endif
