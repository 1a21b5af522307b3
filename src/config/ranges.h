#ifndef KORVANTH_CONFIG_RANGES_H
#define KORVANTH_CONFIG_RANGES_H

#include <string>

#include "config/config_entry.h"

namespace config {

// Settings are read strictly, from the file and the command line alike: a
// value that does not read whole as its type, or lies outside what its key
// means, would make a run under other settings than the ones written (a
// half-read number, an infinity, a wrapped-around degree, a number below the
// double range read as 0). The numeric settings whose meaning needs a sign
// or a range (margins, thresholds, gaps, small positive values, counts and
// degrees) are checked against it; every other double must be finite, and
// NaN ("nan" in any case) is taken only where it means "none".
//
// Each refusal throws utils::WrongUsage "[Section] Key = text" followed by
// the reason, for example "is out of range: it must be a number > 0 and
// <= 1", "is not a whole number" or, for an enumeration, ": unknown value".

// The text read as the setting's value of type T (bool, int, unsigned int or
// double): booleans are exactly "true" or "false"; whole numbers an optional
// sign and digits; doubles a decimal number with optional exponent, "inf" or
// "nan" (the last two in any case, refused unless the key takes them).
template<class T>
T readSetting(const std::string& section, const std::string& key, const std::string& text);

// Reads the text by the entry's type, as above, and gives the entry the
// value; an enumeration takes exactly one word of its list. An empty text
// leaves a number or a boolean as it is.
void readEntry(ConfigEntry& entry, const std::string& text);

} // namespace config

#endif
