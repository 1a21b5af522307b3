#include "utils/exception.h"
#include "utils/identity.h"
#include "utils/iterator.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

struct Item : utils::Identity {
    explicit Item(int v) : value(v) {}
    int value;
};

using ItemPtr = std::shared_ptr<Item>;
using Element = const ItemPtr;
using ItemSet = std::set<ItemPtr, utils::IdentityLess>;
using ItemMap = std::map<ItemPtr, std::string, utils::IdentityLess>;

struct IsEven {
    bool operator()(const ItemPtr& p) const { return p->value % 2 == 0; }
};
struct IsOdd {
    bool operator()(const ItemPtr& p) const { return p->value % 2 != 0; }
};
struct Rejects {
    bool operator()(const ItemPtr&) const { return false; }
};

template<class Range>
std::vector<int> values(const Range& range)
{
    std::vector<int> out;
    for (const auto& p : range) {
        out.push_back(p->value);
    }
    return out;
}

// Items 1..n, created in that order.
class IteratorRangeTest : public ::testing::Test {
protected:
    void fill(int n)
    {
        for (int i = 1; i <= n; ++i) {
            auto p = std::make_shared<Item>(i);
            items.push_back(p);
            set.insert(p);
            map.emplace(p, "v" + std::to_string(i));
        }
    }
    std::vector<ItemPtr> items;
    ItemSet set;
    ItemMap map;
};

using Holder = utils::IteratorHolder<Element>;
using Range = utils::Iteratable<Element>;

} // namespace

TEST_F(IteratorRangeTest, IteratableWalksSetElementsAndMapKeysInCollectionOrder)
{
    fill(4);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), values(Range(set)));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), values(Range(map)));
    // A range can be walked again, each walk from its beginning.
    Range r(set);
    EXPECT_EQ(values(r), values(r));
}

TEST_F(IteratorRangeTest, EmptyRanges)
{
    EXPECT_TRUE(Range(set).begin() == Range(set).end());
    const Holder overEmpty(set, utils::Unfiltered(), utils::SmartGetter<Element>());
    EXPECT_TRUE(overEmpty.begin() == overEmpty.end());
    EXPECT_EQ(0, overEmpty.size());

    const Holder byDefault;
    EXPECT_TRUE(byDefault.begin() == byDefault.end());
    EXPECT_EQ(0, byDefault.size());
    EXPECT_TRUE(Holder::dummy.empty());
}

TEST_F(IteratorRangeTest, FilteredRanges)
{
    fill(6);
    const utils::SmartGetter<Element> key;

    const Holder all(map, utils::Unfiltered(), key);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), values(all));
    EXPECT_EQ(6, all.size());

    // The first element is rejected: begin already stands on the first accepted one.
    const Holder even(set, IsEven(), key);
    EXPECT_EQ(2, (*even.begin())->value);
    EXPECT_EQ((std::vector<int>{2, 4, 6}), values(even));
    EXPECT_EQ(3, even.size());

    const Holder none(set, Rejects(), key);
    EXPECT_TRUE(none.begin() == none.end());
    EXPECT_EQ(0, none.size());

    const auto lambda = [](const ItemPtr& p) { return p->value > 4; };
    EXPECT_EQ((std::vector<int>{5, 6}), values(Holder(set, lambda, key)));
}

TEST_F(IteratorRangeTest, ValueGetterYieldsTheMappedHandles)
{
    std::map<std::string, ItemPtr> byName;
    byName["b"] = std::make_shared<Item>(2);
    byName["a"] = std::make_shared<Item>(1);
    byName["c"] = std::make_shared<Item>(3);
    const Holder r(byName, utils::Unfiltered(), utils::ValueGetter());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), values(r));
    // A plain range over such a filtered sequence yields the same handles.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), values(Range(r)));
}

TEST_F(IteratorRangeTest, RefilteringReplacesTheOldFilter)
{
    fill(6);
    const utils::SmartGetter<Element> key;
    // The old filter accepts the first element, so the new range starts at the
    // beginning of the collection and sees everything the new predicate keeps,
    // also the elements the old filter rejected.
    const Holder notThree(set, [](const ItemPtr& p) { return p->value != 3; }, key);
    ASSERT_EQ((std::vector<int>{1, 2, 4, 5, 6}), values(notThree));
    const Holder odd(notThree, IsOdd());
    EXPECT_EQ((std::vector<int>{1, 3, 5}), values(odd));
    EXPECT_EQ(3, odd.size());
    // The old range is not changed.
    EXPECT_EQ(5, notThree.size());

    // The scan starts where the old range's begin stands: elements before it
    // are not revisited.
    const Holder even(set, IsEven(), key);
    EXPECT_EQ((std::vector<int>{3, 5}), values(Holder(even, IsOdd())));
}

TEST_F(IteratorRangeTest, FilterIteratorEqualityComparesPositionsOnly)
{
    fill(4);
    const utils::SmartGetter<Element> key;
    const utils::FilterIterator<Element> all(set.begin(), set.end(), utils::Unfiltered(), key);
    const utils::FilterIterator<Element> odd(set.begin(), set.end(), IsOdd(), key);
    EXPECT_TRUE(all == odd); // both on the first element

    utils::FilterIterator<Element> even(set.begin(), set.end(), IsEven(), key);
    EXPECT_TRUE(all != even);
    utils::FilterIterator<Element> second(all);
    ++second;
    EXPECT_TRUE(second == even);
    // distance counts the steps of the first iterator's own filter.
    const utils::FilterIterator<Element> last(set.end(), set.end(), IsEven(), key);
    EXPECT_EQ(4, utils::distance(all, last));
    EXPECT_EQ(2, utils::distance(odd, last));
    EXPECT_EQ(0, utils::distance(last, last));
}

TEST_F(IteratorRangeTest, IteratorsOfDifferentKindsAreUnequal)
{
    fill(2);
    const utils::IteratorWrapper<Element> overSet(set.begin(), utils::SmartGetter<Element>());
    const utils::IteratorWrapper<Element> overMap(map.begin(), utils::SmartGetter<Element>());
    EXPECT_FALSE(overSet == overMap);
    EXPECT_TRUE(overSet != overMap);
    EXPECT_EQ(overSet.get(), overMap.get()); // same element, still unequal

    // Same underlying iterator, different getter: unequal as well.
    struct OtherKey {
        const ItemPtr& operator()(const std::pair<const ItemPtr, std::string>& e) const { return e.first; }
    };
    const utils::IteratorWrapper<Element> otherGetter(map.begin(), OtherKey());
    EXPECT_FALSE(overMap == otherGetter);
    EXPECT_TRUE(overMap == utils::IteratorWrapper<Element>(map.begin(), utils::SmartGetter<Element>()));
}

TEST_F(IteratorRangeTest, CopiesAdvanceIndependently)
{
    fill(3);
    const utils::SmartGetter<Element> key;
    utils::IteratorWrapper<Element> a(set.begin(), key);
    utils::IteratorWrapper<Element> b(a);
    ++b;
    EXPECT_EQ(1, (*a)->value);
    EXPECT_EQ(2, (*b)->value);
    EXPECT_TRUE(a == utils::IteratorWrapper<Element>(set.begin(), key));
    EXPECT_TRUE(b == utils::IteratorWrapper<Element>(std::next(set.begin()), key));

    const Holder h(set, utils::Unfiltered(), key);
    auto it = h.begin();
    auto copy = it;
    ++copy;
    ++copy;
    EXPECT_EQ(1, (*it)->value);
    EXPECT_EQ(3, (*copy)->value);
    EXPECT_EQ(1, (*h.begin())->value);
}

TEST_F(IteratorRangeTest, AssignmentIncludingSelfAssignment)
{
    fill(4);
    const utils::SmartGetter<Element> key;

    utils::IteratorWrapper<Element> w(set.begin(), key);
    utils::IteratorWrapper<Element> w2(map.begin(), key);
    w2 = w;
    EXPECT_TRUE(w2 == w);
    auto& wself = w;
    w = wself;
    EXPECT_EQ(1, (*w)->value);

    utils::FilterWrapper<Element> f{IsEven()};
    auto& fself = f;
    f = fself;
    EXPECT_TRUE(f.skip(items[0]));
    EXPECT_FALSE(f.skip(items[1]));
    f = utils::FilterWrapper<Element>(IsOdd());
    EXPECT_FALSE(f.skip(items[0]));

    utils::FilterIterator<Element> fi(set.begin(), set.end(), IsEven(), key);
    auto& fiself = fi;
    fi = fiself;
    EXPECT_EQ(2, (*fi)->value);
    ++fi;
    EXPECT_EQ(4, (*fi)->value); // the filter survived

    Holder h(set, IsOdd(), key);
    auto& hself = h;
    h = hself;
    EXPECT_EQ((std::vector<int>{1, 3}), values(h));
    Holder empty;
    empty = h;
    EXPECT_EQ((std::vector<int>{1, 3}), values(empty));

    Range r(set);
    auto& rself = r;
    r = rself;
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), values(r));
    r = Range(map);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), values(r));
}

TEST_F(IteratorRangeTest, DefaultRangesShareTheOneEmptySet)
{
    const Holder a, b;
    EXPECT_TRUE(a.begin() == b.end());
    EXPECT_EQ(&Holder::dummy, &utils::IteratorHolder<Element>::dummy);
    // Non-const element types are served the same way.
    const utils::IteratorHolder<ItemPtr> plain;
    EXPECT_EQ(0, plain.size());
    fill(2);
    EXPECT_EQ((std::vector<int>{1, 2}), values(utils::Iteratable<ItemPtr>(set)));
}

TEST_F(IteratorRangeTest, SteppingOrReadingAtTheEndIsRefused)
{
    fill(2);
    const utils::SmartGetter<Element> key;
    const Holder odd(set, IsOdd(), key);
    auto it = odd.begin();
    ++it; // item 2 is skipped: straight to the end
    ASSERT_TRUE(it == odd.end());
    EXPECT_THROW(*it, utils::InternalError);
    EXPECT_THROW(++it, utils::InternalError);
    EXPECT_TRUE(it == odd.end()); // the refused step left it where it was

    const Holder byDefault;
    EXPECT_THROW(*byDefault.begin(), utils::InternalError);

    // A last that first never reaches ends at first's end instead of running on.
    const Holder all(set, utils::Unfiltered(), key);
    auto second = all.begin();
    ++second;
    EXPECT_THROW(utils::distance(second, all.begin()), utils::InternalError);
}

TEST_F(IteratorRangeTest, RangesAreNotMadeFromTemporaryCollections)
{
    // The range keeps no collection alive, so a temporary one is refused at
    // compile time; temporary ranges stand on a collection elsewhere and serve.
    using Getter = utils::SmartGetter<Element>;
    static_assert(std::is_constructible_v<Range, ItemSet&>);
    static_assert(!std::is_constructible_v<Range, ItemSet>);
    static_assert(!std::is_constructible_v<Range, const ItemMap>);
    static_assert(std::is_constructible_v<Holder, const ItemSet&, utils::Unfiltered, Getter>);
    static_assert(!std::is_constructible_v<Holder, ItemSet, utils::Unfiltered, Getter>);
    static_assert(std::is_constructible_v<Range, Holder>);
    static_assert(std::is_constructible_v<Holder, Holder, utils::Unfiltered, Getter>);

    fill(3);
    EXPECT_EQ((std::vector<int>{1, 3}), values(Range(Holder(set, IsOdd(), Getter()))));
}
