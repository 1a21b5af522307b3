#ifndef KORVANTH_MODEL_MODEL_EXCEPTION_H
#define KORVANTH_MODEL_MODEL_EXCEPTION_H

#include <string>

#include "utils/exception.h"

namespace model {

// Error of the polynomial pieces of the constraint graph.
class ModelException : public utils::Exception {
public:
    __attribute__((noinline)) explicit ModelException(const std::string& message) noexcept;
    ~ModelException() override;
};

} // namespace model

#endif
