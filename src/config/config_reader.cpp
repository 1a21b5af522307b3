#include "config/config_reader.h"

#include <sys/stat.h>

#include <exception>
#include <sstream>
#include <string>
#include <type_traits>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "config/config.h"
#include "config/enumerations.h"
#include "config/ranges.h"
#include "utils/convert.h"
#include "utils/exception.h"
#include "utils/singleton.h"

namespace parser {

const std::string ConfigReader::CONFIG_FILENAME = "korvanth.ini";

void ConfigReader::read()
{
    std::stringstream name;
    name << CONFIG_FILENAME;
    read(name.str());
}

namespace {

// The whole key table fits in a few kilobytes; anything far larger is not a
// configuration file, and reading it line by line would only eat memory.
const off_t MAX_CONFIG_FILE_SIZE = 1024 * 1024;

// A FIFO would block the start and a device such as /dev/zero never ends, so
// only regular files of a sensible size are handed to the INI reader.
void checkReadable(const std::string& filename, const struct stat& info)
{
    if (!S_ISREG(info.st_mode)) {
        throw utils::WrongUsage(filename + ": not a regular file");
    }
    if (info.st_size > MAX_CONFIG_FILE_SIZE) {
        throw utils::WrongUsage(filename + ": larger than " + std::to_string(MAX_CONFIG_FILE_SIZE) + " bytes");
    }
}

} // namespace

void ConfigReader::read(const std::string& filename)
{
    struct stat info;
    if (stat(filename.c_str(), &info) != 0) {
        return;
    }
    config::Config& store = utils::Singleton<config::Config>::instance();
    try {
        checkReadable(filename, info);
        boost::property_tree::ptree tree;
        boost::property_tree::ini_parser::read_ini(filename, tree);
        for (const auto& section : tree) {
            for (const auto& key : section.second) {
                const std::string text = key.second.get_value<std::string>();
                config::ConfigEntry& entry = store.entry(section.first, key.first);
                config::checkText(entry, text);
                entry.read(text);
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "parse error at INI config file :" << e.what() << std::endl;
    }
}

namespace {

// Numbers on the command line must read completely: unlike in the INI file,
// a half-read value would silently become 0, or a wrapped-around degree.
template<class T>
bool readsCompletely(const std::string& text, T& value)
{
    if (std::is_unsigned<T>::value && text.find('-') != std::string::npos) {
        return false;
    }
    std::istringstream stream(text);
    T read{};
    stream >> std::noskipws >> read;
    if (stream.fail() || stream.peek() != std::istringstream::traits_type::eof()) {
        return false;
    }
    value = read;
    return true;
}

enum class Outcome { GO_ON, TAKEN, REFUSED };

// The entry an option sets, for the range check of its value.
struct Key {
    const char* section;
    const char* key;
};

template<class T, class Setter>
Outcome takeNumber(const std::string& option, const std::string& text, const std::string& description,
                   const Key& key, Setter setter)
{
    T value{};
    if (!readsCompletely(text, value)) {
        wrongSetting(option, text);
        return Outcome::REFUSED;
    }
    try {
        config::checkRange(key.section, key.key, value);
    } catch (const utils::WrongUsage& e) {
        wrongSetting(option, text);
        std::cerr << e.what() << std::endl;
        return Outcome::REFUSED;
    }
    setter(value);
    confirmSetting(description, value);
    return Outcome::TAKEN;
}

template<class E, class Setter>
void takeWord(const std::string& option, const std::string& text, const std::string& description, Setter setter)
{
    const E value = utils::convert<E>(text);
    if (value == E::NONE) {
        wrongSetting(option, value);
        return;
    }
    setter(value);
    confirmSetting(description, value);
}

} // namespace

bool ConfigReader::parseCommandLine(const std::vector<std::string>& arguments, bool* misuse)
{
    typedef std::vector<std::string>::const_iterator It;
    const It end = arguments.end();
    for (It cursor = arguments.begin(); cursor != end; ++cursor) {
        const std::string& argument = *cursor;
        const It next = cursor + 1;
        auto is = [&](const char* option) { return argument == option && !missingValue(cursor, next, end); };

        Outcome outcome = Outcome::GO_ON;
        if (is("--min-lf-exp")) {
            outcome = takeNumber<unsigned int>(argument, *next, "minimal exponent for Lyapunov templates",
                                               {"ConstraintGeneration", "MinimalLyapunovTemplateDegree"},
                                               [](unsigned int v) { config::Config::minLyapunovFunctionExponent(v); });
        } else if (is("--max-lf-exp")) {
            outcome = takeNumber<unsigned int>(argument, *next, "maximal exponent for Lyapunov templates",
                                               {"ConstraintGeneration", "MaximalLyapunovTemplateDegree"},
                                               [](unsigned int v) { config::Config::maxLyapunovFunctionExponent(v); });
        } else if (is("--beta-bound")) {
            outcome = takeNumber<double>(argument, *next, "bound for beta", {"MultiSolver", "BetaBound"},
                                         [](double v) { config::Config::betaUpperBound(v); });
        } else if (is("--proof")) {
            takeWord<config::StabilityMethod>(argument, *next, "proof method",
                                              [](config::StabilityMethod v) { config::Config::stabilityMethod(v); });
            outcome = Outcome::TAKEN;
        } else if (is("--split")) {
            takeWord<config::SplitHeuristic>(argument, *next, "split method",
                                             [](config::SplitHeuristic v) { config::Config::splitHeuristic(v); });
            outcome = Outcome::TAKEN;
        } else if (is("--hal")) {
            config::Config::filename(*next);
            confirmSetting("automaton filename", *next);
            outcome = Outcome::TAKEN;
        } else if (is("--theta")) {
            outcome = takeNumber<double>(argument, *next, "pseudo clique threshold",
                                         {"misc", "PseudoCliqueThreshold"},
                                         [](double v) { config::Config::pseudoCliqueThreshold(v); });
        }

        if (outcome == Outcome::TAKEN) {
            ++cursor;
            continue;
        }
        const bool help = outcome == Outcome::GO_ON && (argument == "--help" || argument == "-h");
        if (outcome == Outcome::GO_ON && !help) {
            std::cerr << "Unknown argument: " << argument << std::endl;
        }
        if (misuse != nullptr) {
            *misuse = !help;
        }
        usage();
        return false;
    }
    return true;
}

void usage()
{
    std::cerr << "Parameters:" << std::endl
              << "--min-lf-exp <INT>       optional, sets the minimal exponent for Lyapunov templates" << std::endl
              << "--max-lf-exp <INT>       optional, sets the maximal exponent for Lyapunov templates" << std::endl
              << "--beta-bound <DOUBLE>    optional, sets a bound for beta (directed search)" << std::endl
              << "--proof      <SCHEME>    optional, chooses a proof scheme {common,piecewise,decompose}" << std::endl
              << "--split      <METHOD>    optional, chooses a split heuristic {product,pairwise,zipper}" << std::endl
              << "--hal        <FILENAME>  required, sets the file to read the automaton from" << std::endl
              << "--theta\t <DOUBLE>    optional, sets the threshold value for pseudo cliques" << std::endl;
}

} // namespace parser
