/*
 * Tries to prove that a mode's flows and self-loops cannot lead from one region to another. The
 * public query wraps the self-loops in a markable list and starts a depth-first search over them.
 * Each step of that search poses barrier problems to the solver, first for the target and then for
 * the guards of the unmarked loops. A refutation of the whole needs every one of these branches
 * refuted, and the first answer other than IS_FALSE ends the search.
 */
#include "methods/barrier_checker.h"

#include <set>

#include "math/decimal.h"
#include "math/parameter.h"
#include "math/relation_type.h"
#include "math/symbol.h"
#include "model/algebra.h"
#include "model/lf_template.h"
#include "optimization/constraint.h"
#include "optimization/stability_problem.h"
#include "solver/stability/stability_solution.h"
#include "utils/exception.h"

namespace methods {

namespace {

using optimization::PolynomialConstraint;
using math::ParamPolynomial;

ParamPolynomial constant(const math::Decimal& value)
{
    return ParamPolynomial(value, math::ParamMonomial::getDefaultParameter());
}

// expression - 1/1000000 >= 0 wherever both regions hold.
PolynomialConstraint bound(const ParamPolynomial& expression, const model::CGRegion& first,
                           const model::CGRegion& second)
{
    // With this margin the two level conditions read V <= s - 1/1000000 and V >= s + 1/1000000.
    // They stay 2/1000000 apart, so no state can meet both.
    static const ParamPolynomial gap = constant(math::Decimal(-1) / math::Decimal(1000000));
    PolynomialConstraint result(expression, gap, math::RelationType::GE,
                                optimization::ConstraintNecessity::SOFT);
    // The constraints of both regions become premises of one inequality, so it has to hold only on
    // their intersection.
    result.addPremises(first.begin(), first.end());
    result.addPremises(second.begin(), second.end());
    return result;
}

} // namespace

std::ostream& operator<<(std::ostream& os, MethodAnswer answer)
{
    switch (answer) {
    case MethodAnswer::IS_TRUE:
        return os << "true";
    case MethodAnswer::IS_FALSE:
        return os << "false";
    case MethodAnswer::UNKNOWN:
        return os << "unknown";
    }
    return os;
}

BarrierChecker::~BarrierChecker() = default;

MethodAnswer BarrierChecker::backwardReachable(const model::CGRegion&, const model::CGMode&,
                                               const model::CGRegion&) const
{
    throw utils::NotYetImplementedException("NotYetImplemented");
}

SimpleBarrierChecker::SimpleBarrierChecker(const SolverPtr& solver) : solver_(solver)
{
    // directReachable calls the solver without testing it, so a null one is refused here.
    if (!solver_) {
        throw utils::NullPointerException("The barrier checker needs a solver");
    }
}

SimpleBarrierChecker::~SimpleBarrierChecker() = default;

std::shared_ptr<SimpleBarrierChecker> SimpleBarrierChecker::create(const SolverPtr& solver)
{
    return std::make_shared<SimpleBarrierChecker>(solver);
}

MethodAnswer SimpleBarrierChecker::reachable(const model::CGRegion& from, const model::CGMode& mode,
                                             const model::CGRegion& to) const
{
    // The marks live in this local list, so the mode itself stays unchanged and every query starts
    // with all loops unmarked.
    SubEdges selfloops;
    for (const model::CGSubEdge& selfloop : mode.selfloops()) {
        selfloops.emplace_back(selfloop);
    }
    return recursiveReachable(from, model::CGUpdate(), mode.submodes(), selfloops, to);
}

// The flows alone must not reach the target; then each self-loop whose guard
// the flows may reach starts a new search from the states it jumps to. The
// states after a self-loop are the same on every path, so a path need not
// pass one twice.
MethodAnswer SimpleBarrierChecker::recursiveReachable(const model::CGRegion& from, const model::CGUpdate& update,
                                                      const SubModes& submodes, SubEdges& selfloops,
                                                      const model::CGRegion& to) const
{
    const MethodAnswer direct = directReachable(from, update, submodes, to);
    // UNKNOWN ends the search as well: following loops can only add ways to reach the target,
    // never refute the direct one.
    if (direct != MethodAnswer::IS_FALSE) {
        return direct;
    }
    for (AnnotableSubEdge& selfloop : selfloops) {
        if (selfloop.marked) {
            continue;
        }
        const model::CGRegion& guard = selfloop.subedge.region();
        // Only a refuted guard rules the loop out. UNKNOWN counts as reachable, which may cost a
        // further search but cannot produce a wrong refutation.
        if (directReachable(from, update, submodes, guard) == MethodAnswer::IS_FALSE) {
            continue;
        }
        // The mark holds only during the recursion, so the loop is free again for sibling paths.
        // Loops A and B give the paths A, A B, B and B A. Each level marks one more loop, which
        // bounds the depth by the number of loops.
        selfloop.marked = true;
        const MethodAnswer after =
            recursiveReachable(guard, selfloop.subedge.update(), submodes, selfloops, to);
        selfloop.marked = false;
        if (after != MethodAnswer::IS_FALSE) {
            return after;
        }
    }
    // Reached only when the flows alone are refuted and each unmarked loop has either a refuted
    // guard or a refuted continuation.
    return MethodAnswer::IS_FALSE;
}

// A barrier V with level s: V <= s on the states the update yields from the
// source region, V >= s on the target region, both with a small margin, and
// V not growing along any flow on its region.
MethodAnswer SimpleBarrierChecker::directReachable(const model::CGRegion& from, const model::CGUpdate& update,
                                                   const SubModes& submodes, const model::CGRegion& to) const
{
    std::set<math::Symbol> vars;
    from.collectVariables(vars);
    to.collectVariables(vars);
    for (const model::CGSubMode& submode : submodes) {
        submode.collectVariables(vars);
    }
    optimization::StabilityProblem problem(vars);

    // The level is a parameter rather than a fixed number, so the solver chooses it together with
    // the coefficients of V.
    const math::Parameter s("s", math::Parameter::POSITIVE, 1.0, false, math::Parameter::ResolutionType::NONE);
    const ParamPolynomial level(math::Decimal(1), s);
    const model::LFTemplate barrier = problem.generateLyapunovTemplate(true, 0.0);
    // V after the jump, written in the variables before it: with V = x^2 and the update x := 2x
    // this becomes 4x^2. That is why the source region, which describes states before the jump,
    // can serve as its premise below.
    ParamPolynomial afterJump = barrier.polynomial();
    if (!update.isEmpty()) {
        afterJump.substituteSymbol(update.updatePerVariable());
    }

    // All submodes share one V and one level. A barrier fitted to each submode alone would prove
    // nothing about a run that switches between them.
    for (const model::CGSubMode& submode : submodes) {
        problem.addConstraint(bound(level - afterJump, from, submode.region()));
        problem.addConstraint(bound(barrier.polynomial() - level, to, submode.region()));
        problem.addType2Constraint(barrier, submode.dynamic(), submode.region());
    }

    const std::shared_ptr<solver::StabilitySolution> solution = solver_->solve(problem);
    // A missing or unusable solution only means that no barrier of this template was found, which
    // does not show that the target is reached.
    return solution && solution->isGood() ? MethodAnswer::IS_FALSE : MethodAnswer::UNKNOWN;
}

} // namespace methods
