/*
 * Copies the registered table into a map from section to key to entry, then serves lookups,
 * changes and a printout from that map. Both entry() overloads and requireSection() go through
 * section(), so an unknown name throws utils::WrongUsage and never adds an entry. Lookups return
 * references into the map, so a change made through one is seen by later reads. The automaton file
 * name is static state outside the map, and dump() leaves it out.
 */
#include "config/config.h"

#include <iostream>

#include "utils/exception.h"
#include "utils/number_text.h"

namespace config {

std::string Config::filename_;

Config::Config()
{
    for (std::size_t i = 0; i < ENTRY_COUNT; ++i) {
        const ConfigEntry& entry = ENTRIES[i];
        // The index operator creates a section at its first key; emplace keeps the earlier entry
        // if a section and key pair comes twice.
        entries_[entry.section()].emplace(entry.key(), entry);
    }
}

Config::~Config() = default;

ConfigEntry& Config::entry(const std::string& section, const std::string& key)
{
    // The const reference selects the const overload; called on *this, the lookup would pick this
    // overload again and recurse without end.
    const Config& self = *this;
    return const_cast<ConfigEntry&>(self.entry(section, key));
}

const Config::Section& Config::section(const std::string& name) const
{
    const auto found = entries_.find(name);
    if (found == entries_.end()) {
        throw utils::WrongUsage("no such section: " + name);
    }
    return found->second;
}

void Config::requireSection(const std::string& name) const
{
    section(name);
}

const ConfigEntry& Config::entry(const std::string& section, const std::string& key) const
{
    const Section& keys = this->section(section);
    const auto found = keys.find(key);
    if (found == keys.end()) {
        throw utils::WrongUsage("no such entry: " + section + "::" + key);
    }
    return found->second;
}

const std::string& Config::filename()
{
    return filename_;
}

void Config::filename(const std::string& name)
{
    filename_ = name;
}

namespace {

void writeValue(std::ostream& stream, const ConfigEntry& entry)
{
    if (entry.isValueType<bool>()) {
        stream << (entry.value<bool>() ? "true" : "false");
    } else if (entry.isValueType<int>()) {
        stream << entry.value<int>();
    } else if (entry.isValueType<unsigned int>()) {
        stream << entry.value<unsigned int>();
    } else if (entry.isValueType<double>()) {
        // Every digit the value needs, so that the dump read back as
        // korvanth.ini gives the same settings.
        stream << utils::exactText(entry.value<double>());
    } else if (entry.isValueType<StabilityMethod>()) {
        stream << entry.value<StabilityMethod>();
    } else if (entry.isValueType<SplitHeuristic>()) {
        stream << entry.value<SplitHeuristic>();
    } else if (entry.isValueType<SDPSolver>()) {
        stream << entry.value<SDPSolver>();
    } else if (entry.isValueType<LPSolver>()) {
        stream << entry.value<LPSolver>();
    } else if (entry.isValueType<LMISolver>()) {
        stream << entry.value<LMISolver>();
    } else if (entry.isValueType<SOSSolver>()) {
        stream << entry.value<SOSSolver>();
    } else if (entry.isValueType<EigenvalueBackend>()) {
        stream << entry.value<EigenvalueBackend>();
    } else {
        // Reached when an entry holds a type with no branch above. A new setting type needs its
        // own branch, or dump() throws here after printing the key and " = ".
        throw utils::InternalError("unhandled case");
    }
}

} // namespace

void Config::dump() const
{
    for (const auto& section : entries_) {
        std::cerr << "[" << section.first << "]" << '\n';
        for (const auto& key : section.second) {
            const ConfigEntry& entry = key.second;
            if (!entry.description().empty()) {
                std::cerr << "# " << entry.description() << '\n';
            }
            std::cerr << key.first << " = ";
            writeValue(std::cerr, entry);
            std::cerr << std::endl;
        }
        std::cerr << std::endl;
    }
}

} // namespace config
