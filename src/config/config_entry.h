#ifndef KORVANTH_CONFIG_CONFIG_ENTRY_H
#define KORVANTH_CONFIG_CONFIG_ENTRY_H

#include <istream>
#include <ostream>
#include <string>

#include "config/enumerations.h"
#include "utils/variant.h"

namespace config {

// One registered setting: where it lives in the INI form, its typed value
// and an optional one-line description for the dump.
class ConfigEntry {
public:
    template<class T>
    ConfigEntry(const std::string& section, const std::string& key, const T& value,
                const std::string& description)
        : section_(section), key_(key), value_(value), description_(description)
    {
    }

    const std::string& section() const { return section_; }
    const std::string& key() const { return key_; }
    const std::string& description() const { return description_; }

    bool isValid() const { return value_.isValid(); }

    template<class T>
    bool isValueType() const
    {
        return value_.isType<T>();
    }

    template<class T>
    const T& value() const
    {
        return value_.value<T>();
    }

    template<class T>
    void value(const T& value)
    {
        value_.value(value);
    }

    // Parses the text by the held type and replaces the value in place; a
    // text that does not fit is not reported (see utils::Variant).
    void read(const std::string& text);
    std::istream& read(std::istream& stream);
    std::ostream& write(std::ostream& stream) const;

private:
    std::string section_;
    std::string key_;
    utils::Variant value_;
    std::string description_;
};

std::ostream& operator<<(std::ostream& stream, const ConfigEntry& entry);
std::istream& operator>>(std::istream& stream, ConfigEntry& entry);

// The registered table, in registration order.
extern const ConfigEntry ENTRIES[];
extern const std::size_t ENTRY_COUNT;

} // namespace config

#endif
