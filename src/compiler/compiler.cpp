#include "compiler/compiler.h"

#include <limits>
#include <sstream>
#include <string>

#include "compiler/exceptions.h"
#include "math/decimal.h"
#include "math/math_exception.h"
#include "math/operators.h"
#include "utils/exception.h"

namespace compiler {

namespace {

using Polynomial = Compiler::Polynomial;
using RealValue = hsys::HSValue<math::Decimal, hsys::REAL>;
using IntValue = hsys::HSValue<math::Integer, hsys::INT>;

std::string printed(const hsys::HSExpression& expression)
{
    std::ostringstream text;
    text << expression;
    return text.str();
}

[[noreturn]] void refuse(const std::string& reason, const hsys::HSExpression& expression)
{
    throw CompilerException(reason + printed(expression));
}

[[noreturn]] void unknownNode(const hsys::HSExpression& expression)
{
    refuse("Can not compile a unknown/recognized type of expression: ", expression);
}

const hsys::HSExpression& notNull(const hsys::HSExpressionPtr& expression)
{
    if (!expression) {
        throw CompilerException("Could not compile: null pointer as expression");
    }
    return *expression;
}

// The exact quotient of two integers; one that is not an integer is refused
// rather than truncated, since a truncated exponent silently changes the
// expression (x^(1/2) would become x^0).
math::Integer exactQuotient(const math::Integer& a, const math::Integer& b, const hsys::HSExpression& node)
{
    const math::Decimal quotient = a.toDecimal() / b.toDecimal();
    if (quotient.toGMPRational().get_den() != 1) {
        refuse("can not convert non-integer expression to integer: ", node);
    }
    return math::integer_division(a, b);
}

// The number of a literal; nothing for anything else (an infinite bound).
bool literalValue(const hsys::HSExpressionPtr& expression, math::Decimal& value)
{
    if (const auto* real = dynamic_cast<const RealValue*>(expression.get())) {
        value = real->value();
        return true;
    }
    if (const auto* integer = dynamic_cast<const IntValue*>(expression.get())) {
        value = integer->value().toDecimal();
        return true;
    }
    return false;
}

// Bounds that leave one number only.
bool pinned(const hsys::HSInterval& bounds)
{
    math::Decimal lower;
    math::Decimal upper;
    return literalValue(bounds.lowerBound(), lower) && literalValue(bounds.upperBound(), upper) && lower == upper;
}

// The bits of the numerators and denominators of all coefficients.
std::uint64_t coefficientBits(const Polynomial& p)
{
    std::uint64_t bits = 0;
    for (const math::Monomial& m : p) {
        const mpq_class value = m.coefficient().toGMPRational();
        bits += mpz_sizeinbase(value.get_num_mpz_t(), 2) + mpz_sizeinbase(value.get_den_mpz_t(), 2);
    }
    return bits;
}

// A bound on the bits of a product's coefficients, before it is formed: each
// pair of terms needs at most the bits of both, and merging terms adds little.
std::uint64_t productBits(const Polynomial& a, const Polynomial& b)
{
    return a.size() * coefficientBits(b) + b.size() * coefficientBits(a) + a.size() * b.size();
}

// The refusals of the translation itself, which the reader's questions take
// as "cannot tell"; any other error is a fault of its own.
bool refusedByTranslation(const utils::Exception& e)
{
    return dynamic_cast<const CompilerException*>(&e) != nullptr ||
           dynamic_cast<const math::MathException*>(&e) != nullptr ||
           dynamic_cast<const utils::NotYetImplementedException*>(&e) != nullptr;
}

} // namespace

Compiler::Compiler(Source source) : source_(source) {}
Compiler::~Compiler() = default;

math::Symbol Compiler::variable(const hsys::HSVariablePtr& variable)
{
    if (!variable) {
        throw utils::NullPointerException("Could not compile: null pointer as variable");
    }
    const auto known = symbols_.find(variable);
    if (known != symbols_.end()) {
        return known->second;
    }
    math::SymbolType type;
    switch (variable->modifier()) {
    case hsys::STATE:
        type = math::SymbolType::STATE;
        break;
    case hsys::CONST:
        throw utils::InternalError("run into a constant");
    case hsys::PARAM:
        throw utils::WrongUsage("parameters not yet supported");
    case hsys::INPUT:
        type = math::SymbolType::INPUT;
        break;
    case hsys::OUTPUT:
        type = math::SymbolType::OUTPUT;
        break;
    default:
        throw utils::InternalError("unhandled case");
    }
    const math::Symbol symbol(variable->name(), variable->convergent(), type);
    symbols_.emplace(variable, symbol);
    variables_.emplace(symbol, variable);
    return symbol;
}

Polynomial Compiler::toPolynomial(const hsys::HSExpressionPtr& expression)
{
    if (source_ != Source::AS_READ) {
        return translate(expression);
    }
    // Each call stands for an edge of the tree or a use of a variable, both
    // read once, so what they add to the budget grows with the file only.
    ++nodesRead_;
    const auto* binary = dynamic_cast<const hsys::HSBinaryMathOperation*>(expression.get());
    if (std::dynamic_pointer_cast<hsys::HSVariable>(expression) ||
        (binary != nullptr && binary->op() == math::BinaryMathOperator::DIV)) {
        return translateOnce(expression);
    }
    return translate(expression);
}

Polynomial Compiler::translateOnce(const hsys::HSExpressionPtr& expression)
{
    const auto known = kept_.find(expression->serial());
    if (known != kept_.end()) {
        const Kept& kept = known->second;
        if (!kept.translates) {
            // Not printed: the part may be long, and each division around it
            // would print it again.
            throw CompilerException("Could not compile: a part that did not translate before");
        }
        // Handing the polynomial on costs as much as it is long.
        spend(*expression, kept.polynomial.size(), kept.bits);
        shifted_ = shifted_ || kept.shifted;
        if (std::dynamic_pointer_cast<hsys::HSVariable>(expression)) {
            return kept.polynomial;
        }
        // A division is an operand once: the division around it, asking now,
        // keeps what it makes of the whole.
        Polynomial quotient = std::move(known->second.polynomial);
        keptWeight_ -= weightOf(known->second);
        kept_.erase(known);
        return quotient;
    }
    const bool outer = shifted_;
    shifted_ = false;
    try {
        const Polynomial p = translate(expression);
        keep(*expression, {true, shifted_, p, coefficientBits(p)});
        shifted_ = outer || shifted_;
        return p;
    } catch (const utils::Exception& e) {
        shifted_ = outer;
        if (refusedByTranslation(e)) {
            keep(*expression, {false, false, Polynomial(), 0});
        }
        throw;
    }
}

std::uint64_t Compiler::weightOf(const Kept& kept)
{
    return 64 * (kept.polynomial.size() + 1) + kept.bits / 8;
}

void Compiler::keep(const hsys::HSExpression& node, Kept kept)
{
    const std::uint64_t weight = weightOf(kept);
    if (weight > MAX_KEPT_BYTES - keptWeight_) {
        kept_.clear();
        keptWeight_ = 0;
    }
    if (weight <= MAX_KEPT_BYTES && kept_.emplace(node.serial(), std::move(kept)).second) {
        keptWeight_ += weight;
    }
}

Polynomial Compiler::translate(const hsys::HSExpressionPtr& expression)
{
    const hsys::HSExpression& node = notNull(expression);
    if (const auto v = std::dynamic_pointer_cast<hsys::HSVariable>(expression)) {
        return variablePolynomial(v);
    }
    if (const auto* real = dynamic_cast<const RealValue*>(&node)) {
        return Polynomial(real->value());
    }
    if (const auto* integer = dynamic_cast<const IntValue*>(&node)) {
        return Polynomial(integer->value().toDecimal());
    }
    if (const auto* unary = dynamic_cast<const hsys::HSUnaryMathOperation*>(&node)) {
        if (unary->op() != math::UnaryMathOperator::NEG) {
            throw CompilerException("Could not compile: unknown unary math operator");
        }
        const Polynomial operand = toPolynomial(unary->expression());
        return checkedSize(node, -operand);
    }
    if (const auto* binary = dynamic_cast<const hsys::HSBinaryMathOperation*>(&node)) {
        const Polynomial left = toPolynomial(binary->expression1());
        switch (binary->op()) {
        case math::BinaryMathOperator::ADD:
            return checkedSize(node, left + toPolynomial(binary->expression2()));
        case math::BinaryMathOperator::SUB:
            return checkedSize(node, left - toPolynomial(binary->expression2()));
        case math::BinaryMathOperator::MUL:
            return multiply(node, left, toPolynomial(binary->expression2()));
        case math::BinaryMathOperator::DIV:
            return divide(node, left, toPolynomial(binary->expression2()));
        case math::BinaryMathOperator::POW:
            return power(node, left, binary->expression2());
        }
        throw CompilerException("Could not compile: unknown binary math operator");
    }
    unknownNode(node);
}

Polynomial Compiler::variablePolynomial(const hsys::HSVariablePtr& v)
{
    const math::Decimal one = math::getOne<math::Decimal>();
    if (source_ == Source::AS_READ) {
        if (!v->isConstant() && v->convergent() && v->expression()) {
            const Polynomial equilibrium = toPolynomial(v->expression());
            shifted_ = shifted_ || !equilibrium.isZero();
            return checkedSize(*v, Polynomial(variable(v), 1, one) + equilibrium);
        }
        const hsys::HSIntervalPtr bounds =
            v->isConstant() ? std::dynamic_pointer_cast<hsys::HSInterval>(v->expression()) : v->bounds();
        // Such a quantity is its number in a flow that the simplifier splits
        // at its bounds, and a symbol where nothing splits it (a guard, or a
        // flow of its own), and a division may tell them apart: with p in
        // [1, 1], (p - 1) / x is 0 in a flow and has a remainder elsewhere.
        // Which one a division meets is not known as it is read.
        if (bounds && pinned(*bounds)) {
            refuse("Could not compile: bounded to a single number, as read: ", *v);
        }
        if (v->isParameter() || (v->isConstant() && bounds)) {
            return Polynomial(math::Symbol(v->name(), false, math::SymbolType::NONE), 1, one);
        }
    }
    if (v->isConstant()) {
        return toPolynomial(v->expression());
    }
    return Polynomial(variable(v), 1, one);
}

Polynomial Compiler::power(const hsys::HSExpression& node, const Polynomial& base,
                           const hsys::HSExpressionPtr& exponent)
{
    // A 64-bit count: the exponent 2^32 must not wrap around to x^0.
    std::int64_t n = 0;
    if (source_ == Source::AS_READ) {
        const Exponent read = exponentAsRead(exponent);
        if (read.kind != Exponent::WHOLE) {
            // Not printed, as the rule's refusals in toInteger are not:
            // only the reader asks, and takes it as "cannot tell".
            throw CompilerException("Could not compile: no whole exponent, as read");
        }
        n = read.value;
    } else {
        n = toInteger(exponent).toInt64();
    }
    if (n < 0) {
        refuse("Could not compile: negative exponent in: ", node);
    }
    if (base.isConstant()) {
        math::Decimal value = base.coefficient();
        // The powers of 0, 1 and -1 stay small whatever the exponent.
        const bool tiny = value == math::Decimal(0) || value == math::Decimal(1) || value == math::Decimal(-1);
        if (!tiny) {
            const std::uint64_t bits = coefficientBits(base);
            checkBits(node, static_cast<std::uint64_t>(n) > MAX_COEFFICIENT_BITS / bits
                                ? MAX_COEFFICIENT_BITS + 1
                                : bits * static_cast<std::uint64_t>(n));
        }
        value.raiseToPower(n);
        return checkedSize(node, Polynomial(value));
    }
    if (n > MAX_POWER_DEGREE / static_cast<std::int64_t>(base.degree())) {
        refuse("Could not compile: degree above " + std::to_string(MAX_POWER_DEGREE) + " in: ", node);
    }
    Polynomial result(math::getOne<math::Decimal>());
    for (std::int64_t i = 0; i < n; ++i) {
        result = multiply(node, result, base);
    }
    return result;
}

Polynomial Compiler::multiply(const hsys::HSExpression& node, const Polynomial& a, const Polynomial& b)
{
    if (a.size() > MAX_TERMS / b.size()) {
        refuse("Could not compile: more than " + std::to_string(MAX_TERMS) + " terms in: ", node);
    }
    checkBits(node, productBits(a, b));
    spendTerms(node, a.size() * b.size());
    return checkedSize(node, a * b);
}

namespace {

const char* const BY_ZERO = "Division by zero";
const char* const BY_SUM =
    "Division by a sum: the divisor must multiply out to a single term, a number times powers of variables";
const char* const BY_SHIFTED_SUM = "Division by a sum: a convergent variable stands for its offset from the "
                                   "equilibrium plus the equilibrium, and the divisor must multiply out to a "
                                   "single term, a number times powers of variables";
const char* const WITH_REMAINDER = "Division with a remainder: the divisor must divide every term of the dividend";

} // namespace

// The algebra's own division draws the same line: it refuses any divisor but
// one term, a zero one, and a term that does not divide (keeping a zero
// dividend as it is).
const char* Compiler::divisionRefusal(const Polynomial& dividend, const Polynomial& divisor)
{
    if (divisor.isZero()) {
        return BY_ZERO;
    }
    if (divisor.size() != 1) {
        return BY_SUM;
    }
    const math::Monomial& term = divisor.monomials().front();
    for (const math::Monomial& m : dividend) {
        if (!m.isZero() && !m.isDivisibleBy(term)) {
            return WITH_REMAINDER;
        }
    }
    return nullptr;
}

const char* Compiler::divisionRefusal(const hsys::HSExpressionPtr& division)
{
    const auto* node = dynamic_cast<const hsys::HSBinaryMathOperation*>(division.get());
    if (node == nullptr || node->op() != math::BinaryMathOperator::DIV) {
        throw utils::InternalError("asked about a division that is none");
    }
    shifted_ = false;
    try {
        const Polynomial by = toPolynomial(node->expression2());
        // 0 and a sum are refused whatever the dividend, even one that does
        // not translate: asked with the dividend 0, a multiple of every term,
        // only the divisor can be at fault.
        if (const char* refusal = divisionRefusal(Polynomial(), by)) {
            // The sum may be a shift the modeller does not see: x / x with x
            // converging to 1 divides by (x - 1) + 1.
            return refusal == BY_SUM && shifted_ ? BY_SHIFTED_SUM : refusal;
        }
        const Polynomial dividend = toPolynomial(node->expression1());
        if (const char* refusal = divisionRefusal(dividend, by)) {
            return refusal;
        }
        ++nodesRead_;
        Polynomial quotient = divide(*node, dividend, by);
        const std::uint64_t bits = coefficientBits(quotient);
        keep(*node, {true, shifted_, std::move(quotient), bits});
    } catch (const utils::Exception& e) {
        if (!refusedByTranslation(e)) {
            throw;
        }
        // Whatever the reason, a division around this one cannot be told
        // either, and is spared trying this one again.
        keep(*node, {false, false, Polynomial(), 0});
    }
    return nullptr;
}

namespace {

const char* const REAL_EXPONENT =
    "Real number in an exponent: an exponent must be a whole number of 0 or more, written with integers";
const char* const EXPONENT_WITH_REMAINDER = "Division with a remainder in an exponent: an exponent must be a whole "
                                            "number of 0 or more, and every division in it must come out whole";

// a op b, or nothing where the result leaves 64 bits.
bool exactOperation(math::BinaryMathOperator op, std::int64_t a, std::int64_t b, std::int64_t& result)
{
    switch (op) {
    case math::BinaryMathOperator::ADD:
        return !__builtin_add_overflow(a, b, &result);
    case math::BinaryMathOperator::SUB:
        return !__builtin_sub_overflow(a, b, &result);
    case math::BinaryMathOperator::MUL:
        return !__builtin_mul_overflow(a, b, &result);
    default:
        return false;
    }
}

} // namespace

const char* Compiler::exponentRefusal(const hsys::HSExpressionPtr& exponent)
{
    switch (exponentAsRead(exponent).kind) {
    case Exponent::REAL:
        return REAL_EXPONENT;
    case Exponent::REMAINDER:
        return EXPONENT_WITH_REMAINDER;
    default:
        return nullptr;
    }
}

Compiler::Exponent Compiler::exponentAsRead(const hsys::HSExpressionPtr& exponent)
{
    if (!exponent) {
        return {Exponent::OTHER, 0};
    }
    // Only a power or a constant may stand in many exponents that are read
    // one after the other (x^(2^(2^2)) asks about 2^2 twice); anything else
    // costs no more to evaluate again than to look up.
    const auto* binary = dynamic_cast<const hsys::HSBinaryMathOperation*>(exponent.get());
    if (!std::dynamic_pointer_cast<hsys::HSVariable>(exponent) &&
        (binary == nullptr || binary->op() != math::BinaryMathOperator::POW)) {
        return evaluateExponent(*exponent);
    }
    const auto known = exponents_.find(exponent->serial());
    if (known != exponents_.end()) {
        return known->second;
    }
    const Exponent value = evaluateExponent(*exponent);
    if (exponents_.size() >= MAX_KEPT_EXPONENTS) {
        exponents_.clear();
    }
    exponents_.emplace(exponent->serial(), value);
    return value;
}

// toInteger's rule over the expression as read: a node that is not a
// constant, or is a real one, is refused whole; otherwise the operands are
// taken left first, and the first refusal among them is the one that counts.
// A real node is OTHER only for an interval constant in it, a quantity which
// the later stages refuse in words of their own; integer nodes hold none, as
// their type would be real.
Compiler::Exponent Compiler::evaluateExponent(const hsys::HSExpression& node)
{
    const Exponent other{Exponent::OTHER, 0};
    if (!node.isConstant()) {
        return other;
    }
    if (const auto* constant = dynamic_cast<const hsys::HSVariable*>(&node)) {
        if (std::dynamic_pointer_cast<hsys::HSInterval>(constant->expression())) {
            return other;
        }
        return exponentAsRead(constant->expression());
    }
    const auto* unary = dynamic_cast<const hsys::HSUnaryMathOperation*>(&node);
    const auto* binary = dynamic_cast<const hsys::HSBinaryMathOperation*>(&node);
    if (node.isReal()) {
        for (const hsys::HSExpressionPtr& operand :
             {unary ? unary->expression() : nullptr, binary ? binary->expression1() : nullptr,
              binary ? binary->expression2() : nullptr}) {
            if (operand && operand->isReal() && exponentAsRead(operand).kind == Exponent::OTHER) {
                return other;
            }
        }
        return {Exponent::REAL, 0};
    }
    if (const auto* literal = dynamic_cast<const IntValue*>(&node)) {
        try {
            return {Exponent::WHOLE, literal->value().toInt64()};
        } catch (const math::MathException&) {
            return other;
        }
    }
    if (unary != nullptr && unary->op() == math::UnaryMathOperator::NEG) {
        const Exponent operand = exponentAsRead(unary->expression());
        if (operand.kind != Exponent::WHOLE) {
            return operand;
        }
        return operand.value == std::numeric_limits<std::int64_t>::min() ? other
                                                                         : Exponent{Exponent::WHOLE, -operand.value};
    }
    if (binary == nullptr) {
        return other;
    }
    const Exponent a = exponentAsRead(binary->expression1());
    if (a.kind != Exponent::WHOLE) {
        return a;
    }
    const Exponent b = exponentAsRead(binary->expression2());
    if (b.kind != Exponent::WHOLE) {
        return b;
    }
    if (binary->op() == math::BinaryMathOperator::DIV) {
        if (b.value == 0 || (b.value == -1 && a.value == std::numeric_limits<std::int64_t>::min())) {
            return other;
        }
        return a.value % b.value != 0 ? Exponent{Exponent::REMAINDER, 0} : Exponent{Exponent::WHOLE, a.value / b.value};
    }
    // The integer rule takes no power of powers (Integer::raiseToPower).
    std::int64_t result = 0;
    return exactOperation(binary->op(), a.value, b.value, result) ? Exponent{Exponent::WHOLE, result} : other;
}

Polynomial Compiler::divide(const hsys::HSExpression& node, const Polynomial& a, const Polynomial& b)
{
    if (const char* refusal = divisionRefusal(a, b)) {
        throw CompilerException(printed(node) + ": " + refusal);
    }
    // A single term divides, which multiplies every term by its inverse, as
    // large in bits as itself.
    checkBits(node, productBits(a, b));
    spendTerms(node, a.size());
    return checkedSize(node, a / b);
}

const Polynomial& Compiler::checkedSize(const hsys::HSExpression& node, const Polynomial& p)
{
    if (p.size() > MAX_TERMS) {
        refuse("Could not compile: more than " + std::to_string(MAX_TERMS) + " terms in: ", node);
    }
    const std::uint64_t bits = coefficientBits(p);
    checkBits(node, bits);
    spend(node, p.size(), bits);
    return p;
}

void Compiler::spendTerms(const hsys::HSExpression& node, std::uint64_t terms)
{
    spend(node, terms, 0);
}

// Nothing is counted for a refused step, so that what the steps before it
// spent is all a later translation finds spent.
void Compiler::spend(const hsys::HSExpression& node, std::uint64_t terms, std::uint64_t bits)
{
    if (terms > termLimit() - spentTerms_) {
        refuse("Could not compile: more than " + std::to_string(termLimit()) +
                   " term operations in all; the last in: ",
               node);
    }
    if (bits > bitLimit() - spentBits_) {
        refuse("Could not compile: more than " + std::to_string(bitLimit()) +
                   " bits of coefficients in all; the last in: ",
               node);
    }
    spentTerms_ += terms;
    spentBits_ += bits;
}

std::uint64_t Compiler::termLimit() const
{
    return MAX_TERM_OPERATIONS + (source_ == Source::AS_READ ? TERM_OPERATIONS_PER_NODE_READ * nodesRead_ : 0);
}

std::uint64_t Compiler::bitLimit() const
{
    return MAX_SPENT_BITS + (source_ == Source::AS_READ ? BITS_PER_NODE_READ * nodesRead_ : 0);
}

void Compiler::checkBits(const hsys::HSExpression& node, std::uint64_t bits) const
{
    if (bits > MAX_COEFFICIENT_BITS) {
        refuse("Could not compile: coefficients of more than " + std::to_string(MAX_COEFFICIENT_BITS) + " bits in: ",
               node);
    }
}

namespace {

// The two evaluations of constant arithmetic: exact integers (exponents) and
// exact reals, each with its own literal, division, power and texts.
struct IntegerRules {
    using Number = math::Integer;
    using Literal = IntValue;
    static constexpr const char* nullText = "Could not compile: null pointer as expression";
    static bool accepts(const hsys::HSExpression& node) { return node.isInteger(); }
    static constexpr const char* refusal = "can not convert non-const non-integer expression to integer: ";
    static constexpr const char* unknownUnary = "Could not compile: unknown unary math operator";
    static constexpr const char* unknownBinary = "Could not compile: unknown binary math operator";
    static Number divide(const Number& a, const Number& b, const hsys::HSExpression& node)
    {
        return exactQuotient(a, b, node);
    }
};

struct RealRules {
    using Number = math::Decimal;
    using Literal = RealValue;
    static constexpr const char* nullText = "null pointer expression in model";
    static bool accepts(const hsys::HSExpression& node) { return node.isReal(); }
    static constexpr const char* refusal = "can not convert non-const non-real expression to real: ";
    static constexpr const char* unknownUnary = "unhandled unary math operator";
    static constexpr const char* unknownBinary = "unhandled binary math operator";
    static Number divide(const Number& a, const Number& b, const hsys::HSExpression&) { return a / b; }
};

template<class Rules>
typename Rules::Number evaluate(const hsys::HSExpressionPtr& expression)
{
    using Number = typename Rules::Number;
    if (!expression) {
        throw CompilerException(Rules::nullText);
    }
    const hsys::HSExpression& node = *expression;
    if (!node.isConstant() || !Rules::accepts(node)) {
        refuse(Rules::refusal, node);
    }
    if (const auto* literal = dynamic_cast<const typename Rules::Literal*>(&node)) {
        return literal->value();
    }
    if (const auto* unary = dynamic_cast<const hsys::HSUnaryMathOperation*>(&node)) {
        if (unary->op() != math::UnaryMathOperator::NEG) {
            throw CompilerException(Rules::unknownUnary);
        }
        return -evaluate<Rules>(unary->expression());
    }
    if (const auto* binary = dynamic_cast<const hsys::HSBinaryMathOperation*>(&node)) {
        const Number left = evaluate<Rules>(binary->expression1());
        const Number right = evaluate<Rules>(binary->expression2());
        switch (binary->op()) {
        case math::BinaryMathOperator::ADD:
            return left + right;
        case math::BinaryMathOperator::SUB:
            return left - right;
        case math::BinaryMathOperator::MUL:
            return left * right;
        case math::BinaryMathOperator::DIV:
            return Rules::divide(left, right, node);
        case math::BinaryMathOperator::POW: {
            Number result(left);
            return result.raiseToPower(right);
        }
        }
        throw CompilerException(Rules::unknownBinary);
    }
    unknownNode(node);
}

} // namespace

math::Integer Compiler::toInteger(const hsys::HSExpressionPtr& expression) const
{
    return evaluate<IntegerRules>(expression);
}

math::Decimal Compiler::toReal(const hsys::HSExpressionPtr& expression) const
{
    return evaluate<RealRules>(expression);
}

Compiler::DNF Compiler::toDNF(const hsys::HSExpressionPtr& expression)
{
    const hsys::HSExpression& node = notNull(expression);
    if (const auto* comparison = dynamic_cast<const hsys::HSComparison*>(&node)) {
        const Polynomial left = toPolynomial(comparison->expression1());
        const Polynomial difference = checkedSize(node, left - toPolynomial(comparison->expression2()));
        return DNF(math::DNFLiteral(difference, comparison->comparator()));
    }
    if (const auto* unary = dynamic_cast<const hsys::HSUnaryLogicOperation*>(&node)) {
        if (unary->op() != math::UnaryLogicOperator::NOT) {
            throw CompilerException("Could not compile: unknown unary logic operator");
        }
        DNF operand = toDNF(unary->expression());
        operand.negate();
        return operand;
    }
    if (const auto* binary = dynamic_cast<const hsys::HSBinaryLogicOperation*>(&node)) {
        const int code = static_cast<int>(binary->op());
        if (code < 0 || code > static_cast<int>(math::BinaryLogicOperator::IMPLIES)) {
            throw CompilerException("Could not compile: unknown binary logic operator");
        }
        DNF a = toDNF(binary->expression1());
        const DNF b = toDNF(binary->expression2());
        switch (binary->op()) {
        case math::BinaryLogicOperator::AND:
            return a.conjunct(b);
        case math::BinaryLogicOperator::NAND:
            return a.nand(b);
        case math::BinaryLogicOperator::OR:
            return a.disjunct(b);
        case math::BinaryLogicOperator::NOR:
            return a.nor(b);
        case math::BinaryLogicOperator::XOR:
            return a.exclusiveOr(b);
        case math::BinaryLogicOperator::XNOR:
        case math::BinaryLogicOperator::AQUIV:
            return a.aquiv(b);
        case math::BinaryLogicOperator::IMPLIES:
            return a.implies(b);
        }
    }
    unknownNode(node);
}

std::vector<model::CGRegion> Compiler::toCGRegions(const hsys::HSGuardPtr& guard)
{
    if (!guard) {
        throw CompilerException("Cannot compile: null pointer as guard");
    }
    const DNF dnf = toDNF(guard->expression());
    std::vector<model::CGRegion> regions;
    regions.reserve(dnf.size());
    for (const auto& conjunct : dnf) {
        model::CGRegion region;
        for (const auto& literal : conjunct) {
            region.addConstraint(literal.symbol(), literal.comparator());
        }
        regions.push_back(region);
    }
    return regions;
}

model::CGDynamic Compiler::toCGDynamic(const hsys::HSDynamicPtr& dynamic)
{
    if (!dynamic) {
        throw CompilerException("Could not compile: null pointer as dynamic");
    }
    model::CGDynamic result;
    for (const auto& [x, flow] : dynamic->flowPerVariable()) {
        const Polynomial p = toPolynomial(flow);
        result.addDynamic(variable(x), p);
    }
    return result;
}

model::CGUpdate Compiler::toCGUpdate(const hsys::HSUpdatePtr& update)
{
    if (!update) {
        throw CompilerException("Could not compile: null pointer as update");
    }
    model::CGUpdate result;
    for (const auto& [x, reset] : update->updates()) {
        const Polynomial p = toPolynomial(reset);
        result.addUpdate(variable(x), p);
    }
    return result;
}

} // namespace compiler
