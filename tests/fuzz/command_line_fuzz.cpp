// Fuzz target: the command line, as the program takes it before it reads an
// automaton: the options applied to the store, then the configuration dump.
// The input holds the arguments separated by zero bytes, which no argument
// can contain. A reported error (a utils::Exception, such as an unknown word
// for --proof) is a good end; anything else, and every crash, is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/config_reader.h"
#include "fuzz_support.h"
#include "utils/exception.h"
#include "utils/singleton.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz_support::SilentStreams silent;
    std::vector<std::string> arguments;
    if (size > 0) {
        arguments.emplace_back();
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == '\0') {
                arguments.emplace_back();
            } else {
                arguments.back() += static_cast<char>(data[i]);
            }
        }
    }

    fuzz_support::restoreConfig();
    try {
        bool misuse = false;
        if (parser::ConfigReader::parseCommandLine(arguments, &misuse)) {
            utils::Singleton<config::Config>::instance().dump();
        }
    } catch (const utils::Exception&) {
    }
    return 0;
}
