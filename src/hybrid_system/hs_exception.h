#ifndef KORVANTH_HYBRID_SYSTEM_HS_EXCEPTION_H
#define KORVANTH_HYBRID_SYSTEM_HS_EXCEPTION_H

#include <string>

#include "utils/exception.h"

namespace hsys {

// Error of the automaton model layer.
class HSException : public utils::Exception {
public:
    explicit HSException(const std::string& message) noexcept;
    // `depth` counts the constructor frames of derived classes between the
    // thrower and this constructor.
    __attribute__((noinline)) HSException(const std::string& message, unsigned int depth) noexcept;
    ~HSException() override;
};

// A null or broken object found inside the model.
class ModelException : public HSException {
public:
    explicit ModelException(const std::string& message) noexcept;
    ~ModelException() override;
};

} // namespace hsys

#endif
