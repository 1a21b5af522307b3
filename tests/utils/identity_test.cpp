/*
 * Checks that objects built on utils::Identity get increasing serials, and that
 * utils::IdentityLess sorts handles by those serials with null first. The ordering tests rely on
 * the creation order that the first test establishes. Thing's value only shows which object sits
 * where; it plays no part in the comparison.
 */
#include "utils/identity.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct Thing : utils::Identity {
    explicit Thing(int v = 0) : value(v) {}
    int value;
};
// Takes up space ahead of Thing inside Derived, so converting a Derived pointer to Thing changes
// the address.
struct Padding {
    virtual ~Padding() = default;
    double pad = 0;
};
// Identity not at the start of the object.
struct Derived : Padding, Thing {
    explicit Derived(int v) : Thing(v) {}
};

} // namespace

TEST(Identity, SerialsFollowCreationOrder)
{
    Thing a, b;
    EXPECT_LT(0u, a.serial());
    EXPECT_LT(a.serial(), b.serial());

    Thing copy(a);
    EXPECT_LT(b.serial(), copy.serial());
    const auto before = b.serial();
    b = a;
    EXPECT_EQ(before, b.serial()); // assignment keeps the object's own serial
    // Moving also constructs a new object, so it draws a serial of its own.
    Thing moved(std::move(copy));
    EXPECT_NE(copy.serial(), moved.serial());
}

TEST(IdentityLess, OrdersByCreationNotByAddress)
{
    std::vector<std::shared_ptr<Thing>> made;
    for (int i = 0; i < 16; ++i) {
        made.push_back(std::make_shared<Thing>(i));
    }
    std::set<std::shared_ptr<Thing>, utils::IdentityLess> set;
    // Inserted newest first, so neither insertion order nor its reverse is taken for granted: the
    // set itself must yield 0 to 15.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        set.insert(*it);
    }
    std::vector<int> order;
    for (const auto& p : set) {
        order.push_back(p->value);
    }
    std::vector<int> expected;
    for (int i = 0; i < 16; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(expected, order);

    // A clone made later sorts after everything made before it.
    auto clone = std::make_shared<Thing>(*made.front());
    // The clone copies value 0 from the oldest element, yet becomes a seventeenth entry at the
    // end.
    set.insert(clone);
    EXPECT_EQ(clone, *set.rbegin());
}

TEST(IdentityLess, NullComesFirst)
{
    const utils::IdentityLess less;
    const auto a = std::make_shared<Thing>();
    const std::shared_ptr<Thing> null;
    EXPECT_TRUE(less(null, a));
    EXPECT_FALSE(less(a, null));
    // A strict ordering must be false for equal arguments, two nulls included, or std::set could
    // not recognise duplicates.
    EXPECT_FALSE(less(null, null));
    EXPECT_FALSE(less(a, a));

    std::set<std::shared_ptr<Thing>, utils::IdentityLess> set{a, null};
    EXPECT_EQ(nullptr, *set.begin());
}

TEST(IdentityLess, MixesConstnessDerivedTypesAndRawPointers)
{
    const utils::IdentityLess less;
    const auto first = std::make_shared<Thing>(1);
    const auto second = std::make_shared<Derived>(2);
    const std::shared_ptr<const Thing> firstConst = first;
    const std::shared_ptr<const Thing> secondAsBase = second;

    EXPECT_TRUE(less(firstConst, second));
    EXPECT_FALSE(less(second, firstConst));
    // False both ways means equivalent, although the two raw addresses differ.
    EXPECT_FALSE(less(secondAsBase, second));
    EXPECT_FALSE(less(second, secondAsBase));
    EXPECT_TRUE(less(first.get(), static_cast<const Derived*>(second.get())));
    EXPECT_TRUE(less(static_cast<const Thing*>(nullptr), first.get()));

    // Lookup with a handle of another constness finds the entry.
    std::map<std::shared_ptr<const Thing>, std::string, utils::IdentityLess> names;
    names[firstConst] = "first";
    names[secondAsBase] = "second";
    ASSERT_NE(names.end(), names.find(second));
    EXPECT_EQ("second", names.find(second)->second);
    EXPECT_EQ("first", names.find(first)->second);
    // An equal value is not enough: this new object has another serial.
    EXPECT_EQ(names.end(), names.find(std::make_shared<Thing>(1)));
}
