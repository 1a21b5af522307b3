/*
 * Declares the HAL scanner's entry points and the global input, output, debug and location
 * variables behind them.
 */
#ifndef KORVANTH_PARSER_HAL_SCANNER_H
#define KORVANTH_PARSER_HAL_SCANNER_H

#include <cstdio>

#include "parser/hal/parser.hpp"

// The HAL scanner's process-wide state.
extern FILE* HALin;
extern FILE* HALout;
extern int HAL_flex_debug;
extern parser::location loc;

parser::HALParser::symbol_type HALlex(parser::HALReader& reader);
int HALlex_destroy();

#endif
