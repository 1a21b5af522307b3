// Fuzz target: a HAL file, through everything the program does with an
// automaton short of solving. A refusal (a utils::Exception that is not an
// internal error) is a good end; anything else that leaves, and every crash,
// is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "compiler/compiler.h"
#include "compiler/simplifier/simplifier.h"
#include "fuzz_support.h"
#include "hybrid_system/automaton.h"
#include "parser/hal/hal_reader.h"
#include "parser/hal/scanner.h"
#include "support/compile_all.h"
#include "utils/exception.h"

namespace {

// The stages after reading, in the program's order: the automaton printed,
// simplified and printed again, then every flow, invariant, guard and reset
// of the simplified automaton compiled (and printed) as the provers will.
void afterReading(const hsys::HSAutomatonPtr& automaton)
{
    std::ostringstream printed;
    printed << *automaton;
    const hsys::HSAutomatonPtr simplified = compiler::Simplifier().simplify(*automaton);
    if (!simplified) {
        throw std::logic_error("the simplifier returned no automaton");
    }
    printed << *simplified;
    compiler::Compiler compiler;
    printed << test_support::compileAll(*simplified, compiler);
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
    hsys::HSAutomatonPtr automaton;
    try {
        automaton = reader.read(hsys::HSAutomaton::create());
    } catch (const utils::Exception& e) {
        fuzz_support::requireRefusal(e);
        // An error stops the reader with its input still open.
        if (HALin != nullptr) {
            std::fclose(HALin);
        }
        HALin = nullptr;
        return 0;
    }
    // A read that ends normally has closed its input.
    HALin = nullptr;
    try {
        afterReading(automaton);
    } catch (const utils::Exception& e) {
        fuzz_support::requireRefusal(e);
    }
    return 0;
}
