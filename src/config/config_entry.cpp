/*
 * Hands text and stream input and output to the entry's variant, so only the value is read or
 * written, not the section, key or description.
 */
#include "config/config_entry.h"

#include <sstream>

namespace config {

void ConfigEntry::read(const std::string& text)
{
    std::istringstream stream(text);
    read(stream);
}

std::istream& ConfigEntry::read(std::istream& stream)
{
    return value_.read(stream);
}

std::ostream& ConfigEntry::write(std::ostream& stream) const
{
    return value_.write(stream);
}

std::ostream& operator<<(std::ostream& stream, const ConfigEntry& entry)
{
    return entry.write(stream);
}

std::istream& operator>>(std::istream& stream, ConfigEntry& entry)
{
    return entry.read(stream);
}

} // namespace config
