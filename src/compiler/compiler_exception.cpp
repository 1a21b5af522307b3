/*
 * Forwards the message of a failed translation to utils::Exception and defines the destructor.
 */
#include "compiler/compiler_exception.h"

namespace compiler {

__attribute__((noinline)) CompilerException::CompilerException(const std::string& message) noexcept
    : utils::Exception(message, 1)
{
}

CompilerException::~CompilerException() = default;

} // namespace compiler
