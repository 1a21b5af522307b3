// Fuzz target: a HAL file, through everything the program does with an
// automaton short of solving. A reported error (a utils::Exception) is a
// good end; anything else that leaves, and every crash, is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "fuzz_support.h"
#include "hybrid_system/automaton.h"
#include "parser/hal/hal_reader.h"
#include "parser/hal/scanner.h"
#include "utils/exception.h"

namespace {

// The stages after reading, in the program's order. The simplifier and the
// compiler of every mode, flow, invariant, guard and reset belong here, as
// the program calls them, once they exist.
void afterReading(const hsys::HSAutomatonPtr& automaton)
{
    std::ostringstream printed;
    printed << *automaton;
}

// The scanner keeps its state in globals and a program reads one file; here
// each input starts from a scanner in its initial state.
void resetScanner(FILE* echo)
{
    HALlex_destroy();
    loc = parser::location();
    HALout = echo;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz_support::InputFile input;
    // Bytes that start no token are copied to the echo stream.
    static FILE* const echo = std::fopen("/dev/null", "w");
    const fuzz_support::SilentStreams silent;

    resetScanner(echo);
    parser::HALReader reader(input.hold(data, size), false);
    try {
        afterReading(reader.read(hsys::HSAutomaton::create()));
    } catch (const utils::Exception&) {
        // An error stops the reader with its input still open.
        if (HALin != nullptr) {
            std::fclose(HALin);
        }
    }
    HALin = nullptr;
    return 0;
}
