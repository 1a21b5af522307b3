#ifndef KORVANTH_TESTS_COMPILER_COMPILE_FIXTURES_H
#define KORVANTH_TESTS_COMPILER_COMPILE_FIXTURES_H

#include <string>

#include "compiler/compiler.h"
#include "compiler/simplifier/simplifier.h"
#include "hybrid_system/automaton.h"
#include "support/compile_all.h"
#include "support/hal_text.h"

namespace compiler_test {

using test_support::compileAll;

// The HAL text read, simplified and compiled, as the provers see it.
inline std::string compileHAL(const std::string& text)
{
    compiler::Compiler compiler;
    return compileAll(*compiler::Simplifier().simplify(*test_support::readHALText(text)), compiler);
}

} // namespace compiler_test

#endif
