/*
 * Checks `writeAll` over a pipe between two processes: the child writes 256 KiB and reports
 * through its exit status, while the parent drains, reaps it and compares. Failing and empty
 * writes follow on other descriptors.
 */
#include "utils/write_all.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

// More than a pipe holds at once, so that the reader must drain it while
// the writer goes on.
TEST(WriteAll, WritesEveryByteOrReportsTheFailure)
{
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const std::string text(256 * 1024, 'x');
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // `_exit` ends the child without running the exit handlers inherited from the test process.
    if (child == 0) {
        ::close(channel[0]);
        ::_exit(utils::writeAll(channel[1], text.data(), text.size()) ? 0 : 3);
    }
    ::close(channel[1]);
    std::string received;
    char buffer[4096];
    ssize_t got = 0;
    // `read` returns 0 only once no write end is open, so the parent must close its own copy
    // first.
    while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0) {
        received.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(received, text);

    const int readOnly = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(readOnly, 0);
    EXPECT_FALSE(utils::writeAll(readOnly, "x", 1));
    ::close(readOnly);
    // A zero length succeeds even on an invalid descriptor.
    EXPECT_TRUE(utils::writeAll(-1, "", 0));
}
