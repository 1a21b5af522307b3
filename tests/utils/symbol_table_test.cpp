/*
 * Exercises a table from names to shared handles, and a row and column position used as a map key.
 * Entries go in through add, come back through get or find, and are walked in name order. Copies
 * of a table work on the same entries, so an add through one shows in the others.
 */
#include "utils/iterator.h"
#include "utils/position.h"
#include "utils/symbol_table.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Named {
    explicit Named(std::string n) : name(std::move(n)) {}
    std::string name;
};
using NamedPtr = std::shared_ptr<Named>;
using Table = utils::SymbolTable<Named>;

NamedPtr make(const std::string& name)
{
    return std::make_shared<Named>(name);
}

// Collects the names in the order the range yields them; a null handle becomes a marker instead of
// being dereferenced.
template<class Range>
std::vector<std::string> names(const Range& range)
{
    std::vector<std::string> out;
    for (const auto& p : range) {
        out.push_back(p ? p->name : "<null>");
    }
    return out;
}

} // namespace

TEST(SymbolTable, AddKeepsTheFirstHandleUnlessOverwriting)
{
    Table table;
    const auto first = make("x");
    const auto second = make("x");
    EXPECT_TRUE(table.add("x", first, false));
    EXPECT_FALSE(table.add("x", second, false));
    EXPECT_EQ(first, table.get("x"));

    // Overwriting replaces the handle and still reports true, so the result does not tell a new
    // key from a replaced one.
    EXPECT_TRUE(table.add("x", second, true));
    EXPECT_EQ(second, table.get("x"));
    EXPECT_TRUE(table.add("y", first, true)); // absent key with overwrite
    EXPECT_EQ(first, table.get("y"));
}

TEST(SymbolTable, MissesAnswerANullHandle)
{
    Table table;
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(table.begin() == table.end());
    EXPECT_TRUE(table.find("x") == table.end());

    table.add("a", make("a"), false);
    const NamedPtr& miss1 = table.get("x");
    const NamedPtr& miss2 = table.get("y");
    EXPECT_EQ(nullptr, miss1);
    // Misses on different names yield the same object, so get can return a reference even when
    // there is no entry to refer to.
    EXPECT_EQ(&miss1, &miss2);
    EXPECT_TRUE(table.find("x") == table.end());
    EXPECT_FALSE(table.find("a") == table.end());
}

TEST(SymbolTable, IteratesHandlesInByteWiseNameOrder)
{
    Table table;
    for (const char* n : {"b", "ab", "a", "B"}) {
        table.add(n, make(n), false);
    }
    // Upper case sorts first, as 'B' is 0x42 and 'a' is 0x61; "a" precedes "ab" because it is its
    // prefix.
    const std::vector<std::string> order{"B", "a", "ab", "b"};
    EXPECT_EQ(order, names(utils::Iteratable<const NamedPtr>(table)));

    std::vector<std::string> walked;
    for (auto it = table.begin(); it != table.end(); ++it) {
        walked.push_back((*it)->name);
    }
    EXPECT_EQ(order, walked);

    // Walking from find goes on in name order to the end.
    std::vector<std::string> fromA;
    for (auto it = table.find("a"); it != table.end(); ++it) {
        fromA.push_back((*it)->name);
    }
    EXPECT_EQ((std::vector<std::string>{"a", "ab", "b"}), fromA);
}

TEST(SymbolTable, NullHandleIsAnEntry)
{
    Table table;
    EXPECT_TRUE(table.add("n", nullptr, false));
    EXPECT_FALSE(table.empty());
    EXPECT_EQ(nullptr, table.get("n"));
    // get answers null both for a miss and for a stored null; find tells them apart, as does add,
    // which refuses the taken name.
    ASSERT_FALSE(table.find("n") == table.end());
    EXPECT_EQ(nullptr, *table.find("n"));
    EXPECT_FALSE(table.add("n", make("n"), false));
}

TEST(SymbolTable, CopiesShareTheirEntries)
{
    Table table;
    // The copy is made while the table is still empty, so sharing must not depend on a first entry
    // existing.
    Table copy(table);
    EXPECT_TRUE(copy.add("x", make("x"), false));
    EXPECT_FALSE(table.empty());
    EXPECT_EQ(copy.get("x"), table.get("x"));

    Table assigned;
    assigned = table;
    assigned.add("y", make("y"), false);
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), names(utils::Iteratable<const NamedPtr>(table)));

    // Self-assignment must keep the shared entries: x and y are still counted.
    auto& self = table;
    table = self;
    EXPECT_EQ(2, utils::distance(table.begin(), table.end()));
}

TEST(Position, OrdersRowByRowThenByColumn)
{
    const utils::Position p15(1, 5), p20(2, 0), p23(2, 3);
    EXPECT_EQ(1u, p15.row());
    EXPECT_EQ(5u, p15.column());
    EXPECT_TRUE(p15 < p20);
    EXPECT_TRUE(p20 < p23);
    EXPECT_FALSE(p23 < p23);
    EXPECT_FALSE(p20 < p15);

    std::map<utils::Position, int> entries;
    entries[p23] = 1;
    entries[p15] = 2;
    // Neither position orders before the other, so the map takes them as one key: the value 1 is
    // replaced by 3 and the size stays 2.
    entries[utils::Position(2, 3)] = 3; // the same key
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(2, entries.begin()->second);
    EXPECT_EQ(3, entries.rbegin()->second);
}
