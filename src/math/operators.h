#ifndef KORVANTH_MATH_OPERATORS_H
#define KORVANTH_MATH_OPERATORS_H

#include <ostream>
#include <type_traits>

namespace math {

// How a polynomial p is compared with zero.
enum class Comparator : int {
    EQ = 0,  // p == 0
    LT = 1,  // p < 0
    LE = 2,  // p <= 0
    GT = 3,  // p > 0
    GE = 4,  // p >= 0
    NE = 5   // p != 0
};

enum class UnaryMathOperator : int {
    NEG = 0
};

enum class BinaryMathOperator : int {
    ADD = 0,
    SUB = 1,
    MUL = 2,
    DIV = 3,
    POW = 4
};

enum class UnaryLogicOperator : int {
    NOT = 0
};

enum class BinaryLogicOperator : int {
    AND = 0,
    NAND = 1,
    OR = 2,
    NOR = 3,
    XOR = 4,
    XNOR = 5,
    AQUIV = 6,
    IMPLIES = 7
};

enum class TernaryBool : int {
    TRUE = 0,
    UNKNOWN = 1,
    FALSE = 2
};

std::ostream& operator<<(std::ostream& stream, Comparator value);
std::ostream& operator<<(std::ostream& stream, UnaryMathOperator value);
std::ostream& operator<<(std::ostream& stream, BinaryMathOperator value);
std::ostream& operator<<(std::ostream& stream, UnaryLogicOperator value);
std::ostream& operator<<(std::ostream& stream, BinaryLogicOperator value);
std::ostream& operator<<(std::ostream& stream, TernaryBool value);

// Whether "p a 0" implies "p b 0" for every polynomial p.
bool dominates(Comparator a, Comparator b);

// Three-valued conjunction and disjunction.
TernaryBool conjunct(TernaryBool x, TernaryBool y);
TernaryBool disjunct(TernaryBool x, TernaryBool y);

// (value & mask) == mask for flag enumerations.
template <typename E>
bool is_bitmask_set(E value, E mask) {
    using U = typename std::underlying_type<E>::type;
    return (static_cast<U>(value) & static_cast<U>(mask)) == static_cast<U>(mask);
}

} // namespace math

#endif
