/*
 * Builds the math errors and passes each message on to utils::Exception with the number of
 * constructor frames to skip. A derived constructor passes 1 for its own frame and MathException
 * adds 1 for itself, so DivisionByZero arrives there with 2. A class derived one level deeper
 * would have to count one more frame.
 */
#include "math/math_exception.h"

namespace math {

// The constructors stay out of line: the frame-skip counts assume exactly
// one frame per constructor.

__attribute__((noinline)) MathException::MathException(const std::string& message) noexcept
    : utils::Exception(message, 1)
{
}

__attribute__((noinline)) MathException::MathException(const std::string& message, unsigned skip) noexcept
    : utils::Exception(message, skip + 1)
{
}

// As the only virtual function the class declares, the destructor is defined here so that GCC and
// Clang emit the vtable and type information in this object file alone.
MathException::~MathException() = default;

__attribute__((noinline)) DivisionByZero::DivisionByZero() noexcept
    : MathException("Division by zero", 1)
{
}

DivisionByZero::~DivisionByZero() = default;

__attribute__((noinline)) OverflowException::OverflowException() noexcept
    : MathException("Overflow", 1)
{
}

OverflowException::~OverflowException() = default;

__attribute__((noinline)) PolynomialException::PolynomialException(const std::string& message) noexcept
    : MathException(message, 1)
{
}

PolynomialException::~PolynomialException() = default;

__attribute__((noinline)) MatrixException::MatrixException(const std::string& message) noexcept
    : MathException(message, 1)
{
}

MatrixException::~MatrixException() = default;

__attribute__((noinline)) LinearExpressionException::LinearExpressionException(const std::string& message) noexcept
    : MathException(message, 1)
{
}

LinearExpressionException::~LinearExpressionException() = default;

__attribute__((noinline)) LogicException::LogicException(const std::string& message) noexcept
    : MathException(message, 1)
{
}

LogicException::~LogicException() = default;

} // namespace math
