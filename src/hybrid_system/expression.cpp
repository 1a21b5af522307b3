/*
 * Builds, searches and prints the expression trees of a model: literals, infinite bounds,
 * intervals and operation nodes. A node derives its type, modifier and depth from its operands in
 * its constructor, so trees grow from the leaves upwards. Printing starts at the HSExpression
 * overload at the end, which picks a printer by dynamic type and is reached again for every
 * operand. Null operands pass construction; operation nodes raise an error once they are searched
 * or printed, while intervals skip a missing bound.
 */
#include "hybrid_system/expression.h"

#include <string>

#include "hybrid_system/hs_exception.h"
#include "hybrid_system/lookup.h"
#include "hybrid_system/variable.h"

namespace hsys {

namespace {

// Works on raw codes so that both merge() overloads share one rule. PARAM (2) with INPUT (3) gives
// 3. OUTPUT (4) is not in the winner list, so it survives only when both codes are 4.
int mergeCodes(int a, int b)
{
    if (a == b) {
        return a;
    }
    // Has to come before the loop: codes 0 and 3 would otherwise yield 3 instead of 0.
    if (a == 0 || b == 0) {
        return 0;
    }
    for (int winner : {3, 2, 1}) {
        if (a == winner || b == winner) {
            return winner;
        }
    }
    // Reached only by two different codes that both lie outside 0 to 3.
    return 0;
}

// Constructors accept null operands, so hasVariable() calls this before it dereferences one.
void requireOperand(const HSExpressionPtr& operand)
{
    if (!operand) {
        throw ModelException("null pointer expression in model");
    }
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
    // NONE also ends here and prints nothing.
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
    // STATE also ends here and prints nothing.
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
    // The result is one of the two inputs or 0, so valid enumerators give a valid enumerator: BOOL
    // with INT gives INT.
    return static_cast<ExpressionType>(mergeCodes(a, b));
}

HSObject::~HSObject() = default;

HSExpression::HSExpression(ExpressionType type, Modifier modifier) : type_(type), modifier_(modifier) {}

HSExpression::HSExpression(const HSExpression& other)
    : HSObject(other), type_(other.type_), modifier_(other.modifier_)
{
}

HSExpression::~HSExpression() = default;

// Takes the deeper operand plus one, with null counting as 0: operands at depths 2 and 5 put the
// node at 6, and two leaves put it at 1.
void HSExpression::setDepth(const HSExpressionPtr& operand1, const HSExpressionPtr& operand2)
{
    std::size_t below = 0;
    for (const HSExpressionPtr* operand : {&operand1, &operand2}) {
        if (*operand && (*operand)->depth() > below) {
            below = (*operand)->depth();
        }
    }
    // Operands at 9999 still give a node at the limit of 10000; an operand at 10000 is refused.
    // The test precedes the assignment, so depth_ keeps its old value when this throws.
    if (below >= MAX_DEPTH) {
        throw HSException("Expression nested too deeply: more than " + std::to_string(MAX_DEPTH) + " levels");
    }
    depth_ = below + 1;
}

// The reference does not extend the lifetime of the object; some handle must keep owning it.
const HSExpression& unref(const HSExpressionPtr& expression)
{
    if (!expression) {
        throw HSException("Const Variable evaluates to null pointer");
    }
    return *expression;
}

// Null yields STATE, code 0, which then absorbs the other operand in a merge.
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

// Tries the known value classes in turn. A bool follows the stream's flags, so it prints as 1 or 0
// unless boolalpha is set. An HSValue instantiated with another type pair gets the fallback text,
// not an exception.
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

// NONE is code 0, so an interval from an INT literal to infinity has type NONE, while its modifier
// stays CONST because both bounds are CONST.
template<bool Upper>
HSInfiniteValue<Upper>::HSInfiniteValue() : HSBaseValue(NONE, CONST)
{
}

template<bool Upper>
HSInfiniteValue<Upper>::~HSInfiniteValue() = default;

template<bool Upper>
std::shared_ptr<HSInfiniteValue<Upper>> HSInfiniteValue<Upper>::create()
{
    // The local static is initialised once, even with concurrent callers. Plain new is used
    // because make_shared cannot reach the private constructor.
    static const std::shared_ptr<HSInfiniteValue> instance(new HSInfiniteValue());
    return instance;
}

template<bool Upper>
void HSInfiniteValue<Upper>::declaration(std::ostream& os) const
{
    os << *this;
}

template class HSInfiniteValue<false>;
template class HSInfiniteValue<true>;

// Interval

HSInterval::HSInterval(const HSExpressionPtr& lowerBound, bool includeLowerBound, const HSExpressionPtr& upperBound,
                       bool includeUpperBound)
    : HSExpression(getExpressionType(lowerBound, upperBound), getModifer(lowerBound, upperBound)),
      lowerBound_(lowerBound), includeLowerBound_(includeLowerBound), upperBound_(upperBound),
      includeUpperBound_(includeUpperBound)
{
    // Two leaf bounds put the interval at depth 1. Construction fails with an HSException if a
    // bound already lies at MAX_DEPTH.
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
    // Runs before the members change because it can throw; the interval then keeps its old bound
    // and flag. The depth is recomputed from both bounds, so it can also shrink.
    setDepth(expression, upperBound_);
    lowerBound_ = expression;
    includeLowerBound_ = include;
}

void HSInterval::setUpperBound(const HSExpressionPtr& expression, bool include)
{
    // Same order as in setLowerBound(): the check that can throw comes first.
    setDepth(lowerBound_, expression);
    upperBound_ = expression;
    includeUpperBound_ = include;
}

// A missing bound counts as not mentioning the variable, unlike a null operand of an operation,
// which raises.
bool HSInterval::hasVariable(const std::shared_ptr<HSVariable>& variable) const
{
    return (lowerBound_ && lowerBound_->hasVariable(variable)) || (upperBound_ && upperBound_->hasVariable(variable));
}

void HSInterval::declaration(std::ostream& os) const
{
    os << *this;
}

// Two excluded infinite bounds print as "(-INF,INF)"; two missing ones leave just "(,)".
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

HSOperation::~HSOperation() = default;

// Relies on the virtual declaration(), so a declaration() of an operation must not stream *this,
// or the two would call each other endlessly. Intervals work the other way round: their
// declaration() calls the printer.
std::ostream& operator<<(std::ostream& os, const HSOperation& expression)
{
    expression.declaration(os);
    return os;
}

template<class Op>
HSUnaryOperation<Op>::HSUnaryOperation(Op op, const HSExpressionPtr& expression)
    : HSOperation(yields_boolean<Op> ? BOOL : getExpressionType(expression), getModifer(expression)), op_(op),
      expression_(expression)
{
    // The omitted second operand defaults to null and adds no depth.
    setDepth(expression);
}

template<class Op>
HSUnaryOperation<Op>::~HSUnaryOperation() = default;

template<class Op>
std::shared_ptr<HSUnaryOperation<Op>> HSUnaryOperation<Op>::create(Op op, const HSExpressionPtr& expression)
{
    return std::make_shared<HSUnaryOperation>(op, expression);
}

template<class Op>
bool HSUnaryOperation<Op>::hasVariable(const std::shared_ptr<HSVariable>& variable) const
{
    requireOperand(expression_);
    return expression_->hasVariable(variable);
}

template<class Op>
void HSUnaryOperation<Op>::declaration(std::ostream& os) const
{
    // Written in a statement of its own, so this text is on the stream before deref raises on a
    // null operand.
    os << op_ << "(";
    os << detail::deref(expression_) << ")";
}

template<class Op>
HSBinaryOperation<Op>::HSBinaryOperation(const HSExpressionPtr& expression1, Op op,
                                         const HSExpressionPtr& expression2)
    : HSOperation(yields_boolean<Op> ? BOOL : getExpressionType(expression1, expression2),
                  getModifer(expression1, expression2)),
      expression1_(expression1), op_(op), expression2_(expression2)
{
    // By now the type is fixed: INT and REAL operands give REAL under an arithmetic operator but
    // BOOL under a comparator.
    setDepth(expression1, expression2);
}

template<class Op>
HSBinaryOperation<Op>::~HSBinaryOperation() = default;

template<class Op>
std::shared_ptr<HSBinaryOperation<Op>> HSBinaryOperation<Op>::create(const HSExpressionPtr& expression1, Op op,
                                                                     const HSExpressionPtr& expression2)
{
    return std::make_shared<HSBinaryOperation>(expression1, op, expression2);
}

template<class Op>
bool HSBinaryOperation<Op>::hasVariable(const std::shared_ptr<HSVariable>& variable) const
{
    // Both operands are checked before the search; otherwise a match in the first would hide a
    // null second one.
    requireOperand(expression1_);
    requireOperand(expression2_);
    return expression1_->hasVariable(variable) || expression2_->hasVariable(variable);
}

// With a null second operand the stream already holds "(l) op (" when deref raises.
template<class Op>
void HSBinaryOperation<Op>::declaration(std::ostream& os) const
{
    os << "(";
    os << detail::deref(expression1_) << ") " << op_ << " (";
    os << detail::deref(expression2_) << ")";
}

// The member definitions live in this source file, so a further operator type needs an
// instantiation here, or its users will not link.
template class HSUnaryOperation<math::UnaryMathOperator>;
template class HSUnaryOperation<math::UnaryLogicOperator>;
template class HSBinaryOperation<math::BinaryMathOperator>;
template class HSBinaryOperation<math::BinaryLogicOperator>;
template class HSBinaryOperation<math::Comparator>;

HSComparison::~HSComparison() = default;

// Hides the inherited create(), which would build a plain binary node instead of an HSComparison.
std::shared_ptr<HSComparison> HSComparison::create(const HSExpressionPtr& expression1, math::Comparator comparator,
                                                   const HSExpressionPtr& expression2)
{
    return std::make_shared<HSComparison>(expression1, comparator, expression2);
}

// Each cast narrows the static type so that the overload for that class is chosen. A branch for a
// class without its own overload would bind back to this function and recurse endlessly.
std::ostream& operator<<(std::ostream& os, const HSExpression& expression)
{
    if (const auto* e = dynamic_cast<const HSOperation*>(&expression)) {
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
