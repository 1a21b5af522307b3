#include "utils/out_of_memory.h"

#include <gtest/gtest.h>

#include <iostream>

// What was written before comes out first, on its own stream; the message
// is the last line on standard error and the status that of any reported
// error.
TEST(OutOfMemory, EndsTheRunWithStatusOneAfterPendingOutput)
{
    EXPECT_EXIT(
        {
            std::cerr << "pending ";
            utils::endOutOfMemory();
        },
        ::testing::ExitedWithCode(1), "^pending Out of memory: the run could not allocate the memory it needed\n$");
}
