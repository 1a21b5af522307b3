#ifndef KORVANTH_HYBRID_SYSTEM_EXPRESSION_H
#define KORVANTH_HYBRID_SYSTEM_EXPRESSION_H

#include <cstddef>
#include <memory>
#include <ostream>
#include <type_traits>

#include "math/decimal.h"
#include "math/integer.h"
#include "math/operators.h"
#include "utils/identity.h"

namespace hsys {

// Expression types and modifiers are plain integer codes: merge() works on the
// codes, and a code outside the table is printed as nothing.
enum ExpressionType : int {
    NONE = 0,
    BOOL = 1,
    INT = 2,
    REAL = 3
};

enum Modifier : int {
    STATE = 0,
    CONST = 1,
    PARAM = 2,
    INPUT = 3,
    OUTPUT = 4
};

std::ostream& operator<<(std::ostream& os, const ExpressionType& type);
std::ostream& operator<<(std::ostream& os, const Modifier& modifier);

// Combination of the types or modifiers of two operands: a state or an
// infinite bound (code 0) absorbs everything, otherwise the larger of the codes
// 1 to 3 wins.
Modifier merge(const Modifier& a, const Modifier& b);
ExpressionType merge(const ExpressionType& a, const ExpressionType& b);

// Root of every model object.
class HSObject : public utils::Identity {
public:
    virtual ~HSObject();
    virtual void declaration(std::ostream& os) const = 0;

protected:
    HSObject() = default;
    HSObject(const HSObject&) = default;
    HSObject& operator=(const HSObject&) = delete;
};

class HSVariable;
class HSExpression;
class HSInterval;

using HSObjectPtr = std::shared_ptr<HSObject>;
using HSExpressionPtr = std::shared_ptr<HSExpression>;
using HSVariablePtr = std::shared_ptr<HSVariable>;
using HSIntervalPtr = std::shared_ptr<HSInterval>;

class HSExpression : public HSObject {
public:
    ~HSExpression() override;

    // True when the expression mentions the variable (compared by name).
    virtual bool hasVariable(const std::shared_ptr<HSVariable>& variable) const = 0;

    ExpressionType type() const { return type_; }
    Modifier modifier() const { return modifier_; }

    bool isBoolean() const { return type_ == BOOL; }
    bool isInteger() const { return type_ == INT; }
    bool isReal() const { return type_ == REAL; }
    bool isConstant() const { return modifier_ == CONST; }
    bool isParameter() const { return modifier_ == PARAM; }
    bool isInput() const { return modifier_ == INPUT; }

    // Levels of operation nodes down to the deepest leaf (0 for a leaf); a
    // variable with a value, equilibrium or bounds lies one level above them.
    std::size_t depth() const { return depth_; }

    // Printing, comparing and destroying an expression recurse through its
    // nodes, so an operation node may not lie deeper than this; a deeper one
    // is refused with an HSException instead of overflowing the stack.
    static constexpr std::size_t MAX_DEPTH = 10000;

protected:
    HSExpression(ExpressionType type, Modifier modifier);
    // Takes type and modifier of the other expression; a new object all the same.
    HSExpression(const HSExpression& other);

    // Sets the depth of an operation node over the given operands.
    void setDepth(const HSExpressionPtr& operand1, const HSExpressionPtr& operand2 = nullptr);

private:
    ExpressionType type_;
    Modifier modifier_;
    std::size_t depth_ = 0;
};

// The object behind a handle; a null handle is an error.
const HSExpression& unref(const HSExpressionPtr& expression);

// Type or modifier of one expression (code 0 for null), or the merge of two.
Modifier getModifer(const HSExpressionPtr& expression);
Modifier getModifer(const HSExpressionPtr& expression1, const HSExpressionPtr& expression2);
ExpressionType getExpressionType(const HSExpressionPtr& expression);
ExpressionType getExpressionType(const HSExpressionPtr& expression1, const HSExpressionPtr& expression2);

// Leaves that hold no variable: literals and the two infinite bounds.
class HSBaseValue : public HSExpression {
public:
    ~HSBaseValue() override;
    bool hasVariable(const std::shared_ptr<HSVariable>& variable) const override;

protected:
    HSBaseValue(ExpressionType type, Modifier modifier);
};

std::ostream& operator<<(std::ostream& os, const HSBaseValue& value);

template<class T, ExpressionType E>
class HSValue : public HSBaseValue {
public:
    explicit HSValue(const T& value) : HSBaseValue(E, CONST), value_(value) {}
    ~HSValue() override = default;

    static std::shared_ptr<HSValue> create(const T& value) { return std::make_shared<HSValue>(value); }

    const T& value() const { return value_; }

    void declaration(std::ostream& os) const override { os << static_cast<const HSBaseValue&>(*this); }

private:
    T value_;
};

template<class T, ExpressionType E>
std::ostream& operator<<(std::ostream& os, const HSValue<T, E>& value)
{
    return os << static_cast<const HSBaseValue&>(value);
}

// An infinite bound of an interval, minus infinity or (Upper) plus
// infinity: one object per process each, reached through create().
template<bool Upper>
class HSInfiniteValue : public HSBaseValue {
public:
    ~HSInfiniteValue() override;
    static std::shared_ptr<HSInfiniteValue> create();
    void declaration(std::ostream& os) const override;

private:
    HSInfiniteValue();
};

extern template class HSInfiniteValue<false>;
extern template class HSInfiniteValue<true>;

using HSMinValue = HSInfiniteValue<false>;
using HSMaxValue = HSInfiniteValue<true>;

template<bool Upper>
std::ostream& operator<<(std::ostream& os, const HSInfiniteValue<Upper>& value)
{
    return os << static_cast<const HSBaseValue&>(value);
}

class HSInterval : public HSExpression {
public:
    HSInterval(const HSExpressionPtr& lowerBound, bool includeLowerBound, const HSExpressionPtr& upperBound,
               bool includeUpperBound);
    ~HSInterval() override;

    static std::shared_ptr<HSInterval> create(const HSExpressionPtr& lowerBound, bool includeLowerBound,
                                              const HSExpressionPtr& upperBound, bool includeUpperBound);

    const HSExpressionPtr& lowerBound() const { return lowerBound_; }
    bool includeLowerBound() const { return includeLowerBound_; }
    const HSExpressionPtr& upperBound() const { return upperBound_; }
    bool includeUpperBound() const { return includeUpperBound_; }

    // Type and modifier stay as they were.
    void setLowerBound(const HSExpressionPtr& expression, bool include);
    void setUpperBound(const HSExpressionPtr& expression, bool include);

    bool hasVariable(const std::shared_ptr<HSVariable>& variable) const override;
    void declaration(std::ostream& os) const override;

private:
    HSExpressionPtr lowerBound_;
    bool includeLowerBound_;
    HSExpressionPtr upperBound_;
    bool includeUpperBound_;
};

std::ostream& operator<<(std::ostream& os, const HSInterval& interval);

// The value of an operation is boolean for logic operators and comparators;
// arithmetic keeps the merged type of its operands.
template<class Op>
constexpr bool yields_boolean = !std::is_same_v<Op, math::UnaryMathOperator>
                                && !std::is_same_v<Op, math::BinaryMathOperator>;

// An operation node; its declaration is its printed form.
class HSOperation : public HSExpression {
public:
    ~HSOperation() override;

protected:
    using HSExpression::HSExpression;
};

// An operation node over one operand: "op(x)".
template<class Op>
class HSUnaryOperation : public HSOperation {
public:
    HSUnaryOperation(Op op, const HSExpressionPtr& expression);
    ~HSUnaryOperation() override;

    static std::shared_ptr<HSUnaryOperation> create(Op op, const HSExpressionPtr& expression);

    Op op() const { return op_; }
    const HSExpressionPtr& expression() const { return expression_; }

    bool hasVariable(const std::shared_ptr<HSVariable>& variable) const override;
    void declaration(std::ostream& os) const override;

private:
    Op op_;
    HSExpressionPtr expression_;
};

// An operation node over two operands: "(l) op (r)".
template<class Op>
class HSBinaryOperation : public HSOperation {
public:
    HSBinaryOperation(const HSExpressionPtr& expression1, Op op, const HSExpressionPtr& expression2);
    ~HSBinaryOperation() override;

    static std::shared_ptr<HSBinaryOperation> create(const HSExpressionPtr& expression1, Op op,
                                                     const HSExpressionPtr& expression2);

    const HSExpressionPtr& expression1() const { return expression1_; }
    Op op() const { return op_; }
    const HSExpressionPtr& expression2() const { return expression2_; }

    bool hasVariable(const std::shared_ptr<HSVariable>& variable) const override;
    void declaration(std::ostream& os) const override;

private:
    HSExpressionPtr expression1_;
    Op op_;
    HSExpressionPtr expression2_;
};

// The node types are instantiated once, in expression.cpp.
extern template class HSUnaryOperation<math::UnaryMathOperator>;
extern template class HSUnaryOperation<math::UnaryLogicOperator>;
extern template class HSBinaryOperation<math::BinaryMathOperator>;
extern template class HSBinaryOperation<math::BinaryLogicOperator>;
extern template class HSBinaryOperation<math::Comparator>;

using HSUnaryMathOperation = HSUnaryOperation<math::UnaryMathOperator>;
using HSBinaryMathOperation = HSBinaryOperation<math::BinaryMathOperator>;
using HSUnaryLogicOperation = HSUnaryOperation<math::UnaryLogicOperator>;
using HSBinaryLogicOperation = HSBinaryOperation<math::BinaryLogicOperator>;

// A comparison of two operands, whose operator is its comparator.
class HSComparison : public HSBinaryOperation<math::Comparator> {
public:
    using HSBinaryOperation::HSBinaryOperation;
    ~HSComparison() override;

    static std::shared_ptr<HSComparison> create(const HSExpressionPtr& expression1, math::Comparator comparator,
                                                const HSExpressionPtr& expression2);

    math::Comparator comparator() const { return op(); }
};

// Printed forms: "(l) op (r)" for binary nodes, "op(x)" for unary ones, the
// name for a variable. A null operand raises utils::NullPointerException after
// the text before it has been written.
std::ostream& operator<<(std::ostream& os, const HSExpression& expression);
std::ostream& operator<<(std::ostream& os, const HSOperation& expression);

} // namespace hsys

#endif
