#ifndef KORVANTH_TESTS_HYBRID_SYSTEM_HS_TEST_HELPERS_H
#define KORVANTH_TESTS_HYBRID_SYSTEM_HS_TEST_HELPERS_H

// Small builders for model objects, so that tests read like the HAL they stand for.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "hybrid_system/expression.h"
#include "hybrid_system/variable.h"
#include "math/decimal.h"
#include "math/integer.h"
#include "math/operators.h"

namespace hs_test {

using namespace hsys;

inline HSVariablePtr stateVar(const std::string& name)
{
    return HSVariable::create(name, false, nullptr, nullptr, REAL, STATE);
}

inline HSExpressionPtr intLit(long v)
{
    return HSValue<math::Integer, INT>::create(math::Integer(v));
}

inline HSExpressionPtr realLit(double v)
{
    return HSValue<math::Decimal, REAL>::create(math::Decimal(v));
}

inline HSExpressionPtr boolLit(bool v)
{
    return HSValue<bool, BOOL>::create(v);
}

inline HSExpressionPtr bin(const HSExpressionPtr& l, math::BinaryMathOperator op, const HSExpressionPtr& r)
{
    return HSBinaryMathOperation::create(l, op, r);
}

inline HSExpressionPtr cmp(const HSExpressionPtr& l, math::Comparator c, const HSExpressionPtr& r)
{
    return HSComparison::create(l, c, r);
}

inline HSExpressionPtr neg(const HSExpressionPtr& e)
{
    return HSUnaryMathOperation::create(math::UnaryMathOperator::NEG, e);
}

template<class T>
std::string text(const T& object)
{
    std::ostringstream os;
    os << object;
    return os.str();
}

template<class T>
std::string declared(const T& object)
{
    std::ostringstream os;
    object.declaration(os);
    return os.str();
}

// The message of the Error that f raises, or "no error".
template<class Error, class F>
std::string errorOf(F f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

// What write(os) put on the stream before it raised Error with the message.
template<class Error, class Write>
std::string writtenBefore(const std::string& message, Write write)
{
    std::ostringstream os;
    try {
        write(os);
        ADD_FAILURE() << "no error, wrote " << os.str();
    } catch (const Error& e) {
        EXPECT_EQ(message, e.what());
    }
    return os.str();
}

} // namespace hs_test

#endif
