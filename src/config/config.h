#ifndef KORVANTH_CONFIG_CONFIG_H
#define KORVANTH_CONFIG_CONFIG_H

#include <map>
#include <string>

#include "config/config_entry.h"
#include "config/enumerations.h"
#include "utils/singleton.h"

// A named accessor pair for one registered entry: `static T name()` reads the
// current value from the store, `static void name(const T&)` replaces it.
#define KORVANTH_CONFIG_ACCESSOR(name, T, section, key)                                  \
    static T name() { return utils::Singleton<Config>::instance().value<T>(section, key); } \
    static void name(const T& value)                                                      \
    {                                                                                     \
        utils::Singleton<Config>::instance().value<T>(section, key, value);               \
    }

namespace config {

// The one process-wide configuration store. It is built from the registered
// table on first use of utils::Singleton<Config>::instance(), changed by the
// readers at start-up, and read everywhere else.
class Config : public utils::Singleton<Config> {
public:
    Config();
    ~Config();

    // Lookups; throw utils::WrongUsage "no such section: S" or
    // "no such entry: S::K".
    ConfigEntry& entry(const std::string& section, const std::string& key);
    const ConfigEntry& entry(const std::string& section, const std::string& key) const;

    // Throws utils::WrongUsage "no such section: S" unless the section is
    // registered.
    void requireSection(const std::string& section) const;

    // The entry's value as T; a T other than the entry's type throws
    // utils::WrongUsage "could not cast ... to requested type".
    template<class T>
    const T& value(const std::string& section, const std::string& key) const
    {
        return entry(section, key).template value<T>();
    }

    // Gives the entry a new value of type T.
    template<class T>
    void value(const std::string& section, const std::string& key, const T& value)
    {
        entry(section, key).value(value);
    }

    // The automaton file name from the command line; not a registered entry.
    static const std::string& filename();
    static void filename(const std::string& name);

    // Writes every entry to standard error in INI form, sections and keys in
    // byte order, each key after its description as a "# " line.
    void dump() const;

    KORVANTH_CONFIG_ACCESSOR(stabilityMethod, StabilityMethod, "Global", "StabilityMethod")
    KORVANTH_CONFIG_ACCESSOR(splitHeuristic, SplitHeuristic, "DecompositionMethod", "SplitHeuristic")
    KORVANTH_CONFIG_ACCESSOR(maxLyapunovFunctions, int, "MultiSolver", "MaxSolutions")
    KORVANTH_CONFIG_ACCESSOR(betaUpperBound, double, "MultiSolver", "BetaBound")
    KORVANTH_CONFIG_ACCESSOR(minLyapunovFunctionExponent, unsigned int, "ConstraintGeneration", "MinimalLyapunovTemplateDegree")
    KORVANTH_CONFIG_ACCESSOR(maxLyapunovFunctionExponent, unsigned int, "ConstraintGeneration", "MaximalLyapunovTemplateDegree")
    KORVANTH_CONFIG_ACCESSOR(useFreeAlpha, bool, "ConstraintGeneration", "FreeAlpha")
    KORVANTH_CONFIG_ACCESSOR(absAlphaMargin, double, "ConstraintGeneration", "FixedAlphaAbsoluteMargin")
    KORVANTH_CONFIG_ACCESSOR(useFreeGamma, bool, "ConstraintGeneration", "FreeGamma")
    KORVANTH_CONFIG_ACCESSOR(absGammaMargin, double, "ConstraintGeneration", "FixedGammaAbsoluteMargin")
    KORVANTH_CONFIG_ACCESSOR(relGammaMargin, double, "ConstraintGeneration", "FixedGammaRelativeMargin")
    KORVANTH_CONFIG_ACCESSOR(jumpsStriclyDecreasing, bool, "ConstraintGeneration", "StrictlyDecreasingJumps")
    KORVANTH_CONFIG_ACCESSOR(useFreeDelta, bool, "ConstraintGeneration", "FreeDelta")
    KORVANTH_CONFIG_ACCESSOR(absDeltaMargin, double, "ConstraintGeneration", "FixedDeltaAbsoluteMargin")
    KORVANTH_CONFIG_ACCESSOR(relDeltaMargin, double, "ConstraintGeneration", "FixedDeltaRelativeMargin")
    KORVANTH_CONFIG_ACCESSOR(absType1aGap, double, "ConstraintGeneration", "GapType1aConstraint")
    KORVANTH_CONFIG_ACCESSOR(absType1bGap, double, "ConstraintGeneration", "GapType1bConstraint")
    KORVANTH_CONFIG_ACCESSOR(absType2Gap, double, "ConstraintGeneration", "GapType2Constraint")
    KORVANTH_CONFIG_ACCESSOR(absType3Gap, double, "ConstraintGeneration", "GapType3Constraint")
    KORVANTH_CONFIG_ACCESSOR(absDefaultGap, double, "ConstraintGeneration", "GapSimpleConstraints")
    KORVANTH_CONFIG_ACCESSOR(sdpSolver, SDPSolver, "SolverEngine", "SDPSolver")
    KORVANTH_CONFIG_ACCESSOR(lpSolver, LPSolver, "SolverEngine", "LPSolver")
    KORVANTH_CONFIG_ACCESSOR(lmiSolver, LMISolver, "SolverEngine", "LMISolver")
    KORVANTH_CONFIG_ACCESSOR(sosSolver, SOSSolver, "SolverEngine", "SOSSolver")
    KORVANTH_CONFIG_ACCESSOR(optimizeSOSProblem, bool, "SOSSolver", "OptimizeProblem")
    KORVANTH_CONFIG_ACCESSOR(refineSOSProblem, bool, "SOSSolver", "RefineProblem")
    KORVANTH_CONFIG_ACCESSOR(optimizeLMIProblem, bool, "LMISolver", "OptimizeProblem")
    KORVANTH_CONFIG_ACCESSOR(useLMIEigenvalueCheck, bool, "LMISolver", "EnableEigenvalueValidator")
    KORVANTH_CONFIG_ACCESSOR(refineLMIProblem, bool, "LMISolver", "RefineProblem")
    KORVANTH_CONFIG_ACCESSOR(eigenvalueMarginSoft, double, "EigenvalueValidator", "SoftMargin")
    KORVANTH_CONFIG_ACCESSOR(eigenvalueMarginHard, double, "EigenvalueValidator", "HardMargin")
    KORVANTH_CONFIG_ACCESSOR(csdpPrintlevel, int, "CSDP", "printlevel")
    KORVANTH_CONFIG_ACCESSOR(pseudoCliqueThreshold, double, "misc", "PseudoCliqueThreshold")

private:
    using Section = std::map<std::string, ConfigEntry>;

    const Section& section(const std::string& name) const;

    std::map<std::string, Section> entries_;
    static std::string filename_;
};

} // namespace config

#undef KORVANTH_CONFIG_ACCESSOR

#endif
