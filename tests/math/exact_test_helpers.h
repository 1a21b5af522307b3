#ifndef KORVANTH_TESTS_MATH_EXACT_TEST_HELPERS_H
#define KORVANTH_TESTS_MATH_EXACT_TEST_HELPERS_H

// Builders and probes shared by the tests of matrices, linear expressions
// and lattice points.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "math/decimal.h"
#include "math/matrix.h"
#include "math/point.h"
#include "math/symbol.h"
#include "test_helpers.h"

namespace exact_test {

using math::Matrix;

// A matrix written row by row: make({{1, 2}, {3, 4}}).
inline Matrix make(std::initializer_list<std::initializer_list<int> > rows)
{
    const std::uint32_t columns = rows.size() == 0 ? 0 : static_cast<std::uint32_t>(rows.begin()->size());
    Matrix m(static_cast<std::uint32_t>(rows.size()), columns, math::Decimal(0));
    std::uint32_t r = 0;
    for (const auto& row : rows) {
        std::uint32_t c = 0;
        for (int value : row) {
            m(r, c++) = math::Decimal(value);
        }
        ++r;
    }
    return m;
}

using math_test::text;

// Two axes of lattice points and the point (x = a, y = b) storing both.
inline const math::Symbol x("x", false, math::SymbolType::STATE);
inline const math::Symbol y("y", false, math::SymbolType::STATE);

inline math::Point xy(int a, int b)
{
    math::Point point;
    point.setPostion(x, a);
    point.setPostion(y, b);
    return point;
}

// The message of the Exception that f raises, or "no exception".
template<class Exception, class F>
std::string messageOf(F f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    return "no exception";
}

} // namespace exact_test

#endif
