#include "utils/exception.h"
#include "utils/shared_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Counts the copies made of it, so that tests see when a record is copied.
struct Counted {
    Counted() = default;
    explicit Counted(int v) : value(v) {}
    Counted(const Counted& other) : value(other.value) { ++copies; }
    Counted& operator=(const Counted&) = default;
    int value = 0;
    static int copies;
};
int Counted::copies = 0;

using Handle = utils::SharedData<Counted>;

// A record holding handles of its own kind, as tree-like values do.
struct Node {
    Node() = default;
    explicit Node(std::string l) : label(std::move(l)) {}
    std::string label;
    std::vector<utils::SharedData<Node>> children;
};
using NodeHandle = utils::SharedData<Node>;

class SharedDataTest : public ::testing::Test {
protected:
    void SetUp() override { Counted::copies = 0; }
};

} // namespace

TEST_F(SharedDataTest, CopiesShareUntilOneWrites)
{
    Handle a(7);
    Handle b(a);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.getPointer(), b.getPointer());

    b.write()->value = 8;
    EXPECT_EQ(1, Counted::copies);
    EXPECT_EQ(7, a->value);
    EXPECT_EQ(8, b->value);
    EXPECT_FALSE(a == b);

    // The copy is private now: writing again copies nothing.
    const auto record = b.getPointer().get();
    b.write()->value = 9;
    EXPECT_EQ(1, Counted::copies);
    EXPECT_EQ(record, b.getPointer().get());
}

// Const access hands out a const body, and the handle has no other way to
// write than write(): a write through a copy that forgot to detach does not
// compile. The shared record stays writable only by name.
template<class H, class = void>
struct WritableThroughArrow : std::false_type {};
template<class H>
struct WritableThroughArrow<H, std::void_t<decltype(std::declval<H&>()->value = 1)>> : std::true_type {};
static_assert(!WritableThroughArrow<Handle>::value, "a handle must not write without detaching");
static_assert(!WritableThroughArrow<const Handle>::value, "a const handle must not write");
static_assert(std::is_same_v<decltype(std::declval<const Handle&>().getPointer()), std::shared_ptr<const Counted>>,
              "the record's pointer is for reading");

TEST_F(SharedDataTest, SharedWritesReachEveryCopy)
{
    const Handle a(1);
    const Handle b(a);
    b.shared()->value = 2;
    EXPECT_EQ(2, a->value);
    EXPECT_EQ(0, Counted::copies);
}

TEST_F(SharedDataTest, OnlyOwnerKeepsItsRecord)
{
    Handle a(3);
    const Counted* record = a.getPointer().get();
    EXPECT_EQ(record, a.write());
    EXPECT_EQ(0, Counted::copies);
    EXPECT_EQ(record, a.getPointer().get());
}

TEST_F(SharedDataTest, HeldPointerCountsAsOwner)
{
    Handle a(3);
    std::shared_ptr<const Counted> held = a.getPointer();
    a.write()->value = 4;
    EXPECT_EQ(1, Counted::copies);
    EXPECT_EQ(3, held->value);
    EXPECT_NE(held, a.getPointer());
}

TEST_F(SharedDataTest, EqualityIsIdentityOfTheRecord)
{
    const Handle a(5), b(5);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a.sameRecord(b));
    EXPECT_TRUE(a == Handle(a));
    EXPECT_TRUE(a.sameRecord(Handle(a)));
    EXPECT_FALSE(Handle() == Handle());
}

TEST_F(SharedDataTest, ArgumentsAreMovedIntoTheRecord)
{
    struct Owning {
        explicit Owning(std::unique_ptr<int> p) : ptr(std::move(p)) {}
        std::unique_ptr<int> ptr;
    };
    utils::SharedData<Owning> h(std::make_unique<int>(9));
    EXPECT_EQ(9, *h->ptr);
}

TEST_F(SharedDataTest, NestedHandleStaysSharedUntilItselfWritten)
{
    NodeHandle root(std::string("root"));
    root.write()->children.emplace_back(std::string("leaf"));
    NodeHandle other(root);

    Node* own = other.write();
    EXPECT_FALSE(root == other);
    EXPECT_TRUE(root->children[0] == other->children[0]);

    own->children[0].write()->label = "changed";
    EXPECT_EQ("leaf", root->children[0]->label);
    EXPECT_FALSE(root->children[0] == other->children[0]);
}

TEST_F(SharedDataTest, MovedFromHandleIsEmptyUntilAssigned)
{
    Handle a(1);
    const Counted* record = a.getPointer().get();
    Handle b(std::move(a));
    EXPECT_EQ(record, b.getPointer().get());
    EXPECT_EQ(nullptr, a.getPointer()); // NOLINT(bugprone-use-after-move)
    Handle c(2);
    Handle d(std::move(c));
    EXPECT_TRUE(a == c); // NOLINT(bugprone-use-after-move): two empty handles are equal
    a = d;
    EXPECT_EQ(2, a->value);
    EXPECT_TRUE(a == d);
}

TEST_F(SharedDataTest, MoveAssignmentTakesOverAndReuse)
{
    Handle a(1), b(2);
    b = std::move(a);
    EXPECT_EQ(1, b->value);
    EXPECT_EQ(nullptr, a.getPointer()); // NOLINT(bugprone-use-after-move)
    a = b;
    EXPECT_TRUE(a == b);
    a.write()->value = 3;
    EXPECT_EQ(1, b->value);
}

TEST_F(SharedDataTest, SelfAssignmentKeepsTheRecord)
{
    Handle a(4);
    const Counted* record = a.getPointer().get();
    Handle& self = a;
    a = self;
    EXPECT_EQ(record, a.getPointer().get());
    a = std::move(self);
    EXPECT_EQ(record, a.getPointer().get());
    EXPECT_EQ(4, a->value);
}

TEST_F(SharedDataTest, AssignedFromAHandleInsideItsOwnRecord)
{
    // The only owner of the parent takes the child: the parent record, and
    // with it the handle assigned from, goes away during the assignment.
    NodeHandle h(std::string("parent"));
    h.write()->children.emplace_back(std::string("child"));
    h.write()->children[0].write()->children.emplace_back(std::string("grandchild"));
    h = h->children[0];
    EXPECT_EQ("child", h->label);
    h.write()->label = "renamed";
    EXPECT_EQ("renamed", h->label);
    ASSERT_EQ(1u, h->children.size());
    EXPECT_EQ("grandchild", h->children[0]->label);

    h = std::move(h.write()->children[0]);
    EXPECT_EQ("grandchild", h->label);

    // With the parent still shared, the child is shared too and write()
    // copies it, leaving the parent's child untouched.
    NodeHandle parent(std::string("parent"));
    parent.write()->children.emplace_back(std::string("child"));
    NodeHandle k(parent);
    k = k->children[0];
    k.write()->label = "changed";
    EXPECT_EQ("child", parent->children[0]->label);
}

TEST_F(SharedDataTest, WritingAMovedFromHandleIsRefused)
{
    Handle a(1);
    Handle b(std::move(a));
    EXPECT_THROW(a.write(), utils::NullPointerException); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(0, Counted::copies);
    EXPECT_EQ(1, b->value);
}
