#include "utils/side_stack.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "support/call_stack.h"
#include "utils/exception.h"

// Helpers have external linkage: the call-stack text names only exported symbols.
namespace side_stack_test {

using test_support::firstFrame;

const std::size_t MiB = std::size_t(1) << 20;

// Recursion of 1 KiB a level that neither inlining nor a tail call can
// flatten; at the last level it calls `atTheBottom`. Returns the sum of the
// levels' numbers.
__attribute__((noinline)) std::uint64_t descend(unsigned levels, void (*atTheBottom)())
{
    volatile unsigned frame[256];
    frame[0] = levels;
    frame[255] = frame[0];
    if (levels == 0) {
        atTheBottom();
        return frame[255];
    }
    return descend(levels - 1, atTheBottom) + frame[255];
}

void nothing() {}

// 32 MiB of frames: four times the default stack of a thread.
const unsigned deep = 32 * 1024;

TEST(SideStackTest, RunsRecursionFarDeeperThanAThreadsStack)
{
    utils::SideStack stack(128 * MiB);
    std::uint64_t sum = 0;
    stack.run([&] { sum = descend(deep, nothing); });
    EXPECT_EQ(sum, std::uint64_t(deep) * (deep + 1) / 2);
    // The same stack serves call after call.
    stack.run([&] { sum = descend(10, nothing); });
    EXPECT_EQ(sum, 55u);
}

__attribute__((noinline)) void raiseWrongUsage()
{
    throw utils::WrongUsage("thrown at the bottom");
}

// What the work throws, however deep, comes back to the caller of run, with
// its call stack taken on the side stack; the stack serves again afterwards.
TEST(SideStackTest, CarriesWhatTheWorkThrowsBackToItsCaller)
{
    utils::SideStack stack(128 * MiB);
    try {
        stack.run([] { descend(deep, raiseWrongUsage); });
        ADD_FAILURE() << "no error";
    } catch (const utils::WrongUsage& e) {
        EXPECT_EQ(std::string(e.what()), "thrown at the bottom");
        EXPECT_NE(std::string::npos, firstFrame(e.where()).find("raiseWrongUsage")) << e.where();
    }
    try {
        stack.run([] { descend(3, [] { throw 7; }); });
        ADD_FAILURE() << "no error";
    } catch (int e) {
        EXPECT_EQ(e, 7);
    }
    bool ran = false;
    stack.run([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(SideStackTest, RunsOneCallAtATimeButNestsOnAnotherStack)
{
    utils::SideStack outer(MiB);
    utils::SideStack inner(MiB);
    bool innerRan = false;
    auto runBothAgain = [&] {
        inner.run([&] { innerRan = true; });
        outer.run([] {});
    };
    EXPECT_THROW(outer.run(runBothAgain), utils::InternalError);
    EXPECT_TRUE(innerRan);
    bool ran = false;
    outer.run([&] { ran = true; });
    EXPECT_TRUE(ran);
}

// More than the address space holds, and more than a size can say once the
// inaccessible page is added.
TEST(SideStackTest, AMappingThatFailsIsMemoryThatRanOut)
{
    for (const std::size_t bytes : {SIZE_MAX / 2, SIZE_MAX}) {
        EXPECT_THROW(utils::SideStack stack(bytes), std::bad_alloc) << bytes;
    }
}

} // namespace side_stack_test
