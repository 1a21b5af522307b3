/*
 * Tests the disjunctive normal form of logic formulas: literals compare a polynomial with zero,
 * conjuncts join literals by AND, and disjuncts join conjuncts by OR. The tests go from the bottom
 * up, first merging and negating single literals, then normalising conjuncts, then combining whole
 * disjuncts with the logical connectives. Results are compared as text, which works because the
 * normal form sorts its parts and drops redundant ones. Random formulas are also checked against
 * truth tables computed without the normal form, and the last test checks that a form past the
 * size limit is refused without changing its operand.
 */
#include <gtest/gtest.h>

#include <bitset>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "math/decimal.h"
#include "math/dnf.h"
#include "math/math_exception.h"
#include "math/polynomial.h"
#include "math/symbol.h"

namespace {

using math::Comparator;
using math::Polynomial;
using Literal = math::DNFLiteral;
using Conjunct = math::DNFConjunct;
using Disjunct = math::DNFDisjunct;

const Comparator EQ = Comparator::EQ;
const Comparator LT = Comparator::LT;
const Comparator LE = Comparator::LE;
const Comparator GT = Comparator::GT;
const Comparator GE = Comparator::GE;
const Comparator NE = Comparator::NE;

// Supplies the polynomials x and y and printers for each level of the form. The variables are
// ordered x before y, which fixes the order of the expected strings.
class DNFTest : public ::testing::Test {
protected:
    const math::Symbol xs{"x", false, math::SymbolType::STATE};
    const math::Symbol ys{"y", false, math::SymbolType::STATE};
    // Built from xs, so the symbols must stay declared above the polynomials: members are
    // initialised in declaration order. The arguments give the plain term x, which prints as +x.
    const Polynomial x{xs, 1, math::Decimal(1)};
    const Polynomial y{ys, 1, math::Decimal(1)};

    // The NE comparator already prints its zero, as !=0, so the suffix is left out for it. A
    // trailing " !" marks a contradiction, which the comparator alone would not reveal: "+x <= 0
    // !".
    static std::string text(const Literal& l)
    {
        std::ostringstream out;
        out << l.symbol() << " " << l.comparator() << (l.comparator() == NE ? "" : " 0")
            << (l.isContradiction() ? " !" : "");
        return out.str();
    }

    static std::string text(const Conjunct& c)
    {
        std::string result = "[";
        for (const Literal& l : c) {
            // The string starts with the bracket, so a length above 1 means a literal has already
            // been written and a comma is needed.
            result += (result.size() > 1 ? ", " : "") + text(l);
        }
        return result + "]";
    }

    // "false" for no conjuncts; "[]" is the empty conjunct, true.
    static std::string text(const Disjunct& d)
    {
        // A disjunct without conjuncts would otherwise print as an empty string, easily confused
        // with a missing result.
        if (d.size() == 0) {
            return "false";
        }
        std::string result;
        for (const Conjunct& c : d) {
            result += (result.empty() ? "" : " | ") + text(c);
        }
        return result;
    }

    // Wraps one comparison as a disjunct of one conjunct with one literal, the starting point of
    // most formulas below.
    Disjunct dis(const Polynomial& p, Comparator c) const { return Disjunct(Literal(p, c)); }
};

TEST_F(DNFTest, LiteralMergeTable)
{
    // Row: the merged-into literal, column: the other one. "keep" leaves the
    // comparator, "C" marks a contradiction and keeps the comparator.
    const char* table[6][6] = {
        //  ==     <      <=     >      >=     !=0
        {"keep", "C", "keep", "C", "keep", "C"},   // ==
        {"C", "keep", "keep", "C", "C", "keep"},   // <
        {"==", "<", "keep", "C", "==", "<"},       // <=
        {"C", "C", "C", "keep", "keep", "keep"},   // >
        {"==", "C", "==", ">", "keep", ">"},       // >=
        {"C", "<", "<", ">", ">", "keep"},         // !=0
    };
    // The indices are cast straight to Comparator, so rows and columns must follow the numeric
    // order of the enum. Example: row <= with column >= gives ==, since only x = 0 satisfies both,
    // while row > with column < gives C.
    for (int a = 0; a < 6; ++a) {
        for (int b = 0; b < 6; ++b) {
            // merge changes its target, so each cell starts with a fresh literal.
            Literal l(x, static_cast<Comparator>(a));
            l.merge(Literal(x, static_cast<Comparator>(b)), true);
            const std::string cell = table[a][b];
            std::ostringstream expected;
            // Both markers mean that the comparator of the row survives. Only the flag checked at
            // the end tells them apart.
            if (cell == "keep" || cell == "C") {
                expected << static_cast<Comparator>(a);
            } else {
                expected << cell;
            }
            std::ostringstream actual;
            actual << l.comparator();
            EXPECT_EQ(expected.str(), actual.str()) << "a=" << a << " b=" << b;
            EXPECT_EQ(cell == "C", l.isContradiction()) << "a=" << a << " b=" << b;
        }
    }
}

TEST_F(DNFTest, LiteralMergeContradictionAndErrors)
{
    Literal contradicted(x, GT);
    contradicted.merge(Literal(x, LT), true);
    ASSERT_TRUE(contradicted.isContradiction());

    Literal l(x, GE);
    // The other literal is already contradictory, so the flag is passed on and the comparator
    // stays >=. Without the flag, the table would have turned >= merged with > into >.
    l.merge(contradicted, true);
    EXPECT_TRUE(l.isContradiction());
    EXPECT_EQ(GE, l.comparator());

    // 7 matches none of the six comparators. Merging must leave such a literal alone, neither
    // changing it nor flagging it.
    Literal outside(x, static_cast<Comparator>(7));
    outside.merge(Literal(x, LT), false);
    EXPECT_EQ(7, static_cast<int>(outside.comparator()));
    EXPECT_FALSE(outside.isContradiction());

    Literal other(x, GT);
    try {
        // Literals can be merged only if they share a polynomial. The error has to come before any
        // change, so the comparator and flag are checked afterwards.
        other.merge(Literal(y, LT), true);
        FAIL() << "no error";
    } catch (const math::LogicException& e) {
        EXPECT_STREQ("not mergeable: differnet symbols", e.what());
    }
    EXPECT_EQ(GT, other.comparator());
    EXPECT_FALSE(other.isContradiction());
}

TEST_F(DNFTest, LiteralNegation)
{
    const Comparator from[] = {EQ, LT, LE, GT, GE, NE};
    const Comparator to[] = {NE, GE, GT, LE, LT, EQ};
    for (int i = 0; i < 6; ++i) {
        const Literal l(x, from[i]);
        // On a const literal negate returns a copy, so l keeps its comparator.
        const Literal n = l.negate();
        EXPECT_EQ(to[i], n.comparator());
        EXPECT_EQ(from[i], l.comparator());
        Literal twice(n);
        // On a non-const literal negate works in place and can be chained. n already holds the
        // negated comparator, so three more negations lead back to the original.
        EXPECT_EQ(from[i], twice.negate().negate().negate().comparator());
    }
    Literal contradicted(x, GT);
    // The merge flags the literal but keeps >. Negating then turns > into <= without clearing the
    // flag, so a contradictory literal is not made true by negation at this level.
    contradicted.merge(Literal(x, LE), false);
    ASSERT_TRUE(contradicted.isContradiction());
    contradicted.negate();
    EXPECT_TRUE(contradicted.isContradiction());
    EXPECT_EQ(LE, contradicted.comparator());
}

TEST_F(DNFTest, LiteralOrderAndEquality)
{
    EXPECT_TRUE(Literal(x, NE) < Literal(y, EQ));  // polynomial first
    EXPECT_FALSE(Literal(y, EQ) < Literal(x, NE));
    EXPECT_TRUE(Literal(x, LT) < Literal(x, GT));  // then comparator
    EXPECT_FALSE(Literal(x, GT) < Literal(x, GT));
    Literal contradicted(x, GT);
    contradicted.merge(Literal(x, LT), false);
    // Equality looks at the polynomial and comparator only and ignores the contradiction flag.
    // Code that compares literals must therefore deal with contradictions first.
    EXPECT_TRUE(contradicted == Literal(x, GT));
    EXPECT_TRUE(Literal(x, GT) != Literal(x, GE));
    EXPECT_TRUE(Literal(x, GT) != Literal(y, GT));
}

TEST_F(DNFTest, ConjunctNormalisationMergesPerPolynomial)
{
    struct Case {
        Comparator first;
        Comparator second;
        std::string expected;
    };
    // Literals are sorted before merging, so the result does not depend on which came first. For >
    // and <= the smaller comparator <= becomes the target and is kept with the flag, which is why
    // the expected text shows <= although > was given first.
    const std::vector<Case> cases = {
        {GT, GE, "[+x > 0]"},
        {GT, NE, "[+x > 0]"},
        {GT, LE, "[+x <= 0 !]"},
        {GE, LE, "[+x == 0]"},
        {LE, NE, "[+x < 0]"},
        {GT, GT, "[+x > 0]"},
    };
    for (const Case& c : cases) {
        const Conjunct conj = Conjunct(Literal(x, c.first)).conjunct(std::vector<Literal>{Literal(x, c.second)});
        EXPECT_EQ(c.expected, text(conj)) << c.first << " " << c.second;
    }
    // The literals of x and y arrive interleaved and must be grouped by polynomial: x >= 0 and x
    // <= 0 become x == 0, while y < 0 absorbs y != 0.
    const Conjunct mixed = Conjunct(Literal(y, LT)).conjunct(
        std::vector<Literal>{Literal(x, GE), Literal(y, NE), Literal(x, LE)});
    EXPECT_EQ("[+x == 0, +y < 0]", text(mixed));
    EXPECT_FALSE(mixed.isContradiction());
}

TEST_F(DNFTest, ConjunctDominanceAndOrder)
{
    const Conjunct a(Literal(x, GT));
    const Conjunct ab = a.conjunct(Conjunct(Literal(y, GT)));
    const Conjunct weaker = Conjunct(Literal(x, GE)).conjunct(Conjunct(Literal(y, GT)));
    // A conjunct dominates another if it holds wherever the other does, which makes the other
    // redundant in an OR. [x > 0] covers [x > 0, y > 0] but not the reverse, and a conjunct
    // dominates itself.
    EXPECT_TRUE(a.dominates(ab));
    EXPECT_FALSE(ab.dominates(a));
    EXPECT_TRUE(ab.dominates(ab));
    // x >= 0 also admits x = 0, which x > 0 does not cover, so there is no dominance here.
    EXPECT_FALSE(a.dominates(weaker));
    EXPECT_TRUE(Conjunct(Literal(y, GT)).dominates(weaker));
    EXPECT_FALSE(Conjunct(Literal(y, LT)).dominates(weaker));

    // Length is compared before content: the single literal on y sorts ahead of the pair, although
    // the pair begins with x.
    EXPECT_TRUE(Conjunct(Literal(y, GT)) < ab);  // fewer literals first
    EXPECT_FALSE(ab < a);
    EXPECT_TRUE(a < Conjunct(Literal(y, LT)));
    EXPECT_FALSE(a < a);
}

TEST_F(DNFTest, DisjunctNormalisationDropsRedundantConjuncts)
{
    Disjunct d = dis(x, GT);
    Disjunct both = dis(x, GT);
    both.conjunct(dis(y, GT));
    // x > 0 OR (x > 0 AND y > 0) is just x > 0, so the longer conjunct is absorbed.
    d.disjunct(both);
    EXPECT_EQ("[+x > 0]", text(d));

    Disjunct twice = dis(y, GT);
    twice.disjunct(dis(y, GT));
    EXPECT_EQ("[+y > 0]", text(twice));

    // Both levels are sorted on construction: the shorter conjunct moves to the front, and within
    // the longer one x comes before y.
    const Disjunct sorted({Conjunct(Literal(y, GT)).conjunct(Conjunct(Literal(x, LT))), Conjunct(Literal(y, LT))});
    EXPECT_EQ("[+y < 0] | [+x < 0, +y > 0]", text(sorted));
}

TEST_F(DNFTest, ConjunctionDistributesAndDropsDominatedProducts)
{
    // (x > 0 OR y < 0) AND (x >= 0 OR x + y > 0): four products, of which
    // [x > 0, x + y > 0] is implied by [x > 0].
    Disjunct d = dis(x, GT).disjunct(dis(y, LT));
    // The product of x > 0 and x >= 0 merges to x > 0, which then absorbs the product with x + y >
    // 0. The two products with y < 0 remain, because neither contains the condition x > 0.
    d.conjunct(dis(x, GE).disjunct(dis(x + y, GT)));
    EXPECT_EQ("[+x > 0] | [+x >= 0, +y < 0] | [+y < 0, +y+x > 0]", text(d));
}

TEST_F(DNFTest, NegationByDeMorgan)
{
    Disjunct both = dis(x, GT);
    both.conjunct(dis(y, GT));
    // Negating a non-const disjunct changes it in place. The AND becomes an OR of the negated
    // literals: x <= 0 or y <= 0.
    EXPECT_EQ("[+x <= 0] | [+y <= 0]", text(both.negate()));

    const Disjunct either = dis(x, GT).disjunct(dis(y, GT));
    EXPECT_EQ("[+x <= 0, +y <= 0]", text(either.negate()));
    EXPECT_EQ("[+x > 0] | [+y > 0]", text(either));  // the const form works on a copy

    Disjunct back = either;
    // Two negations multiply the form out twice, and normalisation must bring it back to the same
    // text.
    back.negate().negate();
    EXPECT_EQ(text(either), text(back));

    const Conjunct c = Conjunct(Literal(x, GE)).conjunct(Conjunct(Literal(y, NE)));
    // Negating a conjunct gives a disjunct with one conjunct per literal, as NOT (A AND B) is NOT
    // A OR NOT B.
    EXPECT_EQ("[+x < 0] | [+y == 0]", text(c.negate()));
}

TEST_F(DNFTest, BinaryConnectives)
{
    const Disjunct b = dis(y, GT);
    struct Case {
        std::string name;
        std::function<void(Disjunct&)> apply;
        std::string expected;
    };
    // Each entry changes its target in place, with b as the right operand. For example,
    // exclusiveOr gives the two mixed cases, x <= 0 with y > 0 and x > 0 with y <= 0.
    const std::vector<Case> cases = {
        {"implies", [&](Disjunct& a) { a.implies(b); }, "[+x <= 0] | [+y > 0]"},
        {"nand", [&](Disjunct& a) { a.nand(b); }, "[+x <= 0] | [+y <= 0]"},
        {"nor", [&](Disjunct& a) { a.nor(b); }, "[+x <= 0, +y <= 0]"},
        {"exclusiveOr", [&](Disjunct& a) { a.exclusiveOr(b); }, "[+x <= 0, +y > 0] | [+x > 0, +y <= 0]"},
        {"aquiv", [&](Disjunct& a) { a.aquiv(b); }, "[+x <= 0, +y <= 0] | [+x > 0, +y > 0]"},
        {"conjunct", [&](Disjunct& a) { a.conjunct(b); }, "[+x > 0, +y > 0]"},
        {"disjunct", [&](Disjunct& a) { a.disjunct(b); }, "[+x > 0] | [+y > 0]"},
    };
    for (const Case& c : cases) {
        // A fresh left operand per case, since the connective before it has overwritten the last
        // one.
        Disjunct a = dis(x, GT);
        c.apply(a);
        EXPECT_EQ(c.expected, text(a)) << c.name;
        EXPECT_EQ("[+y > 0]", text(b)) << c.name << " changed its argument";
    }
}

TEST_F(DNFTest, ConnectiveWithItself)
{
    Disjunct a = dis(x, GT);
    // The argument is the target itself. An implementation that changes the target first and reads
    // the argument later would combine the wrong values; the right answer for a XOR a is false.
    a.exclusiveOr(a);
    EXPECT_EQ("false", text(a));

    Disjunct e = dis(x, GT);
    e.aquiv(e);
    // This covers every x, yet it stays as two conjuncts: the normal form does not detect that
    // conjuncts together cover everything. A formula that is always true need not print as [].
    EXPECT_EQ("[+x <= 0] | [+x > 0]", text(e));

    Disjunct d = dis(x, GT);
    d.disjunct(dis(y, LT));
    // The products are [x > 0], [x > 0, y < 0] and [y < 0]. The mixed one is absorbed, so the form
    // is back where it started.
    d.conjunct(d);
    EXPECT_EQ("[+x > 0] | [+y < 0]", text(d));
}

TEST_F(DNFTest, ContradictoryConjunctDoesNotRemoveSatisfiableOnes)
{
    // (x > 0 OR y > 0) AND x < 0: the conjunct [x > 0, x < 0] is unsatisfiable
    // and must not absorb [x < 0, y > 0].
    Disjunct d = dis(x, GT);
    d.disjunct(dis(y, GT));
    // A contradictory merge keeps its comparator, so [x > 0, x < 0] turns into a flagged [x < 0].
    // Apart from the flag this looks exactly like a conjunct that dominates [x < 0, y > 0], so
    // contradictions have to be dropped before dominance is checked.
    d.conjunct(dis(x, LT));
    EXPECT_EQ("[+x < 0, +y > 0]", text(d));
    EXPECT_EQ("[+x >= 0] | [+y <= 0]", text(d.negate()));
}

TEST_F(DNFTest, ContradictionsInMixedForms)
{
    // Connectives change their target, so the building blocks are functions that return a new form
    // on each call.
    const auto contradiction = [&]() {
        Disjunct d = dis(x, GT);
        d.conjunct(dis(x, LT));
        return d;
    };
    const auto truth = [&]() { return contradiction().negate(); };
    // A lone conjunct keeps its contradiction as a flag, whereas a disjunct drops such conjuncts.
    // This object lets the cases below feed a flagged conjunct in directly.
    const Conjunct contradictoryConjunct = Conjunct(Literal(x, GT)).conjunct(Conjunct(Literal(x, LE)));
    struct Case {
        std::string name;
        std::function<Disjunct()> build;
        std::string expected;
    };
    // False is a form without conjuncts, and true is a form with one empty conjunct. True OR y > 0
    // stays [] because the empty conjunct dominates all others, and false IMPLIES y > 0 is []
    // because the negated left side is already true.
    const std::vector<Case> cases = {
        {"x>0 AND x<0", contradiction, "false"},
        {"NOT (x>0 AND x<0)", truth, "[]"},
        {"NOT NOT (x>0 AND x<0)", [&]() { return truth().negate(); }, "false"},
        {"x>=0 AND x<=0 AND x!=0",
         [&]() {
             // The contradiction appears only at the third step: the first two comparisons merge
             // to x == 0, which then conflicts with x != 0.
             Disjunct d = dis(x, GE);
             d.conjunct(dis(x, LE));
             d.conjunct(dis(x, NE));
             return d;
         },
         "false"},
        {"(x>0 AND x<0) OR y>0", [&]() { return contradiction().disjunct(dis(y, GT)); }, "[+y > 0]"},
        {"y>0 OR (x>0 AND x<0)", [&]() { return dis(y, GT).disjunct(contradiction()); }, "[+y > 0]"},
        {"(x>0 AND x<0) AND y>0", [&]() { return contradiction().conjunct(dis(y, GT)); }, "false"},
        {"y>0 AND (x>0 AND x<0)", [&]() { return dis(y, GT).conjunct(contradiction()); }, "false"},
        {"true OR y>0", [&]() { return truth().disjunct(dis(y, GT)); }, "[]"},
        {"true AND y>0", [&]() { return truth().conjunct(dis(y, GT)); }, "[+y > 0]"},
        {"(x>0 AND x<0) IMPLIES y>0", [&]() { return contradiction().implies(dis(y, GT)); }, "[]"},
        {"y>0 IMPLIES (x>0 AND x<0)", [&]() { return dis(y, GT).implies(contradiction()); }, "[+y <= 0]"},
        {"(x>0 AND x<0) XOR y>0", [&]() { return contradiction().exclusiveOr(dis(y, GT)); }, "[+y > 0]"},
        {"[x>0, x<=0] and [x<=0, y>0] as a list",
         [&]() {
             // The flagged conjunct has the form [x <= 0], which would absorb the second one if it
             // were not removed first. Building from a list must therefore follow the same order
             // as the connectives.
             return Disjunct({contradictoryConjunct,
                              Conjunct(Literal(x, LE)).conjunct(Conjunct(Literal(y, GT)))});
         },
         "[+x <= 0, +y > 0]"},
        {"NOT of a contradictory conjunct", [&]() { return contradictoryConjunct.negate(); }, "[]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, text(c.build())) << c.name;
    }
}

// Checks the normal forms against truth tables: random formulas over
// comparisons of x, y and x - y, evaluated on the grid {-1, 0, 1}^2 both
// directly and through the conjuncts and literals the compiler would read
// (contradiction flags ignored, as it ignores them). A merge, dominance or
// negation that widens or narrows a region shows up as a differing point.
class DNFTruthTableTest : public DNFTest {
protected:
    // Must equal the number of grid points filled in by SetUp, 3 * 3. Bit i of a truth value
    // belongs to points[i].
    static constexpr int POINTS = 9;
    using Truth = std::bitset<POINTS>;

    // Carries the same formula in three ways: the normal form under test, its truth on the grid
    // worked out independently, and readable text for failure messages.
    struct Formula {
        Disjunct form;
        Truth truth;
        std::string text;
    };

    std::vector<std::map<math::Symbol, math::Decimal>> points;
    std::vector<Polynomial> polynomials;

    void SetUp() override
    {
        for (int a = -1; a <= 1; ++a) {
            for (int b = -1; b <= 1; ++b) {
                // The point (a, b) lands at index 3 * (a + 1) + (b + 1), for example (0, 1) at 5.
                // Both evaluations go through this list, so their bits line up.
                points.push_back({{xs, math::Decimal(a)}, {ys, math::Decimal(b)}});
            }
        }
        // x - y links the two variables, so the formulas also contain literals on different
        // polynomials that depend on each other.
        polynomials = {x, y, x - y};
    }

    // Evaluates a comparison directly on the number, without any code of the normal form, so that
    // both sides of the check rest on this plain definition.
    static bool holds(const math::Decimal& value, Comparator c)
    {
        switch (c) {
        case EQ: return value == math::Decimal(0);
        case LT: return value < math::Decimal(0);
        case LE: return value <= math::Decimal(0);
        case GT: return value > math::Decimal(0);
        case GE: return value >= math::Decimal(0);
        case NE: return value != math::Decimal(0);
        }
        return false;
    }

    Truth truthOf(const Disjunct& d) const
    {
        Truth result;
        for (int i = 0; i < POINTS; ++i) {
            // OR starts from false and AND from true. This gives the extremes their right meaning:
            // no conjuncts is false at each point, and an empty conjunct is true at each point.
            bool any = false;
            for (const Conjunct& c : d) {
                bool all = true;
                for (const Literal& l : c) {
                    all = all && holds(l.symbol().evaluate(points[i]), l.comparator());
                }
                any = any || all;
            }
            result[i] = any;
        }
        return result;
    }

    Formula random(std::mt19937& rng, int depth) const
    {
        // At depth 0 only a comparison is possible, which ends the recursion. Above that, one draw
        // in ten gives a comparison, one a negation, and the other eight a binary operator.
        const int kind = depth == 0 ? 0 : static_cast<int>(rng() % 10);
        if (kind == 0) {
            const Polynomial& p = polynomials[rng() % polynomials.size()];
            const Comparator c = static_cast<Comparator>(rng() % 6);
            std::ostringstream text;
            text << "(" << p << " " << c << (c == NE ? "" : " 0") << ")";
            Formula atom{dis(p, c), Truth(), text.str()};
            for (int i = 0; i < POINTS; ++i) {
                // The truth of a comparison comes from the polynomial itself, not from the form
                // just built, so an error in building the form would show up too.
                atom.truth[i] = holds(p.evaluate(points[i]), c);
            }
            return atom;
        }
        Formula a = random(rng, depth - 1);
        if (kind == 1) {
            // The form is negated in place, while the complement of the bitset flips exactly the
            // nine bits of the grid.
            return {a.form.negate(), ~a.truth, "NOT " + a.text};
        }
        // Drawn in a separate statement after a, so the order of random draws is fixed and a seed
        // gives the same formulas on each run.
        const Formula b = random(rng, depth - 1);
        // The cast relies on the eight operators being numbered 0 to 7. Each case below pairs a
        // connective with the matching bit operation, and XNOR and AQUIV share one.
        const auto op = static_cast<math::BinaryLogicOperator>(rng() % 8);
        Truth truth;
        switch (op) {
        case math::BinaryLogicOperator::AND: a.form.conjunct(b.form); truth = a.truth & b.truth; break;
        case math::BinaryLogicOperator::NAND: a.form.nand(b.form); truth = ~(a.truth & b.truth); break;
        case math::BinaryLogicOperator::OR: a.form.disjunct(b.form); truth = a.truth | b.truth; break;
        case math::BinaryLogicOperator::NOR: a.form.nor(b.form); truth = ~(a.truth | b.truth); break;
        case math::BinaryLogicOperator::XOR: a.form.exclusiveOr(b.form); truth = a.truth ^ b.truth; break;
        case math::BinaryLogicOperator::XNOR:
        case math::BinaryLogicOperator::AQUIV: a.form.aquiv(b.form); truth = ~(a.truth ^ b.truth); break;
        case math::BinaryLogicOperator::IMPLIES: a.form.implies(b.form); truth = ~a.truth | b.truth; break;
        }
        std::ostringstream text;
        text << "(" << a.text << " " << op << " " << b.text << ")";
        // a.form now holds the combined result, since the connectives work in place.
        return {a.form, truth, text.str()};
    }
};

TEST_F(DNFTruthTableTest, NormalFormsKeepTheTruthOfRandomFormulas)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(20240613);
    for (int n = 0; n < 1500; ++n) {
        const Formula f = random(rng, 3);
        // The message shows the source formula next to the form it became, which is enough to
        // replay the case by hand.
        ASSERT_EQ(f.truth, truthOf(f.form)) << f.text << " became " << text(f.form);
        for (const Conjunct& c : f.form) {
            // Evaluation on the grid ignores the flags, so contradictory conjuncts that were kept
            // need this separate check.
            ASSERT_FALSE(c.isContradiction()) << f.text << " kept " << text(c);
        }
    }
}

TEST_F(DNFTest, FormsThatGrowTooLargeAreRefusedAndLeftUnchanged)
{
    // An exclusive or of eleven comparisons has 1024 conjuncts, and building
    // it passes through larger products.
    Disjunct chain = dis(x, LT);
    std::string before;
    try {
        for (int i = 1; i < 11; ++i) {
            // Saved before each step, so that after the exception it describes the form as it was
            // just before the step that failed.
            before = text(chain);
            // Each step uses a new variable, so nothing can merge or be absorbed and the form
            // doubles: after step i it has 2^i conjuncts.
            chain.exclusiveOr(dis(Polynomial(math::Symbol("z" + std::to_string(i), false, math::SymbolType::STATE), 1,
                                             math::Decimal(1)),
                                  LT));
        }
        FAIL() << "no error";
    } catch (const math::LogicException& e) {
        EXPECT_STREQ("disjunctive normal form too large: more than 1024 conjuncts", e.what());
    }
    // The limit must be checked without touching the target, or by working on a copy: a failed
    // connective leaves the old form complete.
    EXPECT_EQ(before, text(chain));

    Disjunct wide = dis(y, GT);
    for (int i = 1; i < 1024; ++i) {
        // As numbers, y > 0 implies y + 1 > 0, yet all of these stay: conjuncts on different
        // polynomials are not compared. That makes it possible to fill the form exactly to the
        // limit.
        wide.disjunct(dis(Polynomial(math::Decimal(i)) + y, GT));
    }
    ASSERT_EQ(1024u, wide.size());
    // 1024 conjuncts are still allowed and the next one is refused, which pins the limit to the
    // exact count.
    EXPECT_THROW(wide.disjunct(dis(x, EQ)), math::LogicException);
    EXPECT_EQ(1024u, wide.size());

    // NOT of eleven two-literal conjuncts multiplies out into 2^11.
    Disjunct pairs = dis(x, GT).conjunct(dis(y, GT));
    // Shifting both polynomials by i keeps the eleven conjuncts distinct. The form itself is
    // small, and only its negation, with 2^11 = 2048 products, goes past the limit.
    for (int i = 1; i < 11; ++i) {
        const Polynomial shift{math::Decimal(i)};
        pairs.disjunct(dis(x + shift, GT).conjunct(dis(y + shift, GT)));
    }
    const std::string pairsBefore = text(pairs);
    EXPECT_THROW(pairs.negate(), math::LogicException);
    EXPECT_EQ(pairsBefore, text(pairs));

    std::vector<Literal> many;
    for (int i = 0; i < 1024; ++i) {
        many.push_back(Literal(Polynomial(math::Decimal(i)) + x, GT));
    }
    Conjunct c(Literal(y, GT));
    try {
        // Conjuncts have their own limit: 1024 new literals plus the existing one make 1025. The
        // polynomials all differ, so merging cannot bring the count down, and the conjunct must
        // keep its single literal.
        c.conjunct(many);
        FAIL() << "no error";
    } catch (const math::LogicException& e) {
        EXPECT_STREQ("disjunctive normal form too large: more than 1024 literals in a conjunct", e.what());
    }
    EXPECT_EQ(1u, c.size());
}

} // namespace
