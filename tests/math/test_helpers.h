#ifndef KORVANTH_TESTS_MATH_TEST_HELPERS_H
#define KORVANTH_TESTS_MATH_TEST_HELPERS_H

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "math/decimal.h"
#include "math/math_exception.h"
#include "math/monomial.h"
#include "math/symbol.h"
#include "support/stream_text.h"
#include "writer/latex.h"

namespace math_test {

using test_support::text;

// The LaTeX form of a value, written outside any document.
template<class T>
std::string latex(const T& value)
{
    std::ostringstream out;
    {
        writer::LaTeX writer(out, false);
        writer << value;
    }
    return out.str();
}

// The message of the math error that `action` raises.
inline std::string message(const std::function<void()>& action)
{
    try {
        action();
    } catch (const math::MathException& e) {
        return e.what();
    }
    return "<no exception>";
}

// Three state symbols, x < y < z by name, and monomials over them.
class SymbolsTest : public ::testing::Test {
protected:
    typedef math::BaseTerm Term;
    typedef math::Monomial Monomial;

    const math::Symbol x{"x", false, math::SymbolType::STATE};
    const math::Symbol y{"y", false, math::SymbolType::STATE};
    const math::Symbol z{"z", false, math::SymbolType::STATE};

    Monomial mono(std::vector<Term> terms, math::Decimal c = math::Decimal(1)) const { return Monomial(terms, c); }
};

} // namespace math_test

#endif
