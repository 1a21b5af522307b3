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

    // Why the translation for a proof will refuse the division node, in the
    // modeller's words, as compiler::Compiler::divisionRefusal decides with
    // the operands as the simplifier hands them on: constants stand for their
    // definitions, convergent variables are shifted to their equilibria, and
    // a parameter or interval constant is a symbol of its own, so that a
    // divisor that is 0 with one in it is still 0. A divisor that is 0 or a
    // sum is refused whatever the dividend. Otherwise null where it divides;
    // where an operand does not translate (an exponent that is no whole
    // number as read, a polynomial beyond the translation's limits, a
    // division that could not be told before), which the later stages refuse
    // on their own; where the translations of the file have spent what they
    // may (each node of the file adds to that, see compiler::Compiler::
    // TERM_OPERATIONS_PER_NODE_READ); and where it cannot tell (a quantity
    // bounded to a single number, see compiler::Compiler::Source).
    const char* divisionRefusal(const hsys::HSExpressionPtr& division);
    // Why the translation will refuse the exponent as no whole number (a real
    // number in it, a division in it with a remainder), in the modeller's
    // words, constants standing for their definitions; null otherwise (see
    // compiler::Compiler::exponentRefusal).
    const char* exponentRefusal(const hsys::HSExpressionPtr& exponent);

private:
    compiler::Compiler& compiler();

    // Made on first use; it keeps what the translations have made and spent,
    // so that the divisions and exponents read before are not translated
    // again as parts of the later ones.
    std::unique_ptr<compiler::Compiler> compiler_;
};

} // namespace parser

#endif
