#include "hybrid_system/expression.h"

#include <string>

#include "hybrid_system/hs_exception.h"
#include "hybrid_system/lookup.h"
#include "hybrid_system/variable.h"

namespace hsys {

namespace {

int mergeCodes(int a, int b)
{
    if (a == b) {
        return a;
    }
    if (a == 0 || b == 0) {
        return 0;
    }
    for (int winner : {3, 2, 1}) {
        if (a == winner || b == winner) {
            return winner;
        }
    }
    return 0;
}

void requireOperand(const HSExpressionPtr& operand)
{
    if (!operand) {
        throw ModelException("null pointer expression in model");
    }
}

template<class Op>
void writeBinary(std::ostream& os, const HSExpressionPtr& left, const Op& op, const HSExpressionPtr& right)
{
    os << "(";
    os << detail::deref(left) << ") " << op << " (";
    os << detail::deref(right) << ")";
}

template<class Op>
void writeUnary(std::ostream& os, const Op& op, const HSExpressionPtr& operand)
{
    os << op << "(";
    os << detail::deref(operand) << ")";
}

bool unaryHasVariable(const HSExpressionPtr& operand, const HSVariablePtr& variable)
{
    requireOperand(operand);
    return operand->hasVariable(variable);
}

bool binaryHasVariable(const HSExpressionPtr& left, const HSExpressionPtr& right, const HSVariablePtr& variable)
{
    requireOperand(left);
    requireOperand(right);
    return left->hasVariable(variable) || right->hasVariable(variable);
}

} // namespace

std::ostream& operator<<(std::ostream& os, const ExpressionType& type)
{
    switch (type) {
    case BOOL:
        return os << "BOOL";
    case INT:
        return os << "INT";
    case REAL:
        return os << "REAL";
    default:
        return os;
    }
}

std::ostream& operator<<(std::ostream& os, const Modifier& modifier)
{
    switch (modifier) {
    case CONST:
        return os << "CONST";
    case PARAM:
        return os << "PARAM";
    case INPUT:
        return os << "INPUT";
    case OUTPUT:
        return os << "OUTPUT";
    default:
        return os;
    }
}

Modifier merge(const Modifier& a, const Modifier& b)
{
    return static_cast<Modifier>(mergeCodes(a, b));
}

ExpressionType merge(const ExpressionType& a, const ExpressionType& b)
{
    return static_cast<ExpressionType>(mergeCodes(a, b));
}

HSObject::~HSObject() = default;

HSExpression::HSExpression(ExpressionType type, Modifier modifier) : type_(type), modifier_(modifier) {}

HSExpression::HSExpression(const HSExpression& other)
    : HSObject(other), type_(other.type_), modifier_(other.modifier_)
{
}

HSExpression::~HSExpression() = default;

void HSExpression::setDepth(const HSExpressionPtr& operand1, const HSExpressionPtr& operand2)
{
    std::size_t below = 0;
    for (const HSExpressionPtr* operand : {&operand1, &operand2}) {
        if (*operand && (*operand)->depth() > below) {
            below = (*operand)->depth();
        }
    }
    if (below >= MAX_DEPTH) {
        throw HSException("Expression nested too deeply: more than " + std::to_string(MAX_DEPTH) + " levels");
    }
    depth_ = below + 1;
}

const HSExpression& unref(const HSExpressionPtr& expression)
{
    if (!expression) {
        throw HSException("Const Variable evaluates to null pointer");
    }
    return *expression;
}

Modifier getModifer(const HSExpressionPtr& expression)
{
    return expression ? expression->modifier() : STATE;
}

Modifier getModifer(const HSExpressionPtr& expression1, const HSExpressionPtr& expression2)
{
    return merge(getModifer(expression1), getModifer(expression2));
}

ExpressionType getExpressionType(const HSExpressionPtr& expression)
{
    return expression ? expression->type() : NONE;
}

ExpressionType getExpressionType(const HSExpressionPtr& expression1, const HSExpressionPtr& expression2)
{
    return merge(getExpressionType(expression1), getExpressionType(expression2));
}

// Values

HSBaseValue::HSBaseValue(ExpressionType type, Modifier modifier) : HSExpression(type, modifier) {}

HSBaseValue::~HSBaseValue() = default;

bool HSBaseValue::hasVariable(const std::shared_ptr<HSVariable>&) const
{
    return false;
}

std::ostream& operator<<(std::ostream& os, const HSBaseValue& value)
{
    if (const auto* b = dynamic_cast<const HSValue<bool, BOOL>*>(&value)) {
        return os << b->value();
    }
    if (const auto* i = dynamic_cast<const HSValue<math::Integer, INT>*>(&value)) {
        return os << i->value();
    }
    if (const auto* d = dynamic_cast<const HSValue<math::Decimal, REAL>*>(&value)) {
        return os << d->value();
    }
    if (dynamic_cast<const HSMinValue*>(&value) != nullptr) {
        return os << "-INF";
    }
    if (dynamic_cast<const HSMaxValue*>(&value) != nullptr) {
        return os << "INF";
    }
    return os << "unknown value type";
}

HSMinValue::HSMinValue() : HSBaseValue(NONE, CONST) {}
HSMinValue::~HSMinValue() = default;

std::shared_ptr<HSMinValue> HSMinValue::create()
{
    static const std::shared_ptr<HSMinValue> instance(new HSMinValue());
    return instance;
}

void HSMinValue::declaration(std::ostream& os) const
{
    os << *this;
}

HSMaxValue::HSMaxValue() : HSBaseValue(NONE, CONST) {}
HSMaxValue::~HSMaxValue() = default;

std::shared_ptr<HSMaxValue> HSMaxValue::create()
{
    static const std::shared_ptr<HSMaxValue> instance(new HSMaxValue());
    return instance;
}

void HSMaxValue::declaration(std::ostream& os) const
{
    os << *this;
}

std::ostream& operator<<(std::ostream& os, const HSMinValue& value)
{
    return os << static_cast<const HSBaseValue&>(value);
}

std::ostream& operator<<(std::ostream& os, const HSMaxValue& value)
{
    return os << static_cast<const HSBaseValue&>(value);
}

// Interval

HSInterval::HSInterval(const HSExpressionPtr& lowerBound, bool includeLowerBound, const HSExpressionPtr& upperBound,
                       bool includeUpperBound)
    : HSExpression(getExpressionType(lowerBound, upperBound), getModifer(lowerBound, upperBound)),
      lowerBound_(lowerBound), includeLowerBound_(includeLowerBound), upperBound_(upperBound),
      includeUpperBound_(includeUpperBound)
{
    setDepth(lowerBound, upperBound);
}

HSInterval::~HSInterval() = default;

std::shared_ptr<HSInterval> HSInterval::create(const HSExpressionPtr& lowerBound, bool includeLowerBound,
                                               const HSExpressionPtr& upperBound, bool includeUpperBound)
{
    return std::make_shared<HSInterval>(lowerBound, includeLowerBound, upperBound, includeUpperBound);
}

void HSInterval::setLowerBound(const HSExpressionPtr& expression, bool include)
{
    setDepth(expression, upperBound_);
    lowerBound_ = expression;
    includeLowerBound_ = include;
}

void HSInterval::setUpperBound(const HSExpressionPtr& expression, bool include)
{
    setDepth(lowerBound_, expression);
    upperBound_ = expression;
    includeUpperBound_ = include;
}

bool HSInterval::hasVariable(const std::shared_ptr<HSVariable>& variable) const
{
    return (lowerBound_ && lowerBound_->hasVariable(variable)) || (upperBound_ && upperBound_->hasVariable(variable));
}

void HSInterval::declaration(std::ostream& os) const
{
    os << *this;
}

std::ostream& operator<<(std::ostream& os, const HSInterval& interval)
{
    os << (interval.includeLowerBound() ? "[" : "(");
    if (interval.lowerBound()) {
        os << *interval.lowerBound();
    }
    os << ",";
    if (interval.upperBound()) {
        os << *interval.upperBound();
    }
    return os << (interval.includeUpperBound() ? "]" : ")");
}

// Arithmetic and logic nodes

HSUnaryMathOperation::HSUnaryMathOperation(math::UnaryMathOperator op, const HSExpressionPtr& expression)
    : HSExpression(getExpressionType(expression), getModifer(expression)), op_(op), expression_(expression)
{
    setDepth(expression);
}

HSUnaryMathOperation::~HSUnaryMathOperation() = default;

std::shared_ptr<HSUnaryMathOperation> HSUnaryMathOperation::create(math::UnaryMathOperator op,
                                                                   const HSExpressionPtr& expression)
{
    return std::make_shared<HSUnaryMathOperation>(op, expression);
}

bool HSUnaryMathOperation::hasVariable(const std::shared_ptr<HSVariable>& variable) const
{
    return unaryHasVariable(expression_, variable);
}

void HSUnaryMathOperation::declaration(std::ostream& os) const
{
    os << *this;
}

std::ostream& operator<<(std::ostream& os, const HSUnaryMathOperation& expression)
{
    writeUnary(os, expression.op(), expression.expression());
    return os;
}

HSBinaryMathOperation::HSBinaryMathOperation(const HSExpressionPtr& expression1, math::BinaryMathOperator op,
                                             const HSExpressionPtr& expression2)
    : HSExpression(getExpressionType(expression1, expression2), getModifer(expression1, expression2)),
      expression1_(expression1), op_(op), expression2_(expression2)
{
    setDepth(expression1, expression2);
}

HSBinaryMathOperation::~HSBinaryMathOperation() = default;

std::shared_ptr<HSBinaryMathOperation> HSBinaryMathOperation::create(const HSExpressionPtr& expression1,
                                                                     math::BinaryMathOperator op,
                                                                     const HSExpressionPtr& expression2)
{
    return std::make_shared<HSBinaryMathOperation>(expression1, op, expression2);
}

bool HSBinaryMathOperation::hasVariable(const std::shared_ptr<HSVariable>& variable) const
{
    return binaryHasVariable(expression1_, expression2_, variable);
}

void HSBinaryMathOperation::declaration(std::ostream& os) const
{
    os << *this;
}

std::ostream& operator<<(std::ostream& os, const HSBinaryMathOperation& expression)
{
    writeBinary(os, expression.expression1(), expression.op(), expression.expression2());
    return os;
}

HSComparison::HSComparison(const HSExpressionPtr& expression1, math::Comparator comparator,
                           const HSExpressionPtr& expression2)
    : HSExpression(BOOL, getModifer(expression1, expression2)), expression1_(expression1), comparator_(comparator),
      expression2_(expression2)
{
    setDepth(expression1, expression2);
}

HSComparison::~HSComparison() = default;

std::shared_ptr<HSComparison> HSComparison::create(const HSExpressionPtr& expression1, math::Comparator comparator,
                                                   const HSExpressionPtr& expression2)
{
    return std::make_shared<HSComparison>(expression1, comparator, expression2);
}

bool HSComparison::hasVariable(const std::shared_ptr<HSVariable>& variable) const
{
    return binaryHasVariable(expression1_, expression2_, variable);
}

void HSComparison::declaration(std::ostream& os) const
{
    os << *this;
}

std::ostream& operator<<(std::ostream& os, const HSComparison& expression)
{
    writeBinary(os, expression.expression1(), expression.comparator(), expression.expression2());
    return os;
}

HSUnaryLogicOperation::HSUnaryLogicOperation(math::UnaryLogicOperator op, const HSExpressionPtr& expression)
    : HSExpression(BOOL, getModifer(expression)), op_(op), expression_(expression)
{
    setDepth(expression);
}

HSUnaryLogicOperation::~HSUnaryLogicOperation() = default;

std::shared_ptr<HSUnaryLogicOperation> HSUnaryLogicOperation::create(math::UnaryLogicOperator op,
                                                                     const HSExpressionPtr& expression)
{
    return std::make_shared<HSUnaryLogicOperation>(op, expression);
}

bool HSUnaryLogicOperation::hasVariable(const std::shared_ptr<HSVariable>& variable) const
{
    return unaryHasVariable(expression_, variable);
}

void HSUnaryLogicOperation::declaration(std::ostream& os) const
{
    os << *this;
}

std::ostream& operator<<(std::ostream& os, const HSUnaryLogicOperation& expression)
{
    writeUnary(os, expression.op(), expression.expression());
    return os;
}

HSBinaryLogicOperation::HSBinaryLogicOperation(const HSExpressionPtr& expression1, math::BinaryLogicOperator op,
                                               const HSExpressionPtr& expression2)
    : HSExpression(BOOL, getModifer(expression1, expression2)), expression1_(expression1), op_(op),
      expression2_(expression2)
{
    setDepth(expression1, expression2);
}

HSBinaryLogicOperation::~HSBinaryLogicOperation() = default;

std::shared_ptr<HSBinaryLogicOperation> HSBinaryLogicOperation::create(const HSExpressionPtr& expression1,
                                                                       math::BinaryLogicOperator op,
                                                                       const HSExpressionPtr& expression2)
{
    return std::make_shared<HSBinaryLogicOperation>(expression1, op, expression2);
}

bool HSBinaryLogicOperation::hasVariable(const std::shared_ptr<HSVariable>& variable) const
{
    return binaryHasVariable(expression1_, expression2_, variable);
}

void HSBinaryLogicOperation::declaration(std::ostream& os) const
{
    os << *this;
}

std::ostream& operator<<(std::ostream& os, const HSBinaryLogicOperation& expression)
{
    writeBinary(os, expression.expression1(), expression.op(), expression.expression2());
    return os;
}

std::ostream& operator<<(std::ostream& os, const HSExpression& expression)
{
    if (const auto* e = dynamic_cast<const HSUnaryMathOperation*>(&expression)) {
        return os << *e;
    }
    if (const auto* e = dynamic_cast<const HSBinaryMathOperation*>(&expression)) {
        return os << *e;
    }
    if (const auto* e = dynamic_cast<const HSComparison*>(&expression)) {
        return os << *e;
    }
    if (const auto* e = dynamic_cast<const HSUnaryLogicOperation*>(&expression)) {
        return os << *e;
    }
    if (const auto* e = dynamic_cast<const HSBinaryLogicOperation*>(&expression)) {
        return os << *e;
    }
    if (const auto* e = dynamic_cast<const HSVariable*>(&expression)) {
        return os << *e;
    }
    if (const auto* e = dynamic_cast<const HSBaseValue*>(&expression)) {
        return os << *e;
    }
    if (const auto* e = dynamic_cast<const HSInterval*>(&expression)) {
        return os << *e;
    }
    return os << " unknown derived object ";
}

} // namespace hsys
