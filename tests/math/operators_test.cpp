/*
 * Checks the operator enums through their printed words, and the helpers that compare comparators,
 * combine three-valued truths and test bit masks. Many values are made by casting integers, so the
 * tests fix the numbering of the enumerators along with their words. Values outside an enum's
 * range must raise InternalError with one fixed message.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "math/operators.h"
#include "utils/exception.h"

namespace {

using math::BinaryLogicOperator;
using math::BinaryMathOperator;
using math::Comparator;
using math::TernaryBool;
using math::UnaryLogicOperator;
using math::UnaryMathOperator;

template <typename E>
std::string print(E value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The printed text is dropped, as only the error counts. FAIL returns from this helper alone, so
// the caller goes on with its next value.
template <typename E>
void expectUnhandled(int raw) {
    try {
        print(static_cast<E>(raw));
        FAIL() << "no error for value " << raw;
    } catch (const utils::InternalError& e) {
        EXPECT_STREQ("Unhandled case in switch", e.what());
    }
}

TEST(OperatorsPrint, WordsOfEveryValue) {
    // The index is the enumerator's number, so reordering the enum breaks the loop. The last word
    // is "!=0", unlike the others.
    const char* comparators[] = {"==", "<", "<=", ">", ">=", "!=0"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(comparators[i], print(static_cast<Comparator>(i)));
    }
    EXPECT_EQ("-", print(UnaryMathOperator::NEG));
    const char* binaryMath[] = {"+", "-", "*", "/", "^"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(binaryMath[i], print(static_cast<BinaryMathOperator>(i)));
    }
    EXPECT_EQ("NOT", print(UnaryLogicOperator::NOT));
    const char* binaryLogic[] = {"AND", "NAND", "OR", "NOR", "XOR", "XNOR", "AQUIV", "IMPLIES"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(binaryLogic[i], print(static_cast<BinaryLogicOperator>(i)));
    }
    EXPECT_EQ("TRUE", print(TernaryBool::TRUE));
    EXPECT_EQ("UNKNOWN", print(TernaryBool::UNKNOWN));
    EXPECT_EQ("FALSE", print(TernaryBool::FALSE));
}

TEST(OperatorsPrint, ValueOutsideTableRaisesUnhandledCaseInSwitch) {
    // 6 is one past the last comparator, and -1 tests the lower end.
    expectUnhandled<Comparator>(6);
    expectUnhandled<Comparator>(-1);
    expectUnhandled<UnaryMathOperator>(1);
    expectUnhandled<BinaryMathOperator>(5);
    expectUnhandled<UnaryLogicOperator>(1);
    expectUnhandled<BinaryLogicOperator>(8);
    expectUnhandled<TernaryBool>(3);
}

TEST(OperatorsDominates, ImplicationTable) {
    // Row a lists every b with "p a 0 implies p b 0".
    const bool table[6][6] = {
        //  ==     <      <=     >      >=     !=0
        {true, false, true, false, true, false},   // ==
        {false, true, true, false, false, true},   // <
        {false, false, true, false, false, false}, // <=
        {false, false, false, true, true, true},   // >
        {false, false, false, false, true, false}, // >=
        {false, false, false, false, false, true}, // !=0
    };
    // Row and column numbers are comparator values. For example p < 0 implies p <= 0 and p != 0,
    // so row 1 is true in columns 1, 2 and 5.
    for (int a = 0; a < 6; ++a) {
        for (int b = 0; b < 6; ++b) {
            EXPECT_EQ(table[a][b], math::dominates(static_cast<Comparator>(a), static_cast<Comparator>(b)))
                << "a=" << a << " b=" << b;
        }
    }
}

TEST(OperatorsDominates, UnknownFirstComparatorRaisesUnlessEqual) {
    const Comparator bad = static_cast<Comparator>(9);
    // Equal arguments give true before the value is examined, so the invalid 9 raises only against
    // another comparator.
    EXPECT_TRUE(math::dominates(bad, bad));
    try {
        math::dominates(bad, Comparator::EQ);
        FAIL() << "no error";
    } catch (const utils::InternalError& e) {
        EXPECT_STREQ("Unhandled case in switch", e.what());
    }
}

TEST(OperatorsTernary, ConjunctAndDisjunctTables) {
    const TernaryBool T = TernaryBool::TRUE, U = TernaryBool::UNKNOWN, F = TernaryBool::FALSE;
    const TernaryBool values[] = {T, U, F};
    // FALSE decides a conjunction even against UNKNOWN, and TRUE does the same for a disjunction.
    // Otherwise UNKNOWN wins over the neutral value.
    const TernaryBool conj[3][3] = {{T, U, F}, {U, U, F}, {F, F, F}};
    const TernaryBool disj[3][3] = {{T, T, T}, {T, U, U}, {T, U, F}};
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(conj[x][y], math::conjunct(values[x], values[y])) << x << "," << y;
            EXPECT_EQ(disj[x][y], math::disjunct(values[x], values[y])) << x << "," << y;
        }
    }
}

enum class Flags : int { NONE = 0, A = 1, B = 2, C = 4 };

TEST(OperatorsBitmask, AllMaskBitsMustBeSet) {
    // 3 is A and B together and has no enumerator of its own.
    const Flags ab = static_cast<Flags>(3);
    EXPECT_TRUE(math::is_bitmask_set(ab, Flags::A));
    EXPECT_TRUE(math::is_bitmask_set(ab, ab));
    EXPECT_FALSE(math::is_bitmask_set(ab, Flags::C));
    // One shared bit is not enough: A lacks bit 2 of the mask 3.
    EXPECT_FALSE(math::is_bitmask_set(Flags::A, ab));
    EXPECT_TRUE(math::is_bitmask_set(Flags::NONE, Flags::NONE));
}

} // namespace
