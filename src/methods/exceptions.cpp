#include "methods/exceptions.h"

namespace methods {

// Both classes use the one-argument base constructor, which keeps their own
// constructor as the first frame of the call stack.
__attribute__((noinline)) MethodException::MethodException(const std::string& message) noexcept
    : utils::Exception(message)
{
}

MethodException::~MethodException() = default;

__attribute__((noinline)) ModelException::ModelException(const std::string& message) noexcept
    : utils::Exception(message)
{
}

ModelException::~ModelException() = default;

} // namespace methods
