#include "utils/out_of_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <iostream>
#include <limits>
#include <new>
#include <vector>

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

// In a process forked to do part of the run's work, memory that runs out
// ends it with a status of its own and without a word, whichever way it
// ran out: its parent says it once for the run, and what is pending in the
// buffers, copies of the parent's, is not written twice.
TEST(OutOfMemory, AWorkerEndsWithItsOwnStatusAndWritesNothing)
{
    std::vector<std::function<void()>> waysToRunOut = {[] { utils::endOutOfMemory(); }};
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer's allocator ends the process itself.
    waysToRunOut.push_back([] {
        void* volatile block = ::operator new(std::numeric_limits<std::size_t>::max() / 2);
        static_cast<void>(block);
    });
#endif
    for (const std::function<void()>& runOut : waysToRunOut) {
        EXPECT_EXIT(
            {
                utils::leaveOutOfMemoryToParent();
                std::FILE* buffered = ::fdopen(::dup(STDERR_FILENO), "w");
                std::setvbuf(buffered, nullptr, _IOFBF, 64);
                std::fputs("pending", buffered);
                runOut();
            },
            ::testing::ExitedWithCode(utils::WORKER_OUT_OF_MEMORY_STATUS), "^$");
    }
}
