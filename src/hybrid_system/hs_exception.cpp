/*
 * Passes messages to utils::Exception with a count of constructor frames, which noinline keeps
 * separate: 1 for a direct HSException, 1 + 1 = 2 for a ModelException.
 */
#include "hybrid_system/hs_exception.h"

namespace hsys {

__attribute__((noinline)) HSException::HSException(const std::string& message) noexcept
    : utils::Exception(message, 1)
{
}

__attribute__((noinline)) HSException::HSException(const std::string& message, unsigned int depth) noexcept
    : utils::Exception(message, depth + 1)
{
}

HSException::~HSException() = default;

__attribute__((noinline)) ModelException::ModelException(const std::string& message) noexcept
    : HSException(message, 1)
{
}

ModelException::~ModelException() = default;

} // namespace hsys
