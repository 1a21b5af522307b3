#ifndef KORVANTH_CONFIG_RANGES_H
#define KORVANTH_CONFIG_RANGES_H

#include <string>

#include "config/config_entry.h"

namespace config {

// The numeric settings whose meaning needs a sign or a range (margins,
// thresholds, gaps, small positive values, counts and degrees) are checked
// when they are read: a value outside makes a run that hangs, or one that
// silently means something else. Each function throws utils::WrongUsage
// "[Section] Key = value is out of range: ..." naming the key and the range;
// settings without a range pass.
void checkRange(const std::string& section, const std::string& key, double value);
void checkRange(const std::string& section, const std::string& key, int value);
void checkRange(const std::string& section, const std::string& key, unsigned int value);

// The text read as the entry's type would read it, checked as above; the
// entry itself is left unchanged.
void checkText(const ConfigEntry& entry, const std::string& text);

} // namespace config

#endif
