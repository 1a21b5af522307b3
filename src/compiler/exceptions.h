#ifndef KORVANTH_COMPILER_EXCEPTIONS_H
#define KORVANTH_COMPILER_EXCEPTIONS_H

#include <string>

#include "utils/exception.h"

namespace compiler {

// An automaton that the simplifier cannot rewrite soundly, or an expression
// of a kind it does not know.
class SimplifierException : public utils::Exception {
public:
    __attribute__((noinline)) explicit SimplifierException(const std::string& message) noexcept;
    ~SimplifierException() override;
};

// An automaton expression, guard, flow or reset that does not translate into
// polynomials.
class CompilerException : public utils::Exception {
public:
    __attribute__((noinline)) explicit CompilerException(const std::string& message) noexcept;
    ~CompilerException() override;
};

} // namespace compiler

#endif
