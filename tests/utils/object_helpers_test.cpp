/*
 * Checks two mixins: one removes copying and moving from the class that derives from it, the other
 * lets an object hand out shared pointers to itself through more than one base. The first is
 * checked at compile time; the second through the use count of one owner.
 */
#include "utils/non_copyable.h"
#include "utils/shared_from_this.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

// Two bases that each hand out pointers to themselves, and a class holding
// both, like a validator of two kinds.
class FirstKind : public utils::inheritable_enable_shared_from_this<FirstKind> {
public:
    virtual ~FirstKind() = default;
};
class SecondKind : public utils::inheritable_enable_shared_from_this<SecondKind> {
public:
    virtual ~SecondKind() = default;
};
class BothKinds : public FirstKind, public SecondKind {};

class Backend {};
class Unique : public Backend, public utils::NonCopyable<Unique> {};

} // namespace

TEST(NonCopyable, DerivedClassCanNeitherBeCopiedNorAssigned)
{
    static_assert(std::is_default_constructible_v<Unique>);
    static_assert(!std::is_copy_constructible_v<Unique>);
    static_assert(!std::is_copy_assignable_v<Unique>);
    // With no usable copy constructor to fall back on, a move must fail as well.
    static_assert(!std::is_move_constructible_v<Unique>);
    // An empty base need not add to the size of the class deriving from it.
    static_assert(std::is_empty_v<utils::NonCopyable<Unique>>);
}

TEST(InheritableEnableSharedFromThis, BothPathsShareTheOneOwnership)
{
    const auto owner = std::make_shared<BothKinds>();
    EXPECT_EQ(1, owner.use_count());
    {
        // Both bases offer shared_from_this, so an unqualified call on BothKinds would be
        // ambiguous; the cast, like the qualified call below, picks one.
        std::shared_ptr<const FirstKind> first = static_cast<const FirstKind&>(*owner).shared_from_this();
        EXPECT_EQ(2, owner.use_count());
        std::shared_ptr<const SecondKind> second = owner->SecondKind::shared_from_this();
        EXPECT_EQ(3, owner.use_count());
        EXPECT_EQ(static_cast<const FirstKind*>(owner.get()), first.get());
        EXPECT_EQ(static_cast<const SecondKind*>(owner.get()), second.get());
        // Neither ordering before the other means one control block, whatever addresses the
        // pointers hold.
        EXPECT_FALSE(first.owner_before(owner) || owner.owner_before(first));
        EXPECT_FALSE(second.owner_before(owner) || owner.owner_before(second));
    }
    EXPECT_EQ(1, owner.use_count());
}

TEST(InheritableEnableSharedFromThis, ObjectWithoutOwnerThrowsBadWeakPtr)
{
    BothKinds onStack;
    EXPECT_THROW(onStack.FirstKind::shared_from_this(), std::bad_weak_ptr);
    EXPECT_THROW(onStack.SecondKind::shared_from_this(), std::bad_weak_ptr);
}
