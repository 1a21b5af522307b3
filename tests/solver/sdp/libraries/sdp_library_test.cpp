// The glue to CSDP and SDPA over plain SDP data: both libraries solve small
// SDPs with known optima, refuse malformed data before any library call, and
// never write on standard output; a thread that SDPA is refused ends its
// solve as an error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <new>
#include <string>
#include <thread>

#include <dmumps_c.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "solver/base/cannot_run.h"
#include "solver/sdp/libraries/csdp_library.h"
#include "solver/sdp/libraries/library_threads.h"
#include "solver/sdp/libraries/sdpa_library.h"
#include "solver/sdp/libraries/stdout_redirect.h"
#include "stdout_capture.h"
#include "support/error_message.h"
#include "system_limits.h"
#include "utils/exception.h"

using solver::sdp::RawEntry;
using solver::sdp::RawOutcome;
using solver::sdp::RawSDP;

namespace {

// SDPA's own first example: optimum -41.9 at x = (-1.1, -2.7375, -0.55).
RawSDP sdpaExample()
{
    RawSDP sdp;
    sdp.variables = 3;
    sdp.blocks = {{2, false}};
    sdp.weights = {48, -8, 20};
    sdp.entries = {{0, 1, 1, 1, -11}, {0, 1, 2, 2, 23}, {1, 1, 1, 1, 10}, {1, 1, 1, 2, 4},
                   {2, 1, 2, 2, -8},  {3, 1, 1, 2, -8}, {3, 1, 2, 2, -2}};
    return sdp;
}

// Minimise x1 + x2 subject to [[x1, 1], [1, x2]] >= 0, x1 >= 0.5 and
// x2 >= 0.25 (a diagonal block): optimum 2 at x = (1, 1).
RawSDP mixedBlocks()
{
    RawSDP sdp;
    sdp.variables = 2;
    sdp.blocks = {{2, false}, {2, true}};
    sdp.weights = {1, 1};
    sdp.entries = {{0, 1, 1, 2, -1}, {0, 2, 1, 1, 0.5}, {0, 2, 2, 2, 0.25}, {1, 1, 1, 1, 1},
                   {1, 2, 1, 1, 1},  {2, 1, 2, 2, 1},   {2, 2, 2, 2, 1}};
    return sdp;
}

struct Known {
    const char* name;
    RawSDP sdp;
    std::vector<double> x;
    double objective;
};

class KnownOptimum : public ::testing::TestWithParam<int> {};

const std::vector<Known>& knownProblems()
{
    static const std::vector<Known> problems = {
        {"sdpa_example", sdpaExample(), {-1.1, -2.7375, -0.55}, -41.9},
        {"mixed_blocks", mixedBlocks(), {1.0, 1.0}, 2.0},
    };
    return problems;
}

} // namespace

TEST_P(KnownOptimum, BothLibrariesReachItQuietly)
{
    const Known& known = knownProblems()[GetParam()];
    solver_test::StdoutCapture out;
    const RawOutcome csdp = solver::csdp_backend::solveRaw(known.sdp, 0);
    const RawOutcome sdpa = solver::sdpa_backend::solveRaw(known.sdp);
    EXPECT_EQ(out.text(), "");

    EXPECT_EQ(csdp.code, 0); // full success
    EXPECT_LT(csdp.infeasibility, 1e-4);
    EXPECT_TRUE(sdpa.code == 3 || sdpa.code == 7) << sdpa.code; // pdFEAS or pdOPT
    ASSERT_EQ(csdp.values.size(), known.x.size());
    ASSERT_EQ(sdpa.values.size(), known.x.size());
    for (std::size_t i = 0; i < known.x.size(); ++i) {
        EXPECT_NEAR(csdp.values[i], known.x[i], 1e-5) << "CSDP x" << i + 1;
        EXPECT_NEAR(sdpa.values[i], known.x[i], 1e-5) << "SDPA x" << i + 1;
    }
    // CSDP's dual objective and SDPA's primal one are the SDP's objective.
    EXPECT_NEAR(csdp.dual, known.objective, 1e-5);
    EXPECT_NEAR(sdpa.primal, known.objective, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(SDPLibraries, KnownOptimum, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(knownProblems()[info.param].name);
                         });

TEST(SDPLibraries, CSDPPrintLevelTextGoesToStandardError)
{
    solver_test::StdoutCapture out;
    const RawOutcome csdp = solver::csdp_backend::solveRaw(mixedBlocks(), 3);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(csdp.code, 0);
}

// CSDP's search for a step that keeps its iterates positive definite has no
// lower bound: where no factorisation succeeds any more, the solve must end
// as CSDP's "lack of progress" (7) instead of running forever, quietly, and
// leave the library fit for the next solve in the process.
TEST(SDPLibraries, CSDPStepSearchThatCannotSucceedEndsAsLackOfProgress)
{
    for (int round = 0; round < 2; ++round) {
        // Only the starting point's X and Z still factor.
        const solver::csdp_backend::FailingFactorisations failing(2);
        solver_test::StdoutCapture out;
        EXPECT_EQ(solver::csdp_backend::solveRaw(mixedBlocks(), 0).code, 7) << "round " << round;
        EXPECT_EQ(out.text(), "") << "round " << round;
    }
    const RawOutcome csdp = solver::csdp_backend::solveRaw(mixedBlocks(), 0);
    EXPECT_EQ(csdp.code, 0);
    EXPECT_NEAR(csdp.dual, 2.0, 1e-5);
    ASSERT_EQ(csdp.values.size(), 2u);
    EXPECT_NEAR(csdp.values[0], 1.0, 1e-5);
    EXPECT_NEAR(csdp.values[1], 1.0, 1e-5);
}

namespace {

const char* const SDPA_REFUSED_A_THREAD = "Could not run the SDP solver SDPA: the limit on the number of threads is "
                                          "reached (ulimit -u, or the system's limit)";

bool reachesTheOptimum(const RawOutcome& sdpa)
{
    return sdpa.code == 7 && std::abs(sdpa.primal + 41.9) < 1e-5; // pdOPT
}

// What a solve of SDPA's example came to, as the exit status of a process
// that made it under a limit.
enum LimitedSolve { SOLVED = 10, NOT_SOLVED, THREADS_MESSAGE, OTHER_MESSAGE, OUT_OF_MEMORY, OTHER_EXCEPTION, NO_LIMIT };

int solveLimited()
{
    try {
        return reachesTheOptimum(solver::sdpa_backend::solveRaw(sdpaExample())) ? SOLVED : NOT_SOLVED;
    } catch (const solver::CannotRun& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return std::string(e.what()) == SDPA_REFUSED_A_THREAD ? THREADS_MESSAGE : OTHER_MESSAGE;
    } catch (const std::bad_alloc&) {
        return OUT_OF_MEMORY;
    } catch (...) {
        return OTHER_EXCEPTION;
    }
}

} // namespace

// SDPA does not look at whether its threads start, and joins them all the
// same: a solve that was refused one must end as an error that names the
// limit, once SDPA has returned (nothing crashes or hangs on the way), and
// leave the library fit for the next solve.
TEST(SDPLibraries, SDPARefusedAThreadEndsTheSolveAsAnError)
{
    {
        const solver::RefusingThreads refusing;
        solver_test::StdoutCapture out;
        EXPECT_EQ(test_support::messageOf<solver::CannotRun>([] { solver::sdpa_backend::solveRaw(sdpaExample()); }),
                  SDPA_REFUSED_A_THREAD);
        EXPECT_EQ(out.text(), "");
    }
    EXPECT_TRUE(reachesTheOptimum(solver::sdpa_backend::solveRaw(sdpaExample())));
}

// The same under the limit of tasks itself (ulimit -u): with no room for a
// thread the solve ends as an error; with room for one it is solved, since
// SDPA starts its threads one after another.
TEST(SDPLibraries, SDPAUnderALimitThatLeavesNoThreadEndsAsAnError)
{
    const int outcome = solver_test::runUnderTaskLimit(1, solveLimited);
    if (outcome == solver_test::NOT_ARRANGED) {
        GTEST_SKIP() << "the limit of processes cannot be set so that it binds";
    }
    EXPECT_EQ(outcome, THREADS_MESSAGE);
}

TEST(SDPLibraries, SDPAUnderALimitThatLeavesOneThreadSolves)
{
    const int outcome = solver_test::runUnderTaskLimit(2, solveLimited);
    if (outcome == solver_test::NOT_ARRANGED) {
        GTEST_SKIP() << "the limit of processes cannot be set to exactly one more task (this takes root)";
    }
    EXPECT_EQ(outcome, SOLVED);
}

// The system refuses a thread whose stack does not fit in the address space
// with the same error as one beyond the limit of tasks: such a solve ends
// for want of memory, as any allocation that fails, and says nothing of
// threads. The solving process limits its address space to what it holds
// after a first solve and a margin far below a thread's stack.
TEST(SDPLibraries, SDPARefusedAThreadForWantOfMemoryRunsOutOfMemory)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's allocator ends the process instead of failing an allocation";
#endif
    const pid_t solving = ::fork();
    ASSERT_GE(solving, 0);
    if (solving == 0) {
        static_cast<void>(solver::sdpa_backend::solveRaw(sdpaExample()));
        // Larger than any stack the C library keeps for reuse from
        // threads that have ended.
        pthread_attr_t defaults;
        if (::pthread_attr_init(&defaults) != 0 || ::pthread_attr_setstacksize(&defaults, 64 << 20) != 0 ||
            ::pthread_setattr_default_np(&defaults) != 0) {
            ::_exit(NO_LIMIT);
        }
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = solver_test::addressSpaceInUse() + (1 << 20);
        if (limit.rlim_cur == 1 << 20 || ::setrlimit(RLIMIT_AS, &limit) != 0) {
            ::_exit(NO_LIMIT);
        }
        ::_exit(solveLimited());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(solving, &status, 0), solving);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), OUT_OF_MEMORY);
}

TEST(SDPLibraries, MalformedDataIsRefusedBeforeAnyLibraryCall)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A fault of the numbers is one that data converted from exact numbers
    // may meet (the kernel form turns such data down); any other is the
    // layout's.
    const auto LAYOUT = solver::sdp::RawFault::Kind::LAYOUT;
    const auto NUMBERS = solver::sdp::RawFault::Kind::NUMBERS;
    struct Case {
        const char* name;
        std::function<void(RawSDP&)> change;
        solver::sdp::RawFault::Kind kind;
    };
    const std::vector<Case> cases = {
        {"no variables", [](RawSDP& s) { s.variables = 0; s.weights.clear(); s.entries.resize(3); }, LAYOUT},
        {"no blocks", [](RawSDP& s) { s.blocks.clear(); s.entries.clear(); }, LAYOUT},
        {"block of size 0", [](RawSDP& s) { s.blocks.push_back({0, false}); }, LAYOUT},
        {"weights missing", [](RawSDP& s) { s.weights.pop_back(); }, LAYOUT},
        {"weight NaN", [nan](RawSDP& s) { s.weights[0] = nan; }, NUMBERS},
        {"value infinite", [inf](RawSDP& s) { s.entries[3].value = inf; }, NUMBERS},
        {"value NaN", [nan](RawSDP& s) { s.entries[0].value = nan; }, NUMBERS},
        {"matrix beyond the variables", [](RawSDP& s) { s.entries.push_back({3, 1, 1, 1, 1}); }, LAYOUT},
        {"block 0", [](RawSDP& s) { s.entries[3].block = 0; }, LAYOUT},
        {"block beyond the blocks", [](RawSDP& s) { s.entries.push_back({2, 3, 1, 1, 1}); }, LAYOUT},
        {"row 0", [](RawSDP& s) { s.entries[3].row = 0; }, LAYOUT},
        {"lower triangle", [](RawSDP& s) { s.entries[0] = {0, 1, 2, 1, -1}; }, LAYOUT},
        {"column beyond the block", [](RawSDP& s) { s.entries.push_back({2, 2, 3, 3, 1}); }, LAYOUT},
        {"off-diagonal in a diagonal block", [](RawSDP& s) { s.entries[1] = {0, 2, 1, 2, 0.5}; }, LAYOUT},
        {"entry given twice", [](RawSDP& s) { s.entries.insert(s.entries.begin() + 3, s.entries[3]); }, LAYOUT},
        {"entries unsorted", [](RawSDP& s) { std::swap(s.entries[3], s.entries[5]); }, LAYOUT},
        {"variable without entries", [](RawSDP& s) { s.entries.resize(5); }, NUMBERS},
    };
    for (const auto& c : cases) {
        RawSDP sdp = mixedBlocks();
        c.change(sdp);
        solver_test::StdoutCapture out;
        EXPECT_EQ(solver::sdp::findFault(sdp).kind, c.kind) << c.name;
        EXPECT_THROW(solver::sdp::checkInvariants(sdp), utils::InternalError) << c.name;
        EXPECT_THROW(solver::csdp_backend::solveRaw(sdp, 0), utils::InternalError) << c.name;
        EXPECT_THROW(solver::sdpa_backend::solveRaw(sdp), utils::InternalError) << c.name;
        EXPECT_EQ(out.text(), "") << c.name;
    }
    EXPECT_EQ(solver::sdp::findFault(mixedBlocks()).kind, solver::sdp::RawFault::Kind::NONE);
    EXPECT_NO_THROW(solver::sdp::checkInvariants(mixedBlocks()));
}

namespace {

// MUMPS factorising a 1 x 1 system with all its diagnostics on Fortran unit
// 6 (standard output), the way SDPA's MUMPS would write.
double mumpsWithOutput()
{
    DMUMPS_STRUC_C id{};
    id.comm_fortran = -987654; // MUMPS' "no MPI communicator" for the sequential build
    id.par = 1;
    id.sym = 0;
    id.job = -1;
    dmumps_c(&id);
    id.icntl[0] = 6;
    id.icntl[1] = 6;
    id.icntl[2] = 6;
    id.icntl[3] = 3;
    MUMPS_INT irn[1] = {1};
    MUMPS_INT jcn[1] = {1};
    double a[1] = {2.0};
    double rhs[1] = {4.0};
    id.n = 1;
    id.nnz = 1;
    id.irn = irn;
    id.jcn = jcn;
    id.a = a;
    id.rhs = rhs;
    id.job = 6;
    dmumps_c(&id);
    id.job = -2;
    dmumps_c(&id);
    return rhs[0];
}

} // namespace

TEST(StdoutRedirect, KeepsLibraryTextOffStandardOutputAndRestoresIt)
{
    solver_test::StdoutCapture out;
    double solution = 0.0;
    {
        solver::StdoutRedirect redirect;
        std::printf("stdio text\n");
        std::cout << "iostream text" << std::endl;
        solution = mumpsWithOutput();
        std::printf("unflushed stdio text");
    }
    std::printf("own text\n");
    std::cout << "own stream text\n";
    EXPECT_EQ(out.text(), "own text\nown stream text\n");
    EXPECT_DOUBLE_EQ(solution, 2.0);
}

// CSDP prints and calls exit(10) when malloc fails, SDPA exit(0) on states
// it cannot go on from: inside a library call either ends the run with
// status 1 and a line that says so, after the library's text; an exit of
// the program's own outside one keeps its status.
TEST(StdoutRedirect, AnExitFromInsideALibraryCallEndsTheRunAsAnError)
{
    EXPECT_EXIT(
        {
            solver::StdoutRedirect redirect;
            std::printf("Storage allocation failed!\n");
            std::exit(10);
        },
        ::testing::ExitedWithCode(1),
        "^Storage allocation failed!\n\\[ EE \\] The SDP library ended the run during a solve, most likely for want of "
        "memory \\(its own message, if any, is above\\)\n$");
    EXPECT_EXIT(
        {
            solver::StdoutRedirect redirect;
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "The SDP library ended the run");
    EXPECT_EXIT(
        {
            { solver::StdoutRedirect redirect; }
            std::exit(10);
        },
        ::testing::ExitedWithCode(10), "^$");
}

// SDPA prints and aborts when new fails, in its worker threads as well as
// in the thread that called it: inside a library call, from either, the
// run ends as on an exit there, after the library's text (which it left
// in a buffer); abort outside one is left as it is.
TEST(StdoutRedirect, AnAbortFromInsideALibraryCallEndsTheRunAsAnError)
{
    const char* const ended = "^Memory Exhausted \\(bad_alloc\\)\n\\[ EE \\] The SDP library ended the run during a "
                              "solve, most likely for want of memory \\(its own message, if any, is above\\)\n$";
    const auto exhausted = [] {
        std::cout << "Memory Exhausted (bad_alloc)\n";
        std::abort();
    };
    EXPECT_EXIT(
        {
            solver::StdoutRedirect redirect;
            exhausted();
        },
        ::testing::ExitedWithCode(1), ended);
    EXPECT_EXIT(
        {
            solver::StdoutRedirect redirect;
            std::thread worker(exhausted);
            worker.join();
        },
        ::testing::ExitedWithCode(1), ended);
    EXPECT_EXIT(
        {
            { solver::StdoutRedirect redirect; }
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "^$");
}
