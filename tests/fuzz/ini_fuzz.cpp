// Fuzz target: the configuration file "korvanth.ini", read into the store
// and written back as the configuration dump. The reader reports every
// fault itself; anything that leaves it, and every crash, is a finding.

#include <cstddef>
#include <cstdint>

#include "config/config.h"
#include "config/config_reader.h"
#include "fuzz_support.h"
#include "utils/singleton.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz_support::InputFile input;
    const fuzz_support::SilentStreams silent;

    fuzz_support::restoreConfig();
    parser::ConfigReader::read(input.hold(data, size));
    utils::Singleton<config::Config>::instance().dump();
    return 0;
}
