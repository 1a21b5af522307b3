#ifndef KORVANTH_CONFIG_CONFIG_READER_H
#define KORVANTH_CONFIG_CONFIG_READER_H

#include <iostream>
#include <string>
#include <vector>

#include "utils/number_text.h"

namespace parser {

// Brings the settings of "korvanth.ini" and of the command line into the
// configuration store, in that order, so that the command line wins.
class ConfigReader {
public:
    static const std::string CONFIG_FILENAME;

    ConfigReader() = default;
    ~ConfigReader() = default;

    // Merges CONFIG_FILENAME from the working directory, if it exists.
    static bool read();

    // Merges the named INI file into the store; a missing file is no fault.
    // A file that cannot be read, a syntax error, an unknown section or key,
    // a key before the first section and a value that does not read whole
    // or lies outside its key's range are refused: reported on standard
    // error ("parse error at INI config file :", the file name and line,
    // and the reason) with a false result, after which the run must end, as
    // its settings would not be the ones written. Entries before the fault
    // may have been applied.
    static bool read(const std::string& filename);

    // Applies the options, confirming each accepted value on standard output.
    // Returns false after writing the usage text; `misuse` (when given) then
    // tells whether the stop was a mistake on the command line rather than a
    // request for help. A value that the file would refuse is a mistake, and
    // so is a minimal template degree above the maximal one once either was
    // given. A word outside an enumeration's list throws utils::WrongUsage
    // "unknown value".
    static bool parseCommandLine(const std::vector<std::string>& arguments, bool* misuse = nullptr);

    // After both readers: a minimal template degree above the maximal one
    // that the command line did not refuse comes from the file alone; it is
    // reported like a fault of the file, naming the line, with a false
    // result.
    static bool checkDegrees();
};

// Writes the usage text to standard error.
void usage();

template<class T>
void confirmSetting(const std::string& description, const T& value)
{
    std::cout << "Set " << description << " to " << value << std::endl;
}

// A number is confirmed as the dump writes it, with every digit in force.
inline void confirmSetting(const std::string& description, double value)
{
    confirmSetting(description, utils::exactText(value));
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
