/*
 * Shrinks each constraint to the indices its expression uses. The problem-wide preprocess and
 * refine both run reduce, which cuts a copy of every constraint and rebuilds the problem from
 * those whose expression is not zero. The solution and the aggressive flag play no part, so the
 * outcome depends on the problem alone.
 */
#include "solver/lmi/lmi_dimension_reduzer.h"

#include <cstdint>
#include <vector>

#include "math/lin_mat_term.h"
#include "utils/exception.h"

namespace solver {

namespace {


// The indices whose row or column some term of the expression touches.
std::vector<bool> touched(const math::LinMatExpr& expression, std::uint32_t dimension)
{
    std::vector<bool> result(dimension, false);
    for (const math::LinMatTerm& term : expression) {
        if (term.isTypeNone()) {
            continue;
        }
        // A product term counts as touching every index, so its constraint keeps its full
        // dimension.
        if (term.isTypeProduct()) {
            return std::vector<bool>(dimension, true);
        }
        if (!term.isTypeScalar() && !term.isTypeConstant()) {
            throw utils::InternalError("unhandled case");
        }
        term.matrix().forEachNonZero([&result, dimension](std::uint32_t r, std::uint32_t c, const math::Decimal&) {
            if (r < dimension && c < dimension) {
                // An off-diagonal entry needs both its indices: in dimension 4, a lone entry at
                // (0, 2) keeps 0 and 2 and gives a constraint of dimension 2.
                result[r] = true;
                result[c] = true;
            }
        });
    }
    return result;
}

math::LinMatExpr restricted(const math::LinMatExpr& expression, const std::vector<std::uint32_t>& kept)
{
    math::LinMatExpr result;
    for (const math::LinMatTerm& term : expression) {
        result += term.subterm(kept);
    }
    return result;
}

} // namespace

LMIDimensionReduzer::~LMIDimensionReduzer() = default;

bool LMIDimensionReduzer::preprocess(optimization::LMIConstraint& constraint)
{
    std::vector<std::uint32_t> kept;
    const std::vector<bool> used = touched(constraint.expression(), constraint.dimension());
    for (std::uint32_t i = 0; i < constraint.dimension(); ++i) {
        if (used[i]) {
            kept.push_back(i);
        }
    }
    if (kept.size() == constraint.dimension()) {
        return false;
    }
    // The dimension stays as it was here; the zero expression is what makes reduce drop the
    // constraint.
    if (kept.empty()) {
        constraint.expression(math::LinMatExpr());
        constraint.gap(math::LinMatExpr());
        return true;
    }
    optimization::LMIConstraint reduced(static_cast<unsigned>(kept.size()), constraint.necessity());
    reduced.expression(restricted(constraint.expression(), kept));
    // The gap is cut to the indices chosen from the expression, so both keep matching rows and
    // columns.
    reduced.gap(restricted(constraint.gap(), kept));
    constraint = reduced;
    return true;
}

bool LMIDimensionReduzer::reduce(optimization::LMIProblem& problem)
{
    bool changed = false;
    optimization::LMIProblem result;
    for (const optimization::LMIConstraint& constraint : problem.constraints()) {
        optimization::LMIConstraint copy(constraint);
        // The call stands left of the || so that it still runs once changed is true.
        changed = preprocess(copy) || changed;
        if (!copy.expression().isZero()) {
            result.addConstraint(copy);
        }
    }
    problem = result;
    return changed;
}

void LMIDimensionReduzer::preprocess(optimization::LMIProblem& problem)
{
    reduce(problem);
}

bool LMIDimensionReduzer::refine(optimization::LMIProblem& problem, LMISolution&, bool)
{
    return reduce(problem);
}

void LMIDimensionReduzer::postprocess(LMISolution&) {}

} // namespace solver
