#ifndef KORVANTH_COMPILER_COMPILER_EXCEPTION_H
#define KORVANTH_COMPILER_COMPILER_EXCEPTION_H

#include <string>

#include "utils/exception.h"

namespace compiler {

// An automaton expression, guard, flow or reset that does not translate into
// polynomials.
class CompilerException : public utils::Exception {
public:
    __attribute__((noinline)) explicit CompilerException(const std::string& message) noexcept;
    ~CompilerException() override;
};

} // namespace compiler

#endif
