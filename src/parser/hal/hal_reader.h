#ifndef KORVANTH_PARSER_HAL_HAL_READER_H
#define KORVANTH_PARSER_HAL_HAL_READER_H

#include <memory>
#include <string>

#include "hybrid_system/automaton.h"
#include "hybrid_system/expression.h"
#include "parser/hal/base_reader.h"

namespace compiler {
class Compiler;
}

namespace parser {

// Reads one hybrid automaton from a HAL file, or from standard input for the
// name "-". The scanner keeps its state in globals, so a process reads one
// file.
class HALReader : public BaseReader<hsys::HSAutomaton> {
public:
    HALReader(const std::string& filename, bool trace);
    ~HALReader();

    int runParser(bool trace) override;

    void parseProlog();
    void parseEpilog();

    // Why the translation for a proof will refuse to divide the dividend by
    // the divisor, in the modeller's words (compiler::Compiler::
    // divisionRefusal decides); null where it divides, where an operand does
    // not translate (an exponent that is not a constant integer, a term
    // beyond what the translations of one file may spend in all), which the
    // later stages refuse on its own, and where it cannot tell (a quantity
    // bounded to a single number, see compiler::Compiler::Source). Constants
    // stand for their definitions and convergent variables are shifted to
    // their equilibria, as the simplifier hands them on; a parameter or
    // interval constant is a symbol of its own, so that a divisor that is 0
    // with one in it is still 0.
    const char* divisionRefusal(const hsys::HSExpressionPtr& dividend, const hsys::HSExpressionPtr& divisor);

private:
    // Made on first use; it keeps what the translations have spent.
    std::unique_ptr<compiler::Compiler> compiler_;
};

} // namespace parser

#endif
