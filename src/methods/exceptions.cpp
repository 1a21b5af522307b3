#include "methods/exceptions.h"

namespace methods {

// The one-argument base constructor keeps this constructor as the first
// frame of the call stack.
__attribute__((noinline)) MethodException::MethodException(const std::string& message) noexcept
    : utils::Exception(message)
{
}

MethodException::~MethodException() = default;

__attribute__((noinline)) ModelException::ModelException(const std::string& message) noexcept
    : utils::Exception(message, 1)
{
}

ModelException::~ModelException() = default;

} // namespace methods
