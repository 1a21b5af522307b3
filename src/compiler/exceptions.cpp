/*
 * Defines the simplifier's error and the compiler's error; both pass their message on to
 * utils::Exception with the same second argument, 1.
 */
#include "compiler/exceptions.h"

namespace compiler {

__attribute__((noinline)) SimplifierException::SimplifierException(const std::string& message) noexcept
    : utils::Exception(message, 1)
{
}

SimplifierException::~SimplifierException() = default;

__attribute__((noinline)) CompilerException::CompilerException(const std::string& message) noexcept
    : utils::Exception(message, 1)
{
}

CompilerException::~CompilerException() = default;

} // namespace compiler
