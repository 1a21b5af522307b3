#ifndef KORVANTH_PARSER_HAL_PARSER_EXCEPTION_H
#define KORVANTH_PARSER_HAL_PARSER_EXCEPTION_H

#include <string>

#include "utils/exception.h"

namespace parser {

// Every error found in a HAL file (syntax, semantics, an unreadable file).
class ParserException : public utils::Exception {
public:
    __attribute__((noinline)) explicit ParserException(const std::string& message) noexcept;
    ~ParserException() override;
};

} // namespace parser

#endif
