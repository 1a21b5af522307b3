#ifndef KORVANTH_SOLVER_BACKENDS_Z3_CHECK_H
#define KORVANTH_SOLVER_BACKENDS_Z3_CHECK_H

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
#include "solver/solver_solution.h"

namespace solver {

// How much Z3 may do for one constraint. The resource limit counts Z3's own
// steps (its "rlimit"), so a busy machine does not stop a query sooner, as a
// time limit would. (Z3's strategy for nonlinear arithmetic still moves on
// from one tactic to the next after fixed times of its own, 5 s and 10 s.)
// The limit lies well above what the queries of our benchmarks took: at
// most 2.5 million steps for those decided within 10 s, up to 11 million
// for those Z3 decided after its own 15 s. The wall-clock watchdog is a
// last resort for a check that stops counting. Reaching either limit is an
// "unknown", which never counts as a proof.
const unsigned Z3_QUERY_RESOURCE_LIMIT = 20000000;
const unsigned Z3_QUERY_WATCHDOG_MS = 120000;

struct Z3Limits {
    // 0 sets no limit.
    unsigned resourceLimit = Z3_QUERY_RESOURCE_LIMIT;
    // 0 interrupts the check from its start on.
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
};

// A Z3 context for a series of queries, each asked of a solver of its own
// so that no query sees another's assertions. The first check in a context
// costs more than most of our queries; the later ones do not pay it again.
// Not for use by two threads at once.
class Z3Session {
public:
    Z3Session();
    ~Z3Session();
    Z3Session(const Z3Session&) = delete;
    Z3Session& operator=(const Z3Session&) = delete;

    // Never throws for a failure of Z3; it becomes the answer's `failure`.
    Z3Answer check(const Z3Query& query);

private:
    class Context;
    // Made at the first query; replaced after a failure or an interrupt.
    std::unique_ptr<Context> context_;
};

// Asks Z3 in the session of this process, one query at a time.
Z3Answer checkWithZ3(const Z3Query& query);

} // namespace solver

#endif
