/*
 * Prints the operator and truth-value enumerations and evaluates small relations on them:
 * implication between comparisons with zero, and three-valued AND and OR. Each printer is a switch
 * that returns from the case of every enumerator, so control passes the switch only for a value
 * that is no enumerator and then ends in a shared throwing helper. Nothing here keeps state, so
 * call order does not matter.
 */
#include "math/operators.h"

#include "utils/exception.h"

namespace math {

namespace {

// Being noreturn, this lets the value-returning functions below end without a return statement. It
// is reached when an integer outside the enumerators was cast to the enum, which the fixed int
// underlying type permits.
[[noreturn]] void unhandledCase() {
    throw utils::InternalError("Unhandled case in switch");
}

} // namespace

std::ostream& operator<<(std::ostream& stream, Comparator value) {
    switch (value) {
    case Comparator::EQ: return stream << "==";
    case Comparator::LT: return stream << "<";
    case Comparator::LE: return stream << "<=";
    case Comparator::GT: return stream << ">";
    case Comparator::GE: return stream << ">=";
    case Comparator::NE: return stream << "!=0";
    }
    unhandledCase();
}

std::ostream& operator<<(std::ostream& stream, UnaryMathOperator value) {
    switch (value) {
    case UnaryMathOperator::NEG: return stream << "-";
    }
    unhandledCase();
}

std::ostream& operator<<(std::ostream& stream, BinaryMathOperator value) {
    switch (value) {
    case BinaryMathOperator::ADD: return stream << "+";
    case BinaryMathOperator::SUB: return stream << "-";
    case BinaryMathOperator::MUL: return stream << "*";
    case BinaryMathOperator::DIV: return stream << "/";
    case BinaryMathOperator::POW: return stream << "^";
    }
    unhandledCase();
}

std::ostream& operator<<(std::ostream& stream, UnaryLogicOperator value) {
    switch (value) {
    case UnaryLogicOperator::NOT: return stream << "NOT";
    }
    unhandledCase();
}

std::ostream& operator<<(std::ostream& stream, BinaryLogicOperator value) {
    switch (value) {
    case BinaryLogicOperator::AND: return stream << "AND";
    case BinaryLogicOperator::NAND: return stream << "NAND";
    case BinaryLogicOperator::OR: return stream << "OR";
    case BinaryLogicOperator::NOR: return stream << "NOR";
    case BinaryLogicOperator::XOR: return stream << "XOR";
    case BinaryLogicOperator::XNOR: return stream << "XNOR";
    case BinaryLogicOperator::AQUIV: return stream << "AQUIV";
    case BinaryLogicOperator::IMPLIES: return stream << "IMPLIES";
    }
    unhandledCase();
}

std::ostream& operator<<(std::ostream& stream, TernaryBool value) {
    switch (value) {
    case TernaryBool::TRUE: return stream << "TRUE";
    case TernaryBool::UNKNOWN: return stream << "UNKNOWN";
    case TernaryBool::FALSE: return stream << "FALSE";
    }
    unhandledCase();
}

bool dominates(Comparator a, Comparator b) {
    if (a == b) {
        return true;
    }
    // Equality is settled above, so only implications between different comparators remain. For
    // example, p < 0 gives p <= 0 and p != 0, so LT dominates LE and NE; p <= 0 leaves both zero
    // and negative values open, so LE dominates nothing else.
    switch (a) {
    case Comparator::EQ:
        return b == Comparator::LE || b == Comparator::GE;
    case Comparator::LT:
        return b == Comparator::LE || b == Comparator::NE;
    case Comparator::GT:
        return b == Comparator::GE || b == Comparator::NE;
    case Comparator::LE:
    case Comparator::GE:
    case Comparator::NE:
        return false;
    }
    unhandledCase();
}

TernaryBool conjunct(TernaryBool x, TernaryBool y) {
    // FALSE must be tested before UNKNOWN: FALSE with UNKNOWN is FALSE whatever the unknown
    // operand turns out to be.
    if (x == TernaryBool::FALSE || y == TernaryBool::FALSE) {
        return TernaryBool::FALSE;
    }
    if (x == TernaryBool::UNKNOWN || y == TernaryBool::UNKNOWN) {
        return TernaryBool::UNKNOWN;
    }
    return TernaryBool::TRUE;
}

TernaryBool disjunct(TernaryBool x, TernaryBool y) {
    if (x == TernaryBool::TRUE || y == TernaryBool::TRUE) {
        return TernaryBool::TRUE;
    }
    if (x == TernaryBool::FALSE && y == TernaryBool::FALSE) {
        return TernaryBool::FALSE;
    }
    // What remains has no TRUE and at least one UNKNOWN, for example FALSE with UNKNOWN.
    return TernaryBool::UNKNOWN;
}

} // namespace math
