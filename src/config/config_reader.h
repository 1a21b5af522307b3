#ifndef KORVANTH_CONFIG_CONFIG_READER_H
#define KORVANTH_CONFIG_CONFIG_READER_H

#include <iostream>
#include <string>
#include <vector>

namespace parser {

// Brings the settings of "korvanth.ini" and of the command line into the
// configuration store, in that order, so that the command line wins.
class ConfigReader {
public:
    static const std::string CONFIG_FILENAME;

    ConfigReader() = default;
    ~ConfigReader() = default;

    // Merges CONFIG_FILENAME from the working directory, if it exists.
    static void read();

    // Merges the named INI file into the store. A faulty file is reported on
    // standard error ("parse error at INI config file :" and the reason);
    // entries applied before the fault stay applied.
    static void read(const std::string& filename);

    // Applies the options, confirming each accepted value on standard output.
    // Returns false after writing the usage text; `misuse` (when given) then
    // tells whether the stop was a mistake on the command line rather than a
    // request for help. A word outside an enumeration's list throws
    // utils::WrongUsage "unknown value".
    static bool parseCommandLine(const std::vector<std::string>& arguments, bool* misuse = nullptr);
};

// Writes the usage text to standard error.
void usage();

template<class T>
void confirmSetting(const std::string& description, const T& value)
{
    std::cout << "Set " << description << " to " << value << std::endl;
}

template<class T>
void wrongSetting(const std::string& option, const T& value)
{
    std::cerr << "The value " << value << " is invalid for " << option << std::endl;
}

template<class It>
bool missingValue(const It& option, const It& next, const It& end)
{
    if (next == end) {
        std::cerr << "The argument " << *option << " needs a value." << std::endl;
        return true;
    }
    return false;
}

} // namespace parser

#endif
