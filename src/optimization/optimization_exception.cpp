#include "optimization/optimization_exception.h"

namespace optimization {

// The constructors stay out of line: the frame-skip counts assume exactly
// one frame per constructor.

__attribute__((noinline)) OptimizationException::OptimizationException(const std::string& message,
                                                                        unsigned skip) noexcept
    : utils::Exception(message, skip + 1)
{
}

OptimizationException::~OptimizationException() = default;

__attribute__((noinline)) SDPADataException::SDPADataException(const std::string& message) noexcept
    : OptimizationException(message, 1)
{
}

SDPADataException::~SDPADataException() = default;

__attribute__((noinline)) SOSException::SOSException(const std::string& message) noexcept
    : OptimizationException(message, 1)
{
}

SOSException::~SOSException() = default;

} // namespace optimization
