/*
 * Passes the message to utils::Exception; being noexcept, the constructor terminates on a throw.
 */
#include "parser/hal/parser_exception.h"

namespace parser {

__attribute__((noinline)) ParserException::ParserException(const std::string& message) noexcept
    : utils::Exception(message, 1)
{
}

ParserException::~ParserException() = default;

} // namespace parser
