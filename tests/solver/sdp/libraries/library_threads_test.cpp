// The watch over a library's threads: a refusal that clears within its
// retry costs nothing, one that lasts runs the routines it may in place and
// is reported, and any other routine gets the system's answer as it is.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cerrno>

#include "solver/base/cannot_run.h"
#include "solver/sdp/libraries/library_threads.h"
#include "support/error_message.h"

namespace {

// Notes the thread that ran it.
void* shareOut(void* ranBy)
{
    *static_cast<pthread_t*>(ranBy) = ::pthread_self();
    return nullptr;
}

// Waits for work, say: never to be run in place.
void* waitForWork(void* ran)
{
    *static_cast<bool*>(ran) = true;
    return nullptr;
}

const char* const REFUSED = "Could not run the routine: the limit on the number of threads is reached (ulimit -u, "
                            "or the system's limit)";

} // namespace

TEST(ThreadWatch, ARefusalThatClearsWithinTheRetryIsNotKept)
{
    const solver::ThreadWatch watch({&shareOut});
    const solver::RefusingThreads refusing(3);
    pthread_t thread;
    pthread_t ranBy = ::pthread_self();
    ASSERT_EQ(::pthread_create(&thread, nullptr, &shareOut, &ranBy), 0);
    ASSERT_EQ(::pthread_join(thread, nullptr), 0);
    EXPECT_EQ(refusing.attempts(), 4u);
    EXPECT_FALSE(::pthread_equal(ranBy, ::pthread_self()));
    EXPECT_EQ(test_support::messageOf<solver::CannotRun>([&] { watch.raiseRefusal("the routine"); }), "no error");
}

// Once a thread stays refused, later ones of the call are not asked for:
// each would wait out the retry again, for a result that is lost anyway.
TEST(ThreadWatch, ALastingRefusalRunsTheRoutineInPlaceAndIsReported)
{
    const solver::ThreadWatch watch({&shareOut});
    const solver::RefusingThreads refusing;
    unsigned asked = 0;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        pthread_t thread;
        pthread_t ranBy{};
        ASSERT_EQ(::pthread_create(&thread, nullptr, &shareOut, &ranBy), 0);
        EXPECT_TRUE(::pthread_equal(ranBy, ::pthread_self()));
        void* result = &ranBy;
        EXPECT_EQ(::pthread_join(thread, &result), 0);
        EXPECT_EQ(result, nullptr);
        if (i == 0) {
            asked = refusing.attempts();
            EXPECT_GT(asked, 1u);
        }
    }
    EXPECT_EQ(refusing.attempts(), asked);
    EXPECT_EQ(test_support::messageOf<solver::CannotRun>([&] { watch.raiseRefusal("the routine"); }), REFUSED);
}

TEST(ThreadWatch, ARoutineThatMayNotRunInPlaceGetsTheRefusalAsItIs)
{
    const solver::ThreadWatch watch({&shareOut});
    const solver::RefusingThreads refusing;
    pthread_t thread;
    bool ran = false;
    EXPECT_EQ(::pthread_create(&thread, nullptr, &waitForWork, &ran), EAGAIN);
    EXPECT_FALSE(ran);
    EXPECT_EQ(refusing.attempts(), 1u);
    EXPECT_EQ(test_support::messageOf<solver::CannotRun>([&] { watch.raiseRefusal("the routine"); }), "no error");
}
