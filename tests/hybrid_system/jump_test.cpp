/*
 * Builds jump sources, jump targets and whole jumps and compares their printed form with exact
 * text. Both ends can name a mode, an interface port or a submodule port; type() is 1 and 2 for
 * the two kinds of port, and 0 for a source in a mode. A jump joins one source with a set of
 * targets, and its text is the source's followed by the targets'.
 */
#include "hybrid_system/jump.h"
#include "hybrid_system/hs_exception.h"

#include <gtest/gtest.h>

#include <string>

#include "hs_test_helpers.h"

using namespace hs_test;
using math::Comparator;

namespace {

HSModePtr mode(const std::string& name)
{
    return HSMode::create(name);
}

} // namespace

TEST(HSJumpTargetTest, ProbabilityAndUpdateLines)
{
    const auto m = mode("m");
    const auto x = stateVar("x");
    EXPECT_EQ("\tGOTO m", declared(*HSJumpTarget::create(m, nullptr, math::Decimal(1))));
    // A probability of 1, as above, leaves out the WITH PROB line; the smaller ones are printed as
    // fractions, so 0.5 becomes 1/2 and 0.25 becomes 1/4.
    EXPECT_EQ("\tWITH PROB 1/2 \n\tGOTO m", declared(*HSJumpTarget::create(m, nullptr, math::Decimal(0.5))));
    EXPECT_EQ("\tWITH PROB 1/4 \n\tSET x := 1 \n\tGOTO m",
              declared(*HSJumpTarget::create(m, HSUpdate::create(x, intLit(1)), math::Decimal(0.25))));

    // Ports always have probability exactly 1.
    const auto interface = HSInterface::create("i", nullptr, nullptr, nullptr);
    const auto exit = HSInterfacePort::create("q");
    const auto toExit = HSJumpTarget::create(interface, exit);
    EXPECT_EQ(1, toExit->type());
    EXPECT_TRUE(toExit->probability() == math::Decimal(1));
    EXPECT_EQ(nullptr, toExit->update());
    EXPECT_EQ("\tGOTO ::q", declared(*toExit));

    const auto s = HSSubmodule::create("s", nullptr, nullptr);
    const auto entry = HSSubmodulePort::create("p", nullptr, nullptr);
    const auto toEntry = HSJumpTarget::create(s, entry, HSUpdate::create(x, intLit(2)));
    EXPECT_EQ(2, toEntry->type());
    EXPECT_EQ(entry, toEntry->submoduleEntry());
    EXPECT_EQ("\tSET x := 2 \n\tGOTO s::p", declared(*toEntry));
}

TEST(HSJumpSourceTest, KindsAndGuardLine)
{
    const auto m = mode("m");
    const auto guard = HSGuard::create(cmp(stateVar("x"), Comparator::GT, intLit(0)));
    const auto fromMode = HSJumpSource::create(m, guard);
    EXPECT_EQ(0, fromMode->type());
    EXPECT_EQ("\tFROM m\n\tIF (x) > (0)", declared(*fromMode));

    const auto interface = HSInterface::create("i", nullptr, nullptr, nullptr);
    const auto fromEntry = HSJumpSource::create(interface, HSInterfacePort::create("p"), HSGuardPtr());
    EXPECT_EQ(1, fromEntry->type());
    // Without a guard the text ends in a line break; with one, as for fromMode, it ends right
    // after the guard.
    EXPECT_EQ("\tFROM ::p\n", declared(*fromEntry));

    const auto fromExit =
        HSJumpSource::create(HSSubmodule::create("s", nullptr, nullptr), HSSubmodulePort::create("q", nullptr, guard));
    EXPECT_EQ(2, fromExit->type());
    // The guard given to the submodule port stays with the port: the source does not report it as
    // its own, and no IF line is printed.
    EXPECT_EQ(nullptr, fromExit->guard());
    EXPECT_EQ(nullptr, fromExit->mode());
    EXPECT_EQ("\tFROM s::q\n", declared(*fromExit));
}

TEST(HSJumpTest, TargetSets)
{
    const auto m = mode("m");
    auto targets = HSJumpTargetSet::create();
    const auto target = HSJumpTarget::create(m, nullptr, math::Decimal(0.5));
    targets->addTarget(target);
    // Adding the same target again changes nothing, so its probability of 1/2 does not appear
    // twice.
    targets->addTarget(target);
    EXPECT_EQ(1u, targets->targets().size());
    try {
        targets->addTarget(HSJumpTargetPtr());
        FAIL();
    } catch (const HSException& e) {
        EXPECT_STREQ("Will not add a null pointer as a jump target", e.what());
    }
    targets->addTarget(mode("n"), nullptr, math::Decimal(0.5));
    EXPECT_EQ("\tWITH PROB 1/2 \n\tGOTO m\n\tWITH PROB 1/2 \n\tGOTO n\n", declared(*targets));

    const auto source = HSJumpSource::create(m, HSGuardPtr());
    EXPECT_TRUE(HSJump::create(source, HSJumpTargetSetPtr())->targets().empty());
    EXPECT_TRUE(getTargets(nullptr).empty());

    // The jump keeps its own copy of the set.
    const auto jump = HSJump::create(source, targets);
    targets->addTarget(HSJumpTarget::create(m, nullptr, math::Decimal(1)));
    EXPECT_EQ(2u, jump->targets().size());
    // The blank line comes from the guardless source ending in a line break and the jump adding
    // another. The last target has no line break after it, unlike in the set's own text.
    EXPECT_EQ("\tFROM m\n\n\tWITH PROB 1/2 \n\tGOTO m\n\tWITH PROB 1/2 \n\tGOTO n", declared(*jump));
}

TEST(HSJumpTest, ModeToModeForm)
{
    const auto a = mode("a");
    const auto b = mode("b");
    const auto guard = HSGuard::create(boolLit(true));
    const auto update = HSUpdate::create(stateVar("x"), intLit(0));
    // This short form builds the source from a and the guard, and a single target from b and the
    // update with probability 1.
    const auto jump = HSJump::create(a, guard, update, b);
    EXPECT_EQ(a, jump->source()->mode());
    EXPECT_EQ(guard, jump->source()->guard());
    ASSERT_EQ(1u, jump->targets().size());
    const auto& target = *jump->targets().begin();
    EXPECT_EQ(b, target->mode());
    EXPECT_EQ(update, target->update());
    EXPECT_TRUE(target->probability() == math::Decimal(1));
}
