#ifndef KORVANTH_SOLVER_Z3_CHECK_H
#define KORVANTH_SOLVER_Z3_CHECK_H

#include <map>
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

typedef math::TPolynomial<math::Symbol, math::Decimal> Z3Polynomial;
typedef math::Relation<Z3Polynomial> Z3Premise;

// How long Z3 may think about one constraint. Running out of time is an
// "unknown", which never counts as a proof.
const unsigned Z3_QUERY_TIME_LIMIT_MS = 10000;

// Whether `value`, the exact value of an expression at some point, breaks
// the relation `value type 0` beyond the margin: ">=" below the margin, ">"
// at or below it, "==" anywhere but 0. The SMT query asserts exactly this
// negation, so the recheck of its model and the query agree.
bool violatesRelation(math::RelationType type, const math::Decimal& value, const math::Decimal& margin);

// One question for Z3: is there a point that satisfies every premise and
// violates `expression type 0` (in the sense of violatesRelation)?
struct Z3Query {
    Z3Polynomial expression;
    math::RelationType type;
    std::vector<Z3Premise> premises;
    math::Decimal margin;
    // The coordinates of a counterexample point to read from the model, on
    // top of the expression's own variables.
    std::set<math::Symbol> coordinates;
    unsigned timeLimitMs;
};

// Z3's answer. UNSAT is the only proof that the relation holds. SAT comes
// with the point and the expression's exact value there, unless reading
// them failed. MAYBE_SAT means Z3 did not decide. `failure` explains every
// answer that is not a clean UNSAT or SAT: an exception of Z3, an "unknown"
// (a timeout among them), a model value that is no rational number, or a
// model that does not confirm the violation on recheck.
struct Z3Answer {
    SATResult result = SATResult::MAYBE_SAT;
    std::map<math::Symbol, math::Decimal> point;
    math::Decimal error;
    bool hasError = false;
    std::string failure;
};

// Asks Z3, in a context of its own that ends with the call. Never throws
// for a failure of Z3; it becomes the answer's `failure`.
Z3Answer checkWithZ3(const Z3Query& query);

} // namespace solver

#endif
