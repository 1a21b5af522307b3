/*
 * Parses one HAL input into the model and forwards questions about divisions and exponents to a
 * Compiler. BaseReader::read stores the model, then calls runParser, which opens the scanner's
 * global input, parses and closes it. Both refusal queries share one Compiler, so its state
 * carries over between calls.
 */
#include "parser/hal/hal_reader.h"

#include <cstdio>

#include "compiler/compiler.h"
#include "parser/hal/parser.hpp"
#include "parser/hal/scanner.h"

namespace parser {

HALReader::HALReader(const std::string& filename, bool trace)
    : BaseReader<hsys::HSAutomaton>(filename, trace)
{
}

HALReader::~HALReader() = default;

compiler::Compiler& HALReader::compiler()
{
    if (!compiler_) {
        compiler_.reset(new compiler::Compiler(compiler::Compiler::Source::AS_READ));
    }
    return *compiler_;
}

const char* HALReader::divisionRefusal(const hsys::HSExpressionPtr& division)
{
    return compiler().divisionRefusal(division);
}

const char* HALReader::exponentRefusal(const hsys::HSExpressionPtr& exponent)
{
    return compiler().exponentRefusal(exponent);
}

int HALReader::runParser(bool trace)
{
    parseProlog();
    // The inner block destroys the parser before parseEpilog closes the input.
    int value = 0;
    {
        HALParser parser(*this);
        parser.set_debug_level(trace ? 1 : 0);
        // On an error the exception leaves here and the input stays open.
        value = parser.parse();
    }
    parseEpilog();
    return value;
}

void HALReader::parseProlog()
{
    HAL_flex_debug = trace ? 1 : 0;
    if (filename == "-") {
        HALin = stdin;
        return;
    }
    HALin = std::fopen(filename.c_str(), "r");
    // error() throws, so parsing never starts on a null input.
    if (HALin == nullptr) {
        error("could not open " + filename);
    }
}

void HALReader::parseEpilog()
{
    std::fclose(HALin);
}

} // namespace parser
