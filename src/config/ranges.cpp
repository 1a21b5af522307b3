#include "config/ranges.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "utils/exception.h"
#include "utils/number_text.h"

namespace config {

namespace {

// How a setting's value may lie. Doubles must be finite unless NaN marks
// them as not set; counts take -1 for "no limit".
enum class Range {
    FINITE,              // any double without a range of its own
    NON_NEGATIVE,        // margins, gaps, thresholds, multipliers: finite, >= 0
    NON_POSITIVE,        // validator tolerances: finite, <= 0
    SMALL_POSITIVE,      // an epsilon: finite, > 0 and <= 1
    FRACTION,            // a relative difference: finite, >= 0 and < 1
    POSITIVE_OR_UNSET,   // an optional bound: > 0, or NaN for none
    FINITE_OR_UNSET,     // an optional weight: finite, or NaN for none
    COUNT_OR_UNLIMITED,  // a whole number >= -1
    LEVEL,               // a whole number >= 0
    DEGREE,              // a template degree: 0 to MAX_DEGREE
};

// A template of a higher degree, even in one variable, needs a Gram basis of
// more than 500 monomials, which the solver refuses: such a degree can only
// be a mistake.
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
    {"MultiSolver", "OverwriteAlphaWeight", Range::FINITE_OR_UNSET},
    {"MultiSolver", "OverwriteBetaWeight", Range::FINITE_OR_UNSET},
    {"MultiSolver", "OverwriteGammaWeight", Range::FINITE_OR_UNSET},
    {"MultiSolver", "DirectionWeight", Range::FINITE_OR_UNSET},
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
    case Range::FINITE:
        return std::isfinite(value);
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
    case Range::FINITE_OR_UNSET:
        return !std::isinf(value);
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
    case Range::FINITE:
        return "a finite number";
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
    case Range::FINITE_OR_UNSET:
        return "a finite number, or NaN for none";
    case Range::COUNT_OR_UNLIMITED:
        return "a whole number >= 0, or -1 for no limit";
    case Range::LEVEL:
        return "a whole number >= 0";
    case Range::DEGREE:
        return "a whole number from 0 to " + std::to_string(MAX_DEGREE);
    }
    return "";
}

[[noreturn]] void refuse(const std::string& section, const std::string& key, const std::string& text,
                         const std::string& reason)
{
    throw utils::WrongUsage("[" + section + "] " + key + " = " + text + reason);
}

// The value must lie in its key's range; a double without one must be finite.
void checkRange(const std::string& section, const std::string& key, const std::string& text, double value,
                bool isDouble)
{
    const Bounded* bounded = find(section, key);
    if (bounded == nullptr && !isDouble) {
        return;
    }
    const Range range = bounded != nullptr ? bounded->range : Range::FINITE;
    if (!holds(range, value)) {
        refuse(section, key, text, " is out of range: it must be " + describe(range));
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Moves `at` past a run of digits and tells whether there was one.
bool skipDigits(const std::string& text, std::size_t& at)
{
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at])) {
        ++at;
    }
    return at > start;
}

std::size_t skipSign(const std::string& text)
{
    return !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
}

bool isWholeNumber(const std::string& text)
{
    std::size_t at = skipSign(text);
    return skipDigits(text, at) && at == text.size();
}

// Digits with an optional point (at least one digit before or after it),
// then an optional exponent: the decimal form standard input reads.
bool isDecimalNumber(const std::string& text)
{
    std::size_t at = skipSign(text);
    bool mantissa = skipDigits(text, at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        mantissa = skipDigits(text, at) || mantissa;
    }
    if (!mantissa) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        if (!skipDigits(text, at)) {
            return false;
        }
    }
    return at == text.size();
}

std::string lowerCase(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The whole number with its key's range and then its type's checked; the
// reading saturates far beyond every type's range, so both see it.
template<class T>
T readWhole(const std::string& section, const std::string& key, const std::string& text)
{
    if (!isWholeNumber(text)) {
        refuse(section, key, text, " is not a whole number");
    }
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    checkRange(section, key, text, static_cast<double>(value), false);
    if (value < static_cast<long long>(std::numeric_limits<T>::min())
        || value > static_cast<long long>(std::numeric_limits<T>::max())) {
        refuse(section, key, text,
               " is out of range: it must be a whole number from " + std::to_string(std::numeric_limits<T>::min())
                   + " to " + std::to_string(std::numeric_limits<T>::max()));
    }
    return static_cast<T>(value);
}

} // namespace

template<>
bool readSetting<bool>(const std::string& section, const std::string& key, const std::string& text)
{
    if (text == "true") {
        return true;
    }
    if (text != "false") {
        refuse(section, key, text, " is not true or false");
    }
    return false;
}

template<>
int readSetting<int>(const std::string& section, const std::string& key, const std::string& text)
{
    return readWhole<int>(section, key, text);
}

template<>
unsigned int readSetting<unsigned int>(const std::string& section, const std::string& key, const std::string& text)
{
    return readWhole<unsigned int>(section, key, text);
}

template<>
double readSetting<double>(const std::string& section, const std::string& key, const std::string& text)
{
    const std::size_t sign = skipSign(text);
    const std::string word = lowerCase(text.substr(sign));
    double value = 0.0;
    if (word == "nan") {
        value = std::numeric_limits<double>::quiet_NaN();
    } else if (word == "inf" || word == "infinity") {
        value = std::numeric_limits<double>::infinity();
        if (sign == 1 && text[0] == '-') {
            value = -value;
        }
    } else if (isDecimalNumber(text)) {
        // Beyond the double range this gives an infinity, which no range
        // takes; below it, 0.
        value = std::strtod(text.c_str(), nullptr);
        if (value == 0.0 && utils::namesNonzero(text)) {
            refuse(section, key, text, " is out of range (it would read as 0)");
        }
    } else {
        refuse(section, key, text, " is not a number");
    }
    checkRange(section, key, text, value, true);
    return value;
}

void readEntry(ConfigEntry& entry, const std::string& text)
{
    const std::string& section = entry.section();
    const std::string& key = entry.key();
    const bool number = entry.isValueType<double>() || entry.isValueType<int>() || entry.isValueType<unsigned int>();
    if (text.empty() && (number || entry.isValueType<bool>())) {
        return;
    }
    if (entry.isValueType<bool>()) {
        entry.value(readSetting<bool>(section, key, text));
    } else if (entry.isValueType<double>()) {
        entry.value(readSetting<double>(section, key, text));
    } else if (entry.isValueType<int>()) {
        entry.value(readSetting<int>(section, key, text));
    } else if (entry.isValueType<unsigned int>()) {
        entry.value(readSetting<unsigned int>(section, key, text));
    } else {
        // An enumeration reads one word and leaves the rest; a text of more
        // than one word is no word of its list either.
        if (text.empty() || text.find_first_of(" \t\n\v\f\r") != std::string::npos) {
            refuse(section, key, text, ": unknown value");
        }
        try {
            entry.read(text);
        } catch (const utils::WrongUsage& e) {
            refuse(section, key, text, std::string(": ") + e.what());
        }
    }
}

} // namespace config
