/*
 * Checks the contents of a mode from the inside out: a system of equations, an update, a guard, a
 * set of systems and the mode that holds them. The expected strings fix the printed text exactly,
 * including where separators are absent. Equations are looked up by variable object, not by name.
 * Null entries can be stored in several places and surface later, as an exception from a query or
 * from printing, so the tests also check what was written until then.
 */
#include "hybrid_system/mode.h"
#include "hybrid_system/hs_exception.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "hs_test_helpers.h"
#include "utils/exception.h"

using namespace hs_test;
using math::BinaryLogicOperator;
using math::BinaryMathOperator;
using math::Comparator;

namespace {

// Printing stops with an exception at the null entry; the text already on the stream is returned,
// which shows how far the printing got.
template<class T>
std::string declaredBeforeNullPointer(const T& object)
{
    return writtenBefore<utils::NullPointerException>("NullPointer",
                                                      [&](std::ostream& os) { object.declaration(os); });
}

} // namespace

TEST(HSDynamicTest, EquationsInVariableOrderSeparatedBySemicolons)
{
    const auto x = stateVar("x");
    const auto y = stateVar("y");
    const auto a = stateVar("a");
    auto dynamic = HSDynamic::create();
    dynamic->setDynamic(y, y);
    dynamic->setDynamic(x, intLit(7));
    // An equation's place comes from its variable, not from the order of the calls: y was set
    // first but is printed second.
    dynamic->setDynamic(x, bin(a, BinaryMathOperator::MUL, x)); // replaces the first x equation
    EXPECT_EQ(2u, dynamic->flowPerVariable().size());
    EXPECT_EQ("x' := (a) * (x); y' := y", declared(*dynamic));
    EXPECT_EQ("x' := (a) * (x); y' := y", text(*dynamic));
    EXPECT_EQ("(a) * (x)", text(*dynamic->dynamic(x)));
    EXPECT_EQ(nullptr, dynamic->dynamic(a));
}

TEST(HSDynamicTest, LeftHandSidesDoNotCountAsUses)
{
    const auto x = stateVar("x");
    const auto y = stateVar("y");
    auto dynamic = HSDynamic::create();
    dynamic->setDynamic(x, intLit(1));
    EXPECT_TRUE(dynamic->hasDifferentialEquation(x));
    EXPECT_FALSE(dynamic->hasDifferentialEquation(stateVar("x"))); // another object of the same name
    // x' := 1 mentions x only on the left; once y' := x is added below, x is used.
    EXPECT_FALSE(dynamic->hasVariable(x));
    dynamic->setDynamic(y, x);
    EXPECT_TRUE(dynamic->hasVariable(x));
}

TEST(HSDynamicTest, NullRightHandSide)
{
    const auto x = stateVar("x");
    const auto y = stateVar("y");
    auto dynamic = HSDynamic::create();
    dynamic->setDynamic(x, intLit(1));
    dynamic->setDynamic(y, nullptr);
    try {
        // z is in no equation, so the search cannot end early at a match and has to reach the null
        // right-hand side of y.
        dynamic->hasVariable(stateVar("z"));
        FAIL();
    } catch (const ModelException& e) {
        EXPECT_STREQ("null pointer as flow in model", e.what());
    }
    EXPECT_EQ("x' := 1; y' := ", declaredBeforeNullPointer(*dynamic));
}

TEST(HSUpdateTest, EntriesBackToBackLastAssignmentWins)
{
    const auto x = stateVar("x");
    const auto y = stateVar("y");
    auto update = HSUpdate::create(x, stateVar("a"));
    update->update(y, intLit(1));
    update->update(y, stateVar("b"));
    EXPECT_EQ(2u, update->updates().size());
    EXPECT_EQ("x := ay := b", declared(*update));
    EXPECT_EQ("x := ay := b", text(*update));

    update->update(stateVar("z"), nullptr); // nothing to remove
    EXPECT_EQ(2u, update->updates().size());
    // A null expression removes the entry of x instead of storing null, so afterwards only y is
    // left and looking x up gives null.
    update->update(x, nullptr);
    EXPECT_EQ("y := b", text(*update));
    EXPECT_EQ(nullptr, update->update(x));
    EXPECT_EQ("", text(*HSUpdate::create()));
}

TEST(HSUpdateTest, NullEntry)
{
    // A map passed to the constructor keeps its entries as they are, so it can hold a null that
    // update() would have treated as a removal.
    HSUpdate::UpdateMap entries;
    entries[stateVar("x")] = nullptr;
    const HSUpdate update(entries);
    EXPECT_EQ("x := ", declaredBeforeNullPointer(update));
}

TEST(HSGuardTest, PrintsItsExpressionOnly)
{
    const auto guard = HSGuard::create(cmp(stateVar("x"), Comparator::GT, intLit(0)));
    EXPECT_EQ("(x) > (0)", text(*guard));
    EXPECT_EQ("", declaredBeforeNullPointer(HSGuard()));
}

TEST(HSGuardTest, JoinerFoldsToTheLeftAndSkipsEmptyGuards)
{
    HSGuard::Joiner joiner(BinaryLogicOperator::OR);
    EXPECT_EQ(nullptr, joiner.expression());
    joiner(nullptr);
    // Two different empty cases: a null guard pointer above, and here a guard object that has no
    // expression. Neither becomes an operand.
    joiner(std::make_shared<HSGuard>());
    joiner(HSGuard::create(stateVar("a")));
    EXPECT_EQ("a", text(*joiner.expression()));
    joiner(HSGuard::create(stateVar("b")));
    joiner(HSGuard::create(stateVar("c")));
    // a is taken alone, b gives (a) OR (b), and c is then joined to that whole result.
    EXPECT_EQ("((a) OR (b)) OR (c)", text(*joiner.expression()));
}

TEST(HSDynamicSetTest, SetOfSystems)
{
    const auto x = stateVar("x");
    auto first = HSDynamic::create();
    first->setDynamic(x, intLit(1));
    auto second = HSDynamic::create();
    second->setDynamic(x, intLit(2));

    auto set = HSDynamicSet::create(first);
    set->addDynamic(first);
    EXPECT_EQ(1u, set->dynamics().size());
    EXPECT_EQ("x' := 1", declared(*set));
    set->addDynamic(second);
    EXPECT_EQ("CONVEX { \n\t\tx' := 1, \n\t\tx' := 2\n\t}", declared(*set));

    EXPECT_TRUE(getDynamics(nullptr).empty());
    EXPECT_TRUE(HSDynamicSet::create()->dynamics().empty());

    set->addDynamic(nullptr);
    // No equation comes before the break, so the null is visited first although it was added last.
    EXPECT_EQ("CONVEX { \n\t\t", declaredBeforeNullPointer(*set));
}

TEST(HSModeTest, PrintedForms)
{
    const auto x = stateVar("x");
    const auto y = stateVar("y");
    const auto a = stateVar("a");
    auto flow = HSDynamic::create();
    flow->setDynamic(x, bin(a, BinaryMathOperator::MUL, x));
    const auto invariant = HSGuard::create(cmp(x, Comparator::GT, y));

    const auto m = HSMode::create("m", flow, invariant);
    EXPECT_EQ("\tIN m\n\tLET x' := (a) * (x)\n\tWHILE (x) > (y)\n", declared(*m));
    EXPECT_EQ("m", text(*m));
    EXPECT_TRUE(m->hasDynamics());
    EXPECT_FALSE(m->hasDifferentialInclusion());
    EXPECT_EQ(invariant, m->guard());

    auto other = HSDynamic::create();
    other->setDynamic(x, neg(x));
    auto set = HSDynamicSet::create(flow);
    set->addDynamic(other);
    const auto inclusion = HSMode::create("n", set, HSGuardPtr());
    EXPECT_TRUE(inclusion->hasDifferentialInclusion());
    // The mode writes its own frame, with a parenthesis and with the brace closed on the last
    // line, so this text differs from what HSDynamicSet prints for the same systems.
    EXPECT_EQ("\tIN n\n\tLET CONVEX( { \n\t\tx' := (a) * (x),\n\t\tx' := -(x) } )\n", declared(*inclusion));

    // A mode keeps its own copy of the set.
    set->addDynamic(HSDynamic::create());
    EXPECT_EQ(2u, inclusion->dynamics().size());

    // Written with CONVEX but holding one system: an ordinary mode.
    const auto single = HSMode::create("o", HSDynamicSet::create(flow), HSGuardPtr());
    EXPECT_FALSE(single->hasDifferentialInclusion());
    EXPECT_EQ("\tIN o\n\tLET x' := (a) * (x)\n", declared(*single));

    const auto bare = HSMode::create("b", HSDynamicSetPtr(), HSGuardPtr());
    EXPECT_FALSE(bare->hasDynamics());
    EXPECT_EQ(nullptr, bare->guard());
    EXPECT_EQ("\tIN b\n", declared(*bare));
    EXPECT_EQ("\tIN w\n\tWHILE 1\n", declared(*HSMode::create("w", HSDynamicSetPtr(), HSGuard::create(boolLit(true)))));
    EXPECT_FALSE(HSMode::create("s")->hasDynamics());
    // A null set means a mode without dynamics, as for bare, but a null single system is refused
    // at once.
    EXPECT_THROW(HSMode::create("n", HSDynamicPtr(), HSGuardPtr()), utils::NullPointerException);
}

TEST(HSModeTest, WalksOverItsSystems)
{
    const auto x = stateVar("x");
    const auto y = stateVar("y");
    auto first = HSDynamic::create();
    first->setDynamic(x, intLit(1));
    auto second = HSDynamic::create();
    second->setDynamic(y, x);
    auto set = HSDynamicSet::create(first);
    set->addDynamic(second);
    const auto m = HSMode::create("m", set, HSGuardPtr());
    EXPECT_TRUE(m->hasDifferentialEquation(y));
    EXPECT_FALSE(m->hasDifferentialEquation(stateVar("z")));
    EXPECT_TRUE(m->hasVariable(x));
    EXPECT_FALSE(m->hasVariable(y));

    auto broken = HSDynamicSet::create();
    broken->addDynamic(nullptr);
    broken->addDynamic(first);
    const auto b = HSMode::create("b", broken, HSGuardPtr());
    try {
        b->hasVariable(x);
        FAIL();
    } catch (const ModelException& e) {
        EXPECT_STREQ("null pointer as dynamic in mode", e.what());
    }
    // first does have an equation for x, but the null is visited before it, so the query throws
    // instead of answering true.
    EXPECT_THROW(b->hasDifferentialEquation(x), ModelException);
    EXPECT_EQ("\tIN b\n\tLET CONVEX( { \n\t\t", declaredBeforeNullPointer(*b));
}
