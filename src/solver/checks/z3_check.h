#ifndef KORVANTH_SOLVER_CHECKS_Z3_CHECK_H
#define KORVANTH_SOLVER_CHECKS_Z3_CHECK_H

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "math/decimal.h"
#include "math/polynomial.h"
#include "math/relation.h"
#include "math/relation_type.h"
#include "math/symbol.h"
#include "solver/base/cannot_run.h"
#include "solver/base/solver_solution.h"
#include "utils/non_copyable.h"

namespace solver {

// How much Z3 may do for one constraint. The resource limit counts Z3's own
// steps (its "rlimit"), so a busy machine does not stop a query sooner, as a
// time limit would. (Z3's strategy for nonlinear arithmetic still moves on
// from one tactic to the next after fixed times of its own, 5 s and 10 s.)
// The limit lies well above what the queries of our benchmarks took: at
// most 2.5 million steps for those decided within 10 s, up to 11 million
// for those Z3 decided after its own 15 s. The wall-clock watchdog is a
// last resort for a check that stops counting: Z3 does not count, nor heed
// an interrupt, everywhere, so every check runs in a process of its own,
// which is killed at the watchdog's limit. Reaching either limit is an
// "unknown", which never counts as a proof.
const unsigned Z3_QUERY_RESOURCE_LIMIT = 20000000;
const unsigned Z3_QUERY_WATCHDOG_MS = 120000;

// How much Z3 may do in one run, all queries together, in the same units as
// the limit of one query. A refinement round with several constraints that
// Z3 cannot decide would otherwise spend the limit of each, round after
// round. Once the budget is spent no further query is asked, and every
// constraint left to check is undecided, as one that reached its own limit
// is. No run of the test suite or of the benchmarks spends more than 7000
// steps, so they are left as they were. A query that the watchdog stops, or
// that ends without saying what it spent, is charged its whole limit: three
// such queries spend the budget, so that a run spends at most some six
// minutes in checks that do not finish.
const unsigned long long Z3_RUN_RESOURCE_BUDGET = 3ULL * Z3_QUERY_RESOURCE_LIMIT;

struct Z3Limits {
    // 0 sets no limit.
    unsigned resourceLimit = Z3_QUERY_RESOURCE_LIMIT;
    // 0 stops the check at once.
    unsigned watchdogMs = Z3_QUERY_WATCHDOG_MS;
};

// Whether `value`, the exact value of an expression at some point, breaks
// the relation `value type 0` beyond the margin: ">=" below the margin, ">"
// at or below it, "==" anywhere but 0. The SMT query asserts exactly this
// negation, so the recheck of its model and the query agree.
bool violatesRelation(math::RelationType type, const math::Decimal& value, const math::Decimal& margin);

// One question for Z3: is there a point that satisfies every premise and
// violates `expression type 0` (in the sense of violatesRelation)?
struct Z3Query {
    math::Polynomial expression;
    math::RelationType type;
    std::vector<math::PolynomialRelation> premises;
    math::Decimal margin;
    // The coordinates of a counterexample point to read from the model, on
    // top of the expression's own variables.
    std::set<math::Symbol> coordinates;
    Z3Limits limits;
};

// Z3's answer. UNSAT is the only proof that the relation holds. SAT comes
// with the point and the expression's exact value there, unless reading
// them failed. MAYBE_SAT means Z3 did not decide. `failure` explains every
// answer that is not a clean UNSAT or SAT: an exception of Z3, an "unknown"
// (a limit reached among them), a model value that is no rational number, or
// a model that does not confirm the violation on recheck.
struct Z3Answer {
    SATResult result = SATResult::MAYBE_SAT;
    std::map<math::Symbol, math::Decimal> point;
    math::Decimal error;
    bool hasError = false;
    std::string failure;
    // Z3 was not asked: the session's budget was already spent.
    bool notAsked = false;
    // This answer spent what was left of the session's budget: true for one
    // answer of a session at most.
    bool spentBudget = false;
};

// The message of a run that ended because memory ran out in a check's
// process (see utils::WorkerOutOfMemory).
extern const char* const Z3_CHECK_OUT_OF_MEMORY;

// A Z3 context for a series of queries, each asked of a solver of its own,
// in a process forked for it, so that no query sees another's assertions,
// a check that does not stop can be stopped, and the memory a check took is
// given back when it ends. Not for use by two threads at once.
// Every query of a session draws on one budget of Z3 steps (see
// Z3_RUN_RESOURCE_BUDGET); each query's own limit stays in force.
class Z3Session {
public:
    explicit Z3Session(unsigned long long budget = Z3_RUN_RESOURCE_BUDGET);
    ~Z3Session();
    Z3Session(const Z3Session&) = delete;
    Z3Session& operator=(const Z3Session&) = delete;

    // Never throws for a failure of Z3; it becomes the answer's `failure`.
    // Memory that runs out raises std::bad_alloc (utils::WorkerOutOfMemory
    // when it ran out in the check's process), and a check that the system
    // does not let run (its process, its pipe, or the thread that Z3 starts
    // inside it for its tactics' time limits) raises CannotRun; neither
    // spends the budget. A check asked while the process runs a second
    // thread raises utils::InternalError: a forked copy of the process is
    // safe with one thread alone.
    Z3Answer check(const Z3Query& query);

    unsigned long long budget() const { return budget_; }
    // What is left of the budget.
    unsigned long long remaining() const { return remaining_; }

private:
    class Context;
    // Made at the first query; replaced after a failure.
    std::unique_ptr<Context> context_;
    unsigned long long budget_;
    unsigned long long remaining_;
};

// For tests alone: while one lives, a session of this thread that makes its
// Z3 context gets none, as when memory runs out in Z3_mk_context_rc.
class FailingZ3Contexts : utils::NonCopyable<FailingZ3Contexts> {
public:
    FailingZ3Contexts();
    ~FailingZ3Contexts();
};

// Asks Z3 in the session of this process, one query at a time: the queries
// of a run share its budget.
Z3Answer checkWithZ3(const Z3Query& query);

} // namespace solver

#endif
