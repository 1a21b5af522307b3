/*
 * Passes the message and the value 1 on to utils::Exception, adding no state.
 */
#include "model/model_exception.h"

namespace model {

__attribute__((noinline)) ModelException::ModelException(const std::string& message) noexcept
    : utils::Exception(message, 1)
{
}

ModelException::~ModelException() = default;

} // namespace model
