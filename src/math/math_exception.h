/*
 * Declares the math errors as one flat family below MathException, so a handler can catch a single
 * kind or all of them through the base. Each constructor is marked noinline, because the skip
 * counts passed up the chain take it to be a stack frame of its own.
 */
#ifndef KORVANTH_MATH_MATH_EXCEPTION_H
#define KORVANTH_MATH_MATH_EXCEPTION_H

#include <string>

#include "utils/exception.h"

namespace math {

// Root of every error of the exact-arithmetic layer.
class MathException : public utils::Exception {
public:
    __attribute__((noinline)) explicit MathException(const std::string& message) noexcept;
    // `skip` counts the constructor frames of derived classes between the
    // thrower and this constructor.
    __attribute__((noinline)) MathException(const std::string& message, unsigned skip) noexcept;
    ~MathException() override;
};

class DivisionByZero : public MathException {
public:
    __attribute__((noinline)) DivisionByZero() noexcept;
    ~DivisionByZero() override;
};

class OverflowException : public MathException {
public:
    __attribute__((noinline)) OverflowException() noexcept;
    ~OverflowException() override;
};

class PolynomialException : public MathException {
public:
    __attribute__((noinline)) explicit PolynomialException(const std::string& message) noexcept;
    ~PolynomialException() override;
};

// Raised for shapes that do not fit, for indices out of bounds and for reading a matrix that is
// not scalar as a number.
class MatrixException : public MathException {
public:
    __attribute__((noinline)) explicit MatrixException(const std::string& message) noexcept;
    ~MatrixException() override;
};

// Raised by operator+= of the linear terms when the two sides cannot be joined into one term; the
// message shows both.
class LinearExpressionException : public MathException {
public:
    __attribute__((noinline)) explicit LinearExpressionException(const std::string& message) noexcept;
    ~LinearExpressionException() override;
};

class LogicException : public MathException {
public:
    __attribute__((noinline)) explicit LogicException(const std::string& message) noexcept;
    ~LogicException() override;
};

} // namespace math

#endif
