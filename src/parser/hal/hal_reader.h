#ifndef KORVANTH_PARSER_HAL_HAL_READER_H
#define KORVANTH_PARSER_HAL_HAL_READER_H

#include <string>

#include "hybrid_system/automaton.h"
#include "parser/hal/base_reader.h"

namespace parser {

// Reads one hybrid automaton from a HAL file, or from standard input for the
// name "-". The scanner keeps its state in globals, so a process reads one
// file.
class HALReader : public BaseReader<hsys::HSAutomaton> {
public:
    HALReader(const std::string& filename, bool trace);

    int runParser(bool trace) override;

    void parseProlog();
    void parseEpilog();
};

} // namespace parser

#endif
