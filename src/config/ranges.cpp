#include "config/ranges.h"

#include <cmath>
#include <sstream>

#include "utils/exception.h"

namespace config {

namespace {

// How a setting's value may lie. Doubles must be finite unless NaN marks
// them as not set; counts take -1 for "no limit".
enum class Range {
    NON_NEGATIVE,        // margins, gaps, thresholds, multipliers: finite, >= 0
    NON_POSITIVE,        // validator tolerances: finite, <= 0
    SMALL_POSITIVE,      // an epsilon: finite, > 0 and <= 1
    FRACTION,            // a relative difference: finite, >= 0 and < 1
    POSITIVE_OR_UNSET,   // an optional bound: > 0, or NaN for none
    COUNT_OR_UNLIMITED,  // a whole number >= -1
    LEVEL,               // a whole number >= 0
    DEGREE,              // a template degree: 0 to MAX_DEGREE
};

// A template of a higher degree, even in one variable, needs a Gram basis of
// more than 500 monomials, which the solver refuses: such a degree can only
// be a mistake, such as -1 read as 4294967295.
const unsigned MAX_DEGREE = 1000;

struct Bounded {
    const char* section;
    const char* key;
    Range range;
};

const Bounded BOUNDED[] = {
    {"ConstraintGeneration", "MinimalLyapunovTemplateDegree", Range::DEGREE},
    {"ConstraintGeneration", "MaximalLyapunovTemplateDegree", Range::DEGREE},
    {"ConstraintGeneration", "FixedAlphaAbsoluteMargin", Range::NON_NEGATIVE},
    {"ConstraintGeneration", "FixedGammaAbsoluteMargin", Range::NON_NEGATIVE},
    {"ConstraintGeneration", "FixedGammaRelativeMargin", Range::NON_NEGATIVE},
    {"ConstraintGeneration", "FixedDeltaAbsoluteMargin", Range::NON_NEGATIVE},
    {"ConstraintGeneration", "FixedDeltaRelativeMargin", Range::NON_NEGATIVE},
    {"ConstraintGeneration", "GapType1aConstraint", Range::NON_NEGATIVE},
    {"ConstraintGeneration", "GapType1bConstraint", Range::NON_NEGATIVE},
    {"ConstraintGeneration", "GapType2Constraint", Range::NON_NEGATIVE},
    {"ConstraintGeneration", "GapType3Constraint", Range::NON_NEGATIVE},
    {"ConstraintGeneration", "GapSimpleConstraints", Range::NON_NEGATIVE},
    {"Solver", "SmallPositiveValue", Range::SMALL_POSITIVE},
    {"SDPSolver", "SmallPositiveValue", Range::SMALL_POSITIVE},
    {"MultiSolver", "BetaBound", Range::POSITIVE_OR_UNSET},
    {"MultiSolver", "DirectionBound", Range::POSITIVE_OR_UNSET},
    {"MultiSolver", "MaxSolutions", Range::COUNT_OR_UNLIMITED},
    {"SOSConstraintDeduction", "ErrorMultiplier", Range::NON_NEGATIVE},
    {"SOSConstraintDeduction", "MaxExtraConstraints", Range::COUNT_OR_UNLIMITED},
    {"LMISolver", "MaxRoundsOfRounding", Range::COUNT_OR_UNLIMITED},
    {"LMISolver", "MaxRefineVarsPerSolve", Range::COUNT_OR_UNLIMITED},
    {"ParameterValidator", "PositiveThreshold", Range::NON_NEGATIVE},
    {"ParameterValidator", "StrictlyPositiveThreshold", Range::NON_NEGATIVE},
    {"Z3Validator", "SoftMargin", Range::NON_NEGATIVE},
    {"Z3Validator", "HardMargin", Range::NON_NEGATIVE},
    {"EigenvalueValidator", "SoftMargin", Range::NON_POSITIVE},
    {"EigenvalueValidator", "HardMargin", Range::NON_POSITIVE},
    {"EigenvalueValidator", "PositiveThreshold", Range::NON_NEGATIVE},
    {"EigenvalueValidator", "StrictlyPositiveThreshold", Range::NON_NEGATIVE},
    {"CSDP", "printlevel", Range::LEVEL},
    {"Numbers", "ClosenessMargin", Range::FRACTION},
};

const Bounded* find(const std::string& section, const std::string& key)
{
    for (const Bounded& bounded : BOUNDED) {
        if (section == bounded.section && key == bounded.key) {
            return &bounded;
        }
    }
    return nullptr;
}

bool holds(Range range, double value)
{
    switch (range) {
    case Range::NON_NEGATIVE:
        return std::isfinite(value) && value >= 0.0;
    case Range::NON_POSITIVE:
        return std::isfinite(value) && value <= 0.0;
    case Range::SMALL_POSITIVE:
        return std::isfinite(value) && value > 0.0 && value <= 1.0;
    case Range::FRACTION:
        return std::isfinite(value) && value >= 0.0 && value < 1.0;
    case Range::POSITIVE_OR_UNSET:
        return std::isnan(value) || (std::isfinite(value) && value > 0.0);
    case Range::COUNT_OR_UNLIMITED:
        return value >= -1.0;
    case Range::LEVEL:
        return value >= 0.0;
    case Range::DEGREE:
        return value >= 0.0 && value <= MAX_DEGREE;
    }
    return false;
}

std::string describe(Range range)
{
    switch (range) {
    case Range::NON_NEGATIVE:
        return "a finite number >= 0";
    case Range::NON_POSITIVE:
        return "a finite number <= 0";
    case Range::SMALL_POSITIVE:
        return "a number > 0 and <= 1";
    case Range::FRACTION:
        return "a number >= 0 and < 1";
    case Range::POSITIVE_OR_UNSET:
        return "a finite number > 0, or NaN for none";
    case Range::COUNT_OR_UNLIMITED:
        return "a whole number >= 0, or -1 for no limit";
    case Range::LEVEL:
        return "a whole number >= 0";
    case Range::DEGREE:
        return "a whole number from 0 to " + std::to_string(MAX_DEGREE);
    }
    return "";
}

template<class T>
void check(const std::string& section, const std::string& key, T value)
{
    const Bounded* bounded = find(section, key);
    if (bounded == nullptr || holds(bounded->range, static_cast<double>(value))) {
        return;
    }
    std::ostringstream message;
    message << "[" << section << "] " << key << " = " << value << " is out of range: it must be "
            << describe(bounded->range);
    throw utils::WrongUsage(message.str());
}

template<class T>
bool checkTextAs(const ConfigEntry& entry, const std::string& text)
{
    if (!entry.isValueType<T>()) {
        return false;
    }
    // A fresh entry of the same type and value: copies of an entry share the
    // value that reading changes, so reading the entry itself would already
    // put the value in force.
    ConfigEntry probe(entry.section(), entry.key(), entry.value<T>(), "");
    probe.read(text);
    check(entry.section(), entry.key(), probe.value<T>());
    return true;
}

} // namespace

void checkRange(const std::string& section, const std::string& key, double value)
{
    check(section, key, value);
}

void checkRange(const std::string& section, const std::string& key, int value)
{
    check(section, key, value);
}

void checkRange(const std::string& section, const std::string& key, unsigned int value)
{
    check(section, key, value);
}

void checkText(const ConfigEntry& entry, const std::string& text)
{
    checkTextAs<double>(entry, text) || checkTextAs<int>(entry, text) || checkTextAs<unsigned int>(entry, text);
}

} // namespace config
