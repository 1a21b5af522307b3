#include "config/config_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

bool ConfigReader::read()
{
    std::stringstream name;
    name << CONFIG_FILENAME;
    return read(name.str());
}

namespace {

const char* const DEGREE_SECTION = "ConstraintGeneration";
const char* const MIN_DEGREE_KEY = "MinimalLyapunovTemplateDegree";
const char* const MAX_DEGREE_KEY = "MaximalLyapunovTemplateDegree";

// The whole key table fits in a few kilobytes; anything far larger is not a
// configuration file, and reading it would only eat memory.
const std::size_t MAX_CONFIG_FILE_SIZE = 1024 * 1024;

// A FIFO would block the start and a device such as /dev/zero never ends, so
// only regular files of a sensible size are read. The size is checked on
// what is read, not on what stat said, so a file that grows meanwhile is
// still bounded.
std::string readFile(const std::string& filename, const struct stat& info)
{
    if (!S_ISREG(info.st_mode)) {
        throw utils::WrongUsage(filename + ": not a regular file");
    }
    std::FILE* file = std::fopen(filename.c_str(), "rb");
    if (file == nullptr) {
        throw utils::WrongUsage(filename + ": cannot open file: " + std::strerror(errno));
    }
    std::string text;
    char buffer[8192];
    std::size_t count;
    while (text.size() <= MAX_CONFIG_FILE_SIZE && (count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, count);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        throw utils::WrongUsage(filename + ": read error");
    }
    if (text.size() > MAX_CONFIG_FILE_SIZE) {
        throw utils::WrongUsage(filename + ": larger than " + std::to_string(MAX_CONFIG_FILE_SIZE) + " bytes");
    }
    return text;
}

std::string trim(const std::string& text)
{
    const char* const blanks = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string place(const std::string& filename, unsigned long line)
{
    return filename + "(" + std::to_string(line) + ")";
}

// The UTF-8 byte-order mark some editors put at the start of a file.
const char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";
const std::size_t BYTE_ORDER_MARK_SIZE = sizeof BYTE_ORDER_MARK - 1;

// Boost's INI reader and the scan below are handed the same text, so that
// they count the same lines. Two things editors write are undone first:
// - A byte-order mark at the start would be glued to the first line, which
//   then is no section or comment; it carries no setting and is dropped.
//   Only there: anywhere else the bytes are part of the line, as any others.
// - Files from old Mac tools end their lines with a carriage return alone,
//   which both would read as one line: a section line and whatever follows
//   it. Every line end is made a line feed (a CR LF pair stays one line end).
std::string normalised(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    const bool marked = text.compare(0, BYTE_ORDER_MARK_SIZE, BYTE_ORDER_MARK) == 0;
    for (std::size_t i = marked ? BYTE_ORDER_MARK_SIZE : 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            result += text[i];
            continue;
        }
        result += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
    }
    return result;
}

// Boost's INI reader decides what the file says but keeps no line numbers,
// drops sections without keys and reads a section line only up to its
// first ']'. This scan splits and trims lines as that reader does and finds
// each key's line again: as the reader refuses repeated keys and sections
// that come back with keys, the first line a key appears on in its section
// is the one the reader took. It also keeps every section line, with or
// without keys, and the first one that has more on it than its name.
class KeyLines {
public:
    struct Section {
        std::string name;
        unsigned long line;
        bool hasKeys;
    };

    explicit KeyLines(const std::string& text)
    {
        bool inSection = false;
        std::string section;
        unsigned long number = 0;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            const std::string line = trim(text.substr(start, end - start));
            start = end + 1;
            ++number;
            if (line.empty() || line[0] == ';' || line[0] == '#') {
                continue;
            }
            if (line[0] == '[') {
                // Without a ']' the reader refuses the line.
                const std::size_t close = line.find(']');
                inSection = true;
                section = trim(line.substr(1, close - 1));
                names_[number] = section;
                sections_.push_back({section, number, false});
                // A comment after the name sets nothing; any other text would
                // be a setting the reader drops.
                const std::string rest = close == std::string::npos ? "" : trim(line.substr(close + 1));
                if (!rest.empty() && rest[0] != ';' && rest[0] != '#' && strayLine_ == 0) {
                    strayLine_ = number;
                    stray_ = "text after ']' of section " + section + ": " + rest;
                }
                continue;
            }
            // Once the reader has taken the file, every other line is a key.
            if (inSection) {
                sections_.back().hasKeys = true;
            }
            const std::size_t equals = line.find('=');
            if (equals != std::string::npos && equals != 0) {
                const std::string key = trim(line.substr(0, equals));
                names_[number] = key;
                (inSection ? inSections_[section] : beforeSections_).emplace(key, number);
            }
        }
    }

    // 0 when the key was not seen there.
    unsigned long inSection(const std::string& section, const std::string& key) const
    {
        const auto found = inSections_.find(section);
        return found == inSections_.end() ? 0 : lineOf(found->second, key);
    }

    unsigned long beforeSections(const std::string& key) const { return lineOf(beforeSections_, key); }

    // Every section line in file order.
    const std::vector<Section>& sections() const { return sections_; }

    // The section or key named on a line, empty for other lines.
    std::string nameOn(unsigned long line) const
    {
        const auto found = names_.find(line);
        return found == names_.end() ? std::string() : found->second;
    }

    // The first section line with text after its ']', 0 when there is none,
    // and what is wrong with it.
    unsigned long strayLine() const { return strayLine_; }
    const std::string& stray() const { return stray_; }

private:
    typedef std::map<std::string, unsigned long> Lines;

    static unsigned long lineOf(const Lines& lines, const std::string& key)
    {
        const auto found = lines.find(key);
        return found == lines.end() ? 0 : found->second;
    }

    std::map<std::string, Lines> inSections_;
    Lines beforeSections_;
    std::vector<Section> sections_;
    std::map<unsigned long, std::string> names_;
    unsigned long strayLine_ = 0;
    std::string stray_;
};

[[noreturn]] void refuse(const std::string& filename, unsigned long line, const std::string& reason)
{
    throw utils::WrongUsage(place(filename, line) + ": " + reason);
}

// A syntax error refuses the whole file before any value is looked at, in
// the reader's own words, to which the name of a repeated key or section is
// added; text after a section's ']', which the reader drops, is one as
// well. Of two such faults the earlier line is reported. The reader is
// handed the text already read, so that the size bound holds, and is told
// the file's name for its message.
boost::property_tree::ptree parseIni(const std::string& filename, const std::string& text, const KeyLines& lines)
{
    boost::property_tree::ptree tree;
    std::istringstream stream(text);
    try {
        boost::property_tree::ini_parser::read_ini(stream, tree);
    } catch (const boost::property_tree::ini_parser::ini_parser_error& e) {
        if (lines.strayLine() != 0 && lines.strayLine() < e.line()) {
            refuse(filename, lines.strayLine(), lines.stray());
        }
        std::string message = e.message();
        if (message == "duplicate key name" || message == "duplicate section name") {
            message += ": " + lines.nameOn(e.line());
        }
        throw boost::property_tree::ini_parser::ini_parser_error(message, filename, e.line());
    }
    if (lines.strayLine() != 0) {
        refuse(filename, lines.strayLine(), lines.stray());
    }
    return tree;
}

// Where the last file read set each template degree, so that a refusal of
// the pair after the command line can name the line.
std::map<std::string, unsigned long> degreeLines;
std::string degreeFile;

void applySettings(const std::string& filename, const std::string& fileText)
{
    const std::string text = normalised(fileText);
    const KeyLines lines(text);
    const boost::property_tree::ptree tree = parseIni(filename, text, lines);
    config::Config& store = utils::Singleton<config::Config>::instance();
    // The reader puts a key before the first section at the top, as a node
    // without children; it keeps no section without keys.
    for (const auto& node : tree) {
        if (node.second.empty()) {
            refuse(filename, lines.beforeSections(node.first), "key " + node.first + " stands before the first section");
        }
    }
    // A section without keys sets nothing, but a misspelt or empty name
    // shows a file that does not say what its author meant.
    for (const KeyLines::Section& section : lines.sections()) {
        if (section.name.empty()) {
            refuse(filename, section.line, "a section without a name");
        }
        if (!section.hasKeys) {
            try {
                store.requireSection(section.name);
            } catch (const utils::WrongUsage& e) {
                refuse(filename, section.line, e.what());
            }
            continue;
        }
        const auto keys = tree.find(section.name);
        if (keys == tree.not_found()) {
            throw utils::InternalError("a section with keys is missing from the INI tree: " + section.name);
        }
        for (const auto& setting : keys->second) {
            const std::string& key = setting.first;
            const unsigned long line = lines.inSection(section.name, key);
            try {
                config::readEntry(store.entry(section.name, key), setting.second.data());
            } catch (const utils::WrongUsage& e) {
                refuse(filename, line, e.what());
            }
            if (section.name == DEGREE_SECTION && (key == MIN_DEGREE_KEY || key == MAX_DEGREE_KEY)) {
                degreeLines[key] = line;
            }
        }
    }
}

const char* const FILE_FAULT = "parse error at INI config file :";

} // namespace

bool ConfigReader::read(const std::string& filename)
{
    degreeLines.clear();
    degreeFile = filename;
    struct stat info;
    const bool found = stat(filename.c_str(), &info) == 0;
    const int error = errno;
    if (!found && error == ENOENT) {
        return true;
    }
    try {
        if (!found) {
            throw utils::WrongUsage(filename + ": cannot be read: " + std::strerror(error));
        }
        applySettings(filename, readFile(filename, info));
    } catch (const std::exception& e) {
        std::cerr << FILE_FAULT << e.what() << std::endl;
        return false;
    }
    return true;
}

bool ConfigReader::checkDegrees()
{
    const unsigned int minimal = config::Config::minLyapunovFunctionExponent();
    const unsigned int maximal = config::Config::maxLyapunovFunctionExponent();
    if (minimal <= maximal) {
        return true;
    }
    unsigned long line = 0;
    for (const auto& degree : degreeLines) {
        line = std::max(line, degree.second);
    }
    std::cerr << FILE_FAULT;
    if (line != 0) {
        std::cerr << place(degreeFile, line) << ": ";
    }
    std::cerr << "[" << DEGREE_SECTION << "] " << MIN_DEGREE_KEY << " = " << minimal << " is above " << MAX_DEGREE_KEY
              << " = " << maximal << std::endl;
    return false;
}

namespace {

enum class Outcome { GO_ON, TAKEN, REFUSED };

// The entry an option sets, for the reading of its value.
struct Key {
    const char* section;
    const char* key;
};

// The command line reads its numbers as the file does; a refusal is a
// mistake on the command line.
template<class T, class Setter>
Outcome takeNumber(const std::string& option, const std::string& text, const std::string& description,
                   const Key& key, Setter setter)
{
    T value{};
    try {
        value = config::readSetting<T>(key.section, key.key, text);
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
    auto stop = [misuse](bool mistake) {
        if (misuse != nullptr) {
            *misuse = mistake;
        }
        usage();
        return false;
    };
    bool degreeGiven = false;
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
            degreeGiven = degreeGiven || argument == "--min-lf-exp" || argument == "--max-lf-exp";
            ++cursor;
            continue;
        }
        const bool help = outcome == Outcome::GO_ON && (argument == "--help" || argument == "-h");
        if (outcome == Outcome::GO_ON && !help) {
            std::cerr << "Unknown argument: " << argument << std::endl;
        }
        return stop(!help);
    }
    // Checked once all options are in, so that either degree may come first.
    const unsigned int minimal = config::Config::minLyapunovFunctionExponent();
    const unsigned int maximal = config::Config::maxLyapunovFunctionExponent();
    if (degreeGiven && minimal > maximal) {
        std::cerr << "The minimal exponent for Lyapunov templates " << minimal
                  << " is above the maximal exponent for Lyapunov templates " << maximal << std::endl;
        return stop(true);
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
