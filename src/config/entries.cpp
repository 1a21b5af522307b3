/*
 * Holds the default of each setting as a row of section, key, value and description. The type of
 * the default matters: readEntry in ranges.cpp picks the parser by the entry's value type, so 2u
 * calls for an unsigned whole number, 10 for a signed one, 1.0 for a decimal number and an
 * enumerator for one word. Section and key identify a setting only together, as "Summary" occurs
 * under several sections. The BOUNDED table of ranges.cpp spells the same pairs again; a rename on
 * one side only would leave a double checked just for finiteness and a whole number just against
 * its type.
 */
#include <limits>

#include "config/config_entry.h"
#include "config/enumerations.h"

namespace config {

namespace {
// Marks the optional weights and bounds of MultiSolver as not set. Zero could not do this for the
// weights, since 0 is a finite weight that ranges.cpp accepts. NaN compares unequal even to
// itself, so a test for "not set" needs std::isnan, as in holds(); `value == NOT_A_NUMBER` would
// be false for every value.
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
// Shared text for the SmallPositiveValue rows of Solver and SDPSolver. Only the wording is shared:
// they are two settings, and changing one leaves the other at 1e-09. Both must be above 0 and at
// most 1, so 0 is refused.
const char* const STRICT_EPSILON = "epsilon for encoding strict inequalities with non-strict ones";
// Describes the PositiveThreshold rows of both validators. The bound is inclusive by this wording:
// with the default 0.0, a value of exactly 0 counts as positive.
const char* const POSITIVE = "Values >= this are considerd postive.";
// Describes the stricter companion of the threshold above. With the defaults 0.0 and 1e-09, a
// value of 5e-10 reaches the first threshold but not this one.
const char* const STRICTLY_POSITIVE = "Values >= this are considerd strictly postive.";
} // namespace

// Every tunable of the system. The store copies these in this order; the
// dump sorts them by section and key.
const ConfigEntry ENTRIES[] = {
    {"Global", "StabilityMethod", StabilityMethod::PIECEWISE, "which method to use"},
    {"DecompositionMethod", "SplitHeuristic", SplitHeuristic::ZIPPER, "which split heuristic to use"},
    {"ConstraintGeneration", "LyapunovTemplateHasFlowVarsOnly", false, ""},
    {"ConstraintGeneration", "MinimalLyapunovTemplateDegree", 0u, ""},
    {"ConstraintGeneration", "MaximalLyapunovTemplateDegree", 2u, ""},
    {"ConstraintGeneration", "FreeAlpha", true, ""},
    {"ConstraintGeneration", "FixedAlphaAbsoluteMargin", 1.0, ""},
    {"ConstraintGeneration", "FreeGamma", true, ""},
    {"ConstraintGeneration", "FixedGammaAbsoluteMargin", 0.0, ""},
    {"ConstraintGeneration", "FixedGammaRelativeMargin", 1e-11, ""},
    {"ConstraintGeneration", "StrictlyDecreasingJumps", false, ""},
    {"ConstraintGeneration", "FreeDelta", true, ""},
    {"ConstraintGeneration", "FixedDeltaAbsoluteMargin", 0.0, ""},
    {"ConstraintGeneration", "FixedDeltaRelativeMargin", 0.0, ""},
    {"ConstraintGeneration", "GapType1aConstraint", 1e-08, "a gap for constraints of the form alpha(x) <= V(x)"},
    {"ConstraintGeneration", "GapType1bConstraint", 1e-08, "a gap for constraints of the form V(x) <= beta(x)"},
    {"ConstraintGeneration", "GapType2Constraint", 1e-10, "a gap for constraints of the form V'(x) <= -gamma(x)"},
    {"ConstraintGeneration", "GapType3Constraint", 1e-12, "a gap for constraints of the form V_target(x) <= V_source(x)"},
    {"ConstraintGeneration", "GapSimpleConstraints", 1e-07, "a gap for other constraints"},
    {"SolverEngine", "SDPSolver", SDPSolver::CSDP, ""},
    {"SolverEngine", "LPSolver", LPSolver::LP_LMI, ""},
    {"SolverEngine", "LMISolver", LMISolver::LMI_SDP, ""},
    {"SolverEngine", "SOSSolver", SOSSolver::SOS_LMI, ""},
    {"SolverEngine", "EigenvalueBackend", EigenvalueBackend::JAMA_TNT, ""},
    {"StabilityProblemSolver", "Summary", false, ""},
    {"StabilityProblemSolver", "OptimizeProblem", true, ""},
    {"StabilityProblemSolver", "EnableEqualityResolver", true, ""},
    {"StabilityProblemSolver", "RefineProblem", true, ""},
    {"StabilityProblemSolver", "UseFirstGood", true, ""},
    {"Solver", "SmallPositiveValue", 1e-09, STRICT_EPSILON},
    {"MultiSolver", "OverwriteAlphaWeight", NOT_A_NUMBER, ""},
    {"MultiSolver", "OverwriteBetaWeight", NOT_A_NUMBER, ""},
    {"MultiSolver", "OverwriteGammaWeight", NOT_A_NUMBER, ""},
    {"MultiSolver", "DirectionWeight", NOT_A_NUMBER, ""},
    {"MultiSolver", "BetaBound", NOT_A_NUMBER, ""},
    {"MultiSolver", "DirectionBound", NOT_A_NUMBER, ""},
    {"MultiSolver", "MaxSolutions", 10, ""},
    {"SOSSolver", "Summary", false, ""},
    {"SOSSolver", "OptimizeProblem", true, ""},
    {"SOSSolver", "ValidateSolution", true, ""},
    {"SOSSolver", "EnableParameterValidator", true, ""},
    {"SOSSolver", "EnableZ3Validator", true, ""},
    {"SOSSolver", "RefineProblem", true, ""},
    {"SOSSolver", "DeduceExtraConstraints", false, ""},
    {"SOSSolver", "UseFirstGood", true, ""},
    {"SOSConstraintDeduction", "Report", false, ""},
    {"SOSConstraintDeduction", "ErrorMultiplier", 10.0, ""},
    {"SOSConstraintDeduction", "InheritConstraintNecessity", false, ""},
    {"SOSConstraintDeduction", "MaxExtraConstraints", -1, ""},
    {"LMISolver", "Summary", false, ""},
    {"LMISolver", "OptimizeProblem", true, ""},
    {"LMISolver", "ValidateSolution", true, ""},
    {"LMISolver", "RefineProblem", true, ""},
    {"LMISolver", "EnableZeroDetection", true, ""},
    {"LMISolver", "EnableDimensionReduction", true, ""},
    {"LMISolver", "EnableEigenvalueValidator", true, ""},
    {"LMISolver", "EnableParameterValidator", true, ""},
    {"LMISolver", "MaxRoundsOfRounding", 50, ""},
    {"LMISolver", "MaxRefineVarsPerSolve", 3, ""},
    {"LMISolver", "UseFirstGood", true, ""},
    {"SDPSolver", "SmallPositiveValue", 1e-09, STRICT_EPSILON},
    {"ParameterValidator", "ReportIssues", false, ""},
    {"ParameterValidator", "PositiveThreshold", 0.0, POSITIVE},
    {"ParameterValidator", "StrictlyPositiveThreshold", 1e-09, STRICTLY_POSITIVE},
    {"Z3Validator", "ReportIssues", false, ""},
    {"Z3Validator", "SoftMargin", 0.0, ""},
    {"Z3Validator", "HardMargin", 0.0, ""},
    {"EigenvalueValidator", "ReportIssues", false, ""},
    {"EigenvalueValidator", "SoftMargin", -1e-06, ""},
    {"EigenvalueValidator", "HardMargin", -1e-07, ""},
    {"EigenvalueValidator", "PositiveThreshold", 0.0, POSITIVE},
    {"EigenvalueValidator", "StrictlyPositiveThreshold", 1e-09, STRICTLY_POSITIVE},
    {"EigenvalueValidator", "NormGeqOne", true, ""},
    {"CSDP", "Summary", false, ""},
    {"CSDP", "printlevel", 0, ""},
    {"SDPA", "Summary", false, ""},
    {"Numbers", "ClosenessMargin", 1e-06,
     "Values with a difference small than this are considered to be \"close\""},
    {"misc", "PseudoCliqueThreshold", 0.0, ""},
};

// Follows the table by itself when rows are added or removed: three rows of 80 bytes would give
// 240 / 80 = 3. The division needs the array itself, as here; applied to a pointer to the first
// row it would not give the number of rows.
const std::size_t ENTRY_COUNT = sizeof(ENTRIES) / sizeof(ENTRIES[0]);

} // namespace config
