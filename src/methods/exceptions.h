#ifndef KORVANTH_METHODS_EXCEPTIONS_H
#define KORVANTH_METHODS_EXCEPTIONS_H

#include <string>

#include "utils/exception.h"

namespace methods {

// An error of a proof method: a scheme that cannot be built or a solution
// that cannot be reported.
class MethodException : public utils::Exception {
public:
    __attribute__((noinline)) explicit MethodException(const std::string& message) noexcept;
    ~MethodException() override;
};

// An automaton that a proof scheme cannot read soundly.
class ModelException : public utils::Exception {
public:
    __attribute__((noinline)) explicit ModelException(const std::string& message) noexcept;
    ~ModelException() override;
};

} // namespace methods

#endif
