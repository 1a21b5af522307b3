#include <dirent.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <new>
#include <sstream>
#include <string>
#include <thread>

#include <gmpxx.h>
#include <gtest/gtest.h>

#include "solver/checks/z3_check.h"
#include "support/error_message.h"
#include "system_limits.h"
#include "utils/out_of_memory.h"

namespace {

using math::Decimal;
using math::RelationType;
using solver::SATResult;
using solver::Z3Answer;
using math::Polynomial;
using Premise = math::PolynomialRelation;
using solver::Z3Query;
using solver_test::addressSpaceInUse;
using solver_test::ended;
using solver_test::processStatus;
using solver_test::within;

const math::Symbol x("x", false, math::SymbolType::STATE);
const math::Symbol y("y", false, math::SymbolType::STATE);
const math::Symbol z("z", false, math::SymbolType::STATE);

Polynomial power(const math::Symbol& s, unsigned e, const Decimal& c = Decimal(1)) { return Polynomial(s, e, c); }
Polynomial constant(const Decimal& c) { return Polynomial(c); }

Z3Answer ask(const Polynomial& e, RelationType type, std::vector<Premise> premises = {},
             const Decimal& margin = Decimal(0), std::set<math::Symbol> coordinates = {},
             solver::Z3Limits limits = solver::Z3Limits())
{
    return solver::checkWithZ3(Z3Query{e, type, premises, margin, coordinates, limits});
}

TEST(Z3Check, AnExpressionThatHoldsEverywhereIsProvenByUnsat)
{
    const Z3Answer a = ask(power(x, 2) + constant(1), RelationType::GE);
    EXPECT_EQ(a.result, SATResult::UNSAT);
    EXPECT_EQ(a.failure, "");
    EXPECT_TRUE(a.point.empty());
}

TEST(Z3Check, AViolationUnderAPremiseComesWithItsPointAndError)
{
    const Z3Answer a = ask(power(x, 1) - constant(1), RelationType::GE, {Premise(power(x, 1), RelationType::GE)});
    ASSERT_EQ(a.result, SATResult::SAT);
    EXPECT_EQ(a.failure, "");
    ASSERT_EQ(a.point.size(), 1u);
    const Decimal px = a.point.at(x);
    EXPECT_GE(px, Decimal(0));
    EXPECT_LT(px, Decimal(1));
    ASSERT_TRUE(a.hasError);
    EXPECT_EQ(a.error, px - Decimal(1));
}

// The premise pins x to the value, Z3 must find exactly that value, and the
// expression must be exactly 1 there: any rounding on the way in or out
// shows.
TEST(Z3Check, ValuesCrossToZ3AndBackExactly)
{
    const mpz_class big = mpz_class(1) << 100;
    const std::vector<Decimal> values = {Decimal(0.1),   Decimal(1e-20),           Decimal(big),
                                         -Decimal(big),  Decimal(mpq_class(-7, 3)), Decimal(mpq_class(big + 1, big))};
    for (const Decimal& v : values) {
        SCOPED_TRACE(v);
        const Polynomial e = power(x, 1) - constant(v) + constant(1);
        const Z3Answer a = ask(e, RelationType::EQ, {Premise(power(x, 1) - constant(v), RelationType::EQ)});
        ASSERT_EQ(a.result, SATResult::SAT);
        EXPECT_EQ(a.failure, "");
        EXPECT_EQ(a.point.at(x), v);
        EXPECT_EQ(a.error, Decimal(1));
    }
}

// x pinned at the margin -1e-20 itself: ">=" holds there, ">" does not.
TEST(Z3Check, TheMarginIsComparedExactlyAndByTheRelation)
{
    const Decimal margin(-1e-20);
    const std::vector<Premise> atMargin = {Premise(power(x, 1) - constant(margin), RelationType::EQ)};
    EXPECT_EQ(ask(power(x, 1), RelationType::GE, atMargin, margin).result, SATResult::UNSAT);
    const Z3Answer strict = ask(power(x, 1), RelationType::GT, atMargin, margin);
    EXPECT_EQ(strict.result, SATResult::SAT);
    EXPECT_EQ(strict.failure, "");
    EXPECT_EQ(strict.error, margin);
    // Margin 0 asks for the exact relation.
    EXPECT_EQ(ask(power(x, 1), RelationType::GE, atMargin, Decimal(0)).result, SATResult::SAT);
}

TEST(Z3Check, AnEqualityViolatedAboveZeroIsAViolation)
{
    const Z3Answer a = ask(power(x, 2) + constant(1), RelationType::EQ);
    ASSERT_EQ(a.result, SATResult::SAT);
    EXPECT_EQ(a.failure, "");
    EXPECT_GT(a.error, Decimal(0));
}

TEST(Z3Check, AModelValueThatIsNoRationalIsAFailureNotAProof)
{
    const Z3Answer a = ask(power(x, 1) - constant(2), RelationType::GE,
                           {Premise(power(x, 3) - constant(2), RelationType::EQ)});
    EXPECT_EQ(a.result, SATResult::SAT);
    EXPECT_NE(a.failure.find("model value of x is not a rational number"), std::string::npos) << a.failure;
    EXPECT_TRUE(a.point.empty());
    EXPECT_FALSE(a.hasError);
}

TEST(Z3Check, CoordinatesOutsideTheExpressionAreReadToo)
{
    const Z3Answer a = ask(power(x, 1) - constant(1), RelationType::GE, {Premise(power(x, 1), RelationType::GE)},
                           Decimal(0), {x, y});
    ASSERT_EQ(a.result, SATResult::SAT);
    EXPECT_EQ(a.failure, "");
    EXPECT_EQ(a.point.size(), 2u);
    EXPECT_EQ(a.point.count(y), 1u);
}

// A satisfiable nonlinear system that takes Z3 more than a million steps of
// its resource count (a second or more).
Z3Query theSlowQuery(solver::Z3Limits limits)
{
    const Polynomial e = power(x, 2) * power(y, 1) - power(z, 3) * power(x, 1) +
                           power(y, 3, Decimal(7)) * power(z, 1) - constant(3);
    const std::vector<Premise> premises = {
        Premise(e, RelationType::GE),
        Premise(power(x, 2) * power(y, 2) * power(z, 1) - constant(5), RelationType::GT),
        Premise(constant(30) - power(x, 2) - power(y, 2) - power(z, 2), RelationType::GT)};
    return Z3Query{e, RelationType::GT, premises, Decimal(0), {}, limits};
}

// The resource count does not depend on the machine's load: a small limit
// stops the query every time, and stopping is no proof.
TEST(Z3Check, ReachingTheResourceLimitIsAnUndecidedAnswer)
{
    const Z3Answer a = solver::checkWithZ3(theSlowQuery({1000, solver::Z3_QUERY_WATCHDOG_MS}));
    EXPECT_EQ(a.result, SATResult::MAYBE_SAT);
    EXPECT_EQ(a.failure, "no decision (max. resource limit exceeded)");
    EXPECT_TRUE(a.point.empty());
}

// A watchdog limit of 0 stops the check before it could have ended, every
// time: a check that got through once would run to its end, a point. Each
// stopped check is charged its whole limit: a session of its own has the
// budget for all of them.
TEST(Z3Check, TheWatchdogStopsTheCheckEveryTime)
{
    solver::Z3Session session(21ULL * solver::Z3_QUERY_RESOURCE_LIMIT);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const Z3Answer a = session.check(theSlowQuery({solver::Z3_QUERY_RESOURCE_LIMIT, 0}));
        EXPECT_EQ(a.result, SATResult::MAYBE_SAT);
        EXPECT_EQ(a.failure, "no decision (timeout)");
    }
    // The session stays usable after its checks were stopped.
    EXPECT_EQ(session.check(Z3Query{power(x, 2) + constant(1), RelationType::GE, {}, Decimal(0), {}, {}}).result,
              SATResult::UNSAT);
}

// A quartic form in four variables (from a run's check) on whose violation
// Z3's nonlinear arithmetic spends minutes.
Z3Query theLongQuery(solver::Z3Limits limits)
{
    const math::Symbol p("p", false, math::SymbolType::STATE);
    const math::Symbol q("q", false, math::SymbolType::STATE);
    const math::Symbol r("r", false, math::SymbolType::STATE);
    const math::Symbol s("s", false, math::SymbolType::STATE);
    struct Term {
        const char* coefficient;
        unsigned p, q, r, s;
    };
    const Term terms[] = {
        {"1825799453426599/9007199254740992", 0, 0, 2, 2},   {"3466161110170945/18014398509481984", 0, 2, 0, 2},
        {"3466161110170943/18014398509481984", 2, 0, 0, 2},  {"-1198132541433709/36028797018963968", 0, 2, 2, 0},
        {"-2396265082867405/72057594037927936", 2, 0, 2, 0}, {"2278266464630685/9007199254740992", 0, 0, 4, 0},
        {"4313561499201209/144115188075855872", 3, 1, 0, 0}, {"4931901269603199/18014398509481984", 2, 2, 0, 0},
        {"-8627122998402439/288230376151711744", 1, 3, 0, 0}, {"2730206762629687/18014398509481984", 0, 4, 0, 0},
        {"5460413525259371/36028797018963968", 4, 0, 0, 0},  {"718848606142459/9223372036854775808", 0, 0, 0, 2},
        {"4183938768057529/36028797018963968", 0, 0, 2, 0},  {"1049847696049063/9007199254740992", 0, 2, 0, 0},
        {"2099695392098127/18014398509481984", 2, 0, 0, 0},
    };
    Polynomial e;
    for (const Term& t : terms) {
        Polynomial term = constant(Decimal(mpq_class(t.coefficient)));
        const std::pair<const math::Symbol*, unsigned> factors[] = {{&p, t.p}, {&q, t.q}, {&r, t.r}, {&s, t.s}};
        for (const auto& factor : factors) {
            if (factor.second != 0) {
                term = term * power(*factor.first, factor.second);
            }
        }
        e = e + term;
    }
    return Z3Query{e, RelationType::GE, {}, Decimal(0), {}, limits};
}

std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        ADD_FAILURE() << "cannot list /proc";
        return children;
    }
    while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
        char state = 0;
        pid_t itsParent = 0;
        if (pid > 0 && processStatus(pid, state, itsParent) && itsParent == parent) {
            children.push_back(pid);
        }
    }
    ::closedir(proc);
    return children;
}

// A watchdog of a few hundred milliseconds stops a check that would run for
// minutes, and its process is killed and reaped, not left behind.
TEST(Z3Check, TheWatchdogKillsARunningCheck)
{
    solver::Z3Session session;
    const Z3Answer a = session.check(theLongQuery({0, 300}));
    EXPECT_EQ(a.result, SATResult::MAYBE_SAT);
    EXPECT_EQ(a.failure, "no decision (timeout)");
    EXPECT_TRUE(a.point.empty());
    EXPECT_EQ(childrenOf(::getpid()), std::vector<pid_t>());
}

// While it lives, processes orphaned below this one become its children
// (so that it can reap them) instead of init's.
class AdoptingOrphans {
public:
    AdoptingOrphans()
    {
        ::prctl(PR_GET_CHILD_SUBREAPER, &before_);
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    ~AdoptingOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, before_); }

private:
    int before_ = 0;
};

// Starts a process that asks the long query with the watchdog's limit and
// waits for the answer; returns its pid and, in `check`, that of the
// check's process once it runs (0 when none showed up).
pid_t startAsking(unsigned watchdogMs, pid_t& check)
{
    const pid_t asker = ::fork();
    if (asker == 0) {
        solver::Z3Session session;
        static_cast<void>(session.check(theLongQuery({0, watchdogMs})));
        ::_exit(0);
    }
    check = 0;
    if (asker > 0) {
        within(120, [&] {
            const std::vector<pid_t> children = childrenOf(asker);
            check = children.empty() ? 0 : children.front();
            return check != 0 || ended(asker);
        });
    }
    return asker;
}

// A check ends when nothing waits for its answer any more: when the process
// that asked it is gone, whatever ended it, and when that process lives on
// but cannot watch (stopped), by the check's own limit of CPU time, a few
// seconds above the watchdog's.
TEST(Z3Check, ACheckEndsWhenNothingWaitsForItsAnswer)
{
    struct Case {
        const char* name;
        int signal;
        unsigned watchdogMs;
        int boundS;
    };
    const Case cases[] = {
        {"killed", SIGKILL, solver::Z3_QUERY_WATCHDOG_MS, 120},
        {"terminated", SIGTERM, solver::Z3_QUERY_WATCHDOG_MS, 120},
        {"interrupted", SIGINT, solver::Z3_QUERY_WATCHDOG_MS, 120},
        // Some 4 s of CPU time, however long the machine takes to give them.
        {"stopped", SIGSTOP, 1000, 300},
    };
    const AdoptingOrphans adopting;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pid_t check = 0;
        const pid_t asker = startAsking(c.watchdogMs, check);
        ASSERT_GT(asker, 0);
        EXPECT_NE(check, 0) << "no check started";
        ::kill(asker, c.signal);
        if (check != 0 && !within(c.boundS, [&] { return ended(check); })) {
            ADD_FAILURE() << "the check outlived the process that asked it";
            ::kill(check, SIGKILL);
        }
        ::kill(asker, SIGKILL);
        ::waitpid(asker, nullptr, 0);
        // Once the asker is reaped, an orphaned check is this process's.
        if (check != 0) {
            ::waitpid(check, nullptr, 0);
        }
    }
    EXPECT_EQ(childrenOf(::getpid()), std::vector<pid_t>());
}

// Memory that runs out in a check's process ends the run as memory that
// runs out anywhere: std::bad_alloc where the check was asked, which the
// run's top level turns into its message and status 1; never an answer, an
// undecided one included. The exception names the check, which a plain
// std::bad_alloc from the asking process would not. The asking process
// limits its address space to what it holds and a margin, and the check's
// process, a copy of it, outgrows the margin. The margins lead to
// different failures inside Z3 (here: an exception, a thread it cannot
// start and an "unknown" for want of memory), all of them the same
// out-of-memory ending.
TEST(Z3Check, MemoryThatRunsOutInACheckIsTheRunsOutOfMemory)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's allocator ends the process instead of failing an allocation";
#endif
    enum Outcome { OUT_OF_MEMORY, ANSWER, ASKERS_OUT_OF_MEMORY, OTHER_EXCEPTION, CHILD_LEFT, NO_LIMIT };
    for (const rlim_t marginMiB : {1, 6, 14}) {
        SCOPED_TRACE(marginMiB);
        const pid_t asker = ::fork();
        ASSERT_GE(asker, 0);
        if (asker == 0) {
            solver::Z3Session session;
            // The context is made before the limit, as in a run, whose
            // first check comes after the SDP library took its memory.
            static_cast<void>(session.check(Z3Query{power(x, 2) + constant(1), RelationType::GE, {}, Decimal(0), {}, {}}));
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = addressSpaceInUse() + (marginMiB << 20);
            if (limit.rlim_cur == marginMiB << 20 || ::setrlimit(RLIMIT_AS, &limit) != 0) {
                ::_exit(NO_LIMIT);
            }
            int outcome = OTHER_EXCEPTION;
            try {
                const Z3Answer a = session.check(theLongQuery({0, 300000}));
                std::fprintf(stderr, "answer: %s\n", a.failure.c_str());
                outcome = ANSWER;
            } catch (const utils::WorkerOutOfMemory& e) {
                if (std::string(e.what()) == solver::Z3_CHECK_OUT_OF_MEMORY) {
                    outcome = OUT_OF_MEMORY;
                }
            } catch (const std::bad_alloc&) {
                outcome = ASKERS_OUT_OF_MEMORY;
            } catch (...) {
            }
            if (!childrenOf(::getpid()).empty()) {
                outcome = CHILD_LEFT;
            }
            ::_exit(outcome);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(asker, &status, 0), asker);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), OUT_OF_MEMORY);
    }
}

// What a process that asks a check under a limit of tasks reports as its
// exit status.
enum LimitedOutcome {
    PROCESSES_MESSAGE = 10,
    THREADS_MESSAGE,
    OTHER_MESSAGE,
    BUDGET_CHARGED,
    AN_ANSWER,
    OTHER_EXCEPTION,
};

// Asks `query` in a process of its own under a limit of `tasks` (see
// runUnderTaskLimit) and returns what came of it.
int askUnderTaskLimit(rlim_t tasks, const Z3Query& query)
{
    return solver_test::runUnderTaskLimit(tasks, [&query] {
        solver::Z3Session session;
        try {
            const Z3Answer a = session.check(query);
            std::fprintf(stderr, "answer: %s\n", a.failure.c_str());
            return AN_ANSWER;
        } catch (const solver::CannotRun& e) {
            const std::string text = e.what();
            std::fprintf(stderr, "error: %s\n", text.c_str());
            if (session.remaining() != session.budget()) {
                return BUDGET_CHARGED;
            }
            const std::string limitOf = "Could not run a Z3 check: the limit on the number of ";
            const std::string reached = " is reached (ulimit -u, or the system's limit)";
            return text == limitOf + "processes" + reached ? PROCESSES_MESSAGE
                   : text == limitOf + "threads" + reached ? THREADS_MESSAGE
                                                           : OTHER_MESSAGE;
        } catch (...) {
            return OTHER_EXCEPTION;
        }
    });
}

// A check that the system does not let run (its process refused, or in it
// the thread Z3 starts for its tactics' time limits) is no answer, not even
// an undecided one: the run ends with a message that names the limit, and
// no step of the budget is charged for it. Here the limit of processes
// leaves the asking process none at all, then one, the check's own.
TEST(Z3Check, ACheckRefusedItsProcessEndsTheRunUncharged)
{
    const int outcome = askUnderTaskLimit(1, Z3Query{power(x, 2) + constant(1), RelationType::GE, {}, Decimal(0), {}, {}});
    if (outcome == solver_test::NOT_ARRANGED) {
        GTEST_SKIP() << "the limit of processes cannot be set so that it binds";
    }
    EXPECT_EQ(outcome, PROCESSES_MESSAGE);
}

TEST(Z3Check, ACheckRefusedItsThreadEndsTheRunUncharged)
{
    const int outcome =
        askUnderTaskLimit(2, theLongQuery({solver::Z3_QUERY_RESOURCE_LIMIT, solver::Z3_QUERY_WATCHDOG_MS}));
    if (outcome == solver_test::NOT_ARRANGED) {
        GTEST_SKIP() << "the limit of processes cannot be set to exactly one more task (this takes root)";
    }
    EXPECT_EQ(outcome, THREADS_MESSAGE);
}

// A forked copy of a process is safe with one thread alone: a check asked
// while another thread runs is refused as an internal error, before any
// process is started or any step is charged, and the session works on
// once the thread has ended.
TEST(Z3Check, ACheckIsNotForkedWhileASecondThreadRuns)
{
    const Z3Query easy{power(x, 2) + constant(1), RelationType::GE, {}, Decimal(0), {}, {}};
    solver::Z3Session session;
    std::promise<void> release;
    std::thread second([done = release.get_future()] { done.wait(); });
    EXPECT_EQ(test_support::messageOf<utils::InternalError>([&] { session.check(easy); }),
              "refusing to fork a Z3 check while the process runs 2 threads");
    release.set_value();
    second.join();
    EXPECT_EQ(session.remaining(), session.budget());
    EXPECT_EQ(childrenOf(::getpid()), std::vector<pid_t>());
    EXPECT_EQ(session.check(easy).result, SATResult::UNSAT);
}

// A context that Z3 cannot make (a null handle, as when memory runs out in
// Z3_mk_context_rc) ends the run for want of memory, instead of crashing
// in the first call on it; nothing is charged, and the session makes its
// context at the next check.
TEST(Z3Check, AContextThatCannotBeMadeRunsOutOfMemoryUntilOneCanBe)
{
    const Z3Query easy{power(x, 2) + constant(1), RelationType::GE, {}, Decimal(0), {}, {}};
    solver::Z3Session session;
    {
        const solver::FailingZ3Contexts failing;
        EXPECT_THROW(session.check(easy), std::bad_alloc);
    }
    EXPECT_EQ(session.remaining(), session.budget());
    EXPECT_EQ(session.check(easy).result, SATResult::UNSAT);
}

// The queries of a session share its budget, each within its own limit:
// the budget caps the limit of the query that reaches it, and once it is
// spent Z3 is not asked, so even a query that holds everywhere is
// undecided. A stopped query is charged its whole limit, however
// little it counted, so that checks that stop counting use it up too.
TEST(Z3Check, QueriesShareTheSessionsBudgetAndNoneIsProvenOnceItIsSpent)
{
    const Z3Query easy{power(x, 2) + constant(1), RelationType::GE, {}, Decimal(0), {}, {}};
    solver::Z3Session session(5000);
    const Z3Answer first = session.check(easy);
    EXPECT_EQ(first.result, SATResult::UNSAT);
    EXPECT_FALSE(first.spentBudget);
    const unsigned long long left = session.remaining();
    EXPECT_LT(left, 5000u);
    EXPECT_GT(left, 0u);

    const Z3Answer capped = session.check(theSlowQuery({solver::Z3_QUERY_RESOURCE_LIMIT, solver::Z3_QUERY_WATCHDOG_MS}));
    EXPECT_EQ(capped.result, SATResult::MAYBE_SAT);
    EXPECT_EQ(capped.failure, "no decision (max. resource limit exceeded)");
    EXPECT_TRUE(capped.spentBudget);
    EXPECT_FALSE(capped.notAsked);
    EXPECT_EQ(session.remaining(), 0u);

    for (int i = 0; i < 2; ++i) {
        const Z3Answer after = session.check(easy);
        EXPECT_EQ(after.result, SATResult::MAYBE_SAT);
        EXPECT_TRUE(after.notAsked);
        EXPECT_FALSE(after.spentBudget);
        EXPECT_EQ(after.failure, "no decision (the run's budget of Z3 steps is spent)");
    }

    solver::Z3Session watched(3 * 1000);
    EXPECT_EQ(watched.check(theSlowQuery({1000, 0})).failure, "no decision (timeout)");
    EXPECT_EQ(watched.remaining(), 2000u);
}

// One context serves many queries without one seeing another's assertions
// or changing its answer: the same answers and points as in contexts of
// their own, in whatever order.
TEST(Z3Check, ASessionAnswersAsFreshContextsDo)
{
    const std::vector<Z3Query> queries = {
        Z3Query{power(x, 1) - constant(1), RelationType::GE, {Premise(power(x, 1), RelationType::GE)},
                Decimal(0), {x, y}, {}},
        Z3Query{power(x, 2) + constant(1), RelationType::GE, {}, Decimal(0), {}, {}},
        Z3Query{power(x, 2) * power(y, 2) - power(x, 1) * power(y, 1, Decimal(3)) + power(z, 1), RelationType::GT,
                {Premise(power(z, 1) - power(x, 1), RelationType::GE),
                 Premise(constant(2) - power(y, 1), RelationType::GT)},
                Decimal(-1e-20), {}, {}},
        Z3Query{power(x, 1) - constant(2), RelationType::GE, {Premise(power(x, 3) - constant(2), RelationType::EQ)},
                Decimal(0), {}, {}},
        Z3Query{power(y, 4) - power(y, 2, Decimal(2)) + power(x, 2), RelationType::EQ,
                {Premise(power(y, 1) - constant(Decimal(0.1)), RelationType::GE)}, Decimal(0), {}, {}},
        Z3Query{power(x, 4) * power(y, 2) + power(x, 2) * power(y, 4) - power(x, 2) * power(y, 2, Decimal(3)) +
                    constant(Decimal(mpq_class(1, 2))),
                RelationType::GE, {}, Decimal(0), {}, {}},
    };
    std::vector<Z3Answer> alone;
    for (const Z3Query& q : queries) {
        alone.push_back(solver::Z3Session().check(q));
    }
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        for (std::size_t k = 0; k < queries.size(); ++k) {
            const std::size_t i = reversed ? queries.size() - 1 - k : k;
            SCOPED_TRACE(i);
            const Z3Answer a = solver::checkWithZ3(queries[i]);
            EXPECT_EQ(a.result, alone[i].result);
            EXPECT_EQ(a.point, alone[i].point);
            EXPECT_EQ(a.error, alone[i].error);
            EXPECT_EQ(a.failure, alone[i].failure);
        }
    }
}

TEST(Z3Check, ViolationOfARelationAgreesWithTheAssertedNegation)
{
    struct Case {
        RelationType type;
        double value;
        double margin;
        bool violated;
    };
    const Case cases[] = {
        {RelationType::GE, -1e-21, -1e-20, false}, {RelationType::GE, -1e-19, -1e-20, true},
        {RelationType::GE, -1e-20, -1e-20, false}, {RelationType::GT, -1e-20, -1e-20, true},
        {RelationType::GT, -1e-21, -1e-20, false}, {RelationType::GE, -1e-300, 0.0, true},
        {RelationType::EQ, 1e-300, -1e-20, true},  {RelationType::EQ, -1e-300, -1e-20, true},
        {RelationType::EQ, 0.0, -1e-20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(solver::violatesRelation(c.type, Decimal(c.value), Decimal(c.margin)), c.violated);
    }
}

} // namespace
