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

    // Whether the term is 0 as a polynomial, every constant replaced by its
    // definition: 0, 1 - 1, a constant defined as 0, x - x. A term that does
    // not translate into a polynomial here (one with a parameter or an
    // interval constant, or one beyond what the translations of one file may
    // spend in all) counts as not 0: the later stages meet it as before.
    bool isZero(const hsys::HSExpressionPtr& term);

private:
    // Made on first use; it keeps what the translations have spent.
    std::unique_ptr<compiler::Compiler> compiler_;
};

} // namespace parser

#endif
