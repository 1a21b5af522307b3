#ifndef KORVANTH_OPTIMIZATION_OPTIMIZATION_EXCEPTION_H
#define KORVANTH_OPTIMIZATION_OPTIMIZATION_EXCEPTION_H

#include <string>

#include "utils/exception.h"

namespace optimization {

// Error of the optimization layer: the problem forms of the solver chain.
class OptimizationException : public utils::Exception {
public:
    // `skip` counts the constructor frames of derived classes between the
    // thrower and this constructor.
    __attribute__((noinline)) explicit OptimizationException(const std::string& message,
                                                             unsigned skip = 0) noexcept;
    ~OptimizationException() override;
};

// Malformed SDP data: an entry outside its block, a weight that is not a
// number, unreadable SDPA text.
class SDPADataException : public OptimizationException {
public:
    __attribute__((noinline)) explicit SDPADataException(const std::string& message) noexcept;
    ~SDPADataException() override;
};

// A conic combination of templates that cannot be formed.
class SOSException : public OptimizationException {
public:
    __attribute__((noinline)) explicit SOSException(const std::string& message) noexcept;
    ~SOSException() override;
};

} // namespace optimization

#endif
