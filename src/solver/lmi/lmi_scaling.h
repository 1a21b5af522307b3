#ifndef KORVANTH_SOLVER_LMI_LMI_SCALING_H
#define KORVANTH_SOLVER_LMI_LMI_SCALING_H

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "math/decimal.h"
#include "math/parameter.h"
#include "optimization/lmi_problem.h"
#include "solver/lmi/lmi_solution.h"

namespace solver {

class LMISolver;

// Powers of two that bring the numbers an SDP library sees near 1.
//
// The libraries solve to an accuracy that is absolute against the size of
// their data: a flow of rate 1e-8 makes its decrease condition as small as
// their noise, a rate of 1e8 makes the noise of that condition larger than
// whole other conditions, and a multiplier that must be 1e16 is out of
// their reach. Every LMI stays the same inequality when multiplied by a
// positive number (its row factor), and a parameter p may be solved for as
// p = c_p * p' (its column factor c_p); the objective may be multiplied by
// a positive number too. The factors are chosen from the magnitudes of the
// coefficients alone (a least-squares fit of their binary logarithms, so
// that row factor times coefficient times column factor comes as close to 1
// as the structure allows), and every factor that is not far from 1 is
// exactly 1: data of order 1 are solved exactly as they come.
//
// Powers of two keep the scaling exact: the answer is mapped back by exact
// multiplications, and the exact checks above never see the scaled problem.
class LMIScaling {
public:
    typedef std::function<std::shared_ptr<LMISolution>(const optimization::LMIProblem&)> Solve;

    // A factor whose binary logarithm is at most this far from 0 is 1: the
    // libraries lose only a few of their digits to data within three orders
    // of magnitude of 1, and data of that order keep the numbers they have.
    static constexpr int DEAD_ZONE = 10;
    // No factor goes beyond 2 to the power of this (nor below its inverse):
    // the weights and values stay finite doubles.
    static constexpr int LARGEST_EXPONENT = 300;

    // No scaling at all, nor any to be derived from answers.
    LMIScaling() = default;
    // The factors for the problem's parameters and objective. A problem with
    // matrix parameters (product terms) is left unscaled.
    explicit LMIScaling(const optimization::LMIProblem& problem);

    // No factor differs from 1.
    bool identity() const { return identity_; }
    // The binary logarithm of c_p (0 for a parameter the problem had not).
    int exponent(const math::Parameter& parameter) const;
    // c_p exactly.
    math::Decimal factor(const math::Parameter& parameter) const;
    // The binary logarithm of the factor of the objective.
    int objectiveExponent() const { return objective_; }

    // The problem in the scaled parameters p', each constraint multiplied
    // by its own row factor (chosen from its coefficients and the column
    // factors, so that a constraint another problem adds is scaled too).
    optimization::LMIProblem apply(const optimization::LMIProblem& problem) const;
    // The row factor's binary logarithm of one constraint.
    int rowExponent(const optimization::LMIConstraint& constraint) const;
    // The answer of the scaled problem in the problem's parameters: every
    // value times its column factor, the objectives divided by the
    // objective's factor; result and status stay.
    std::shared_ptr<LMISolution> undo(const std::shared_ptr<LMISolution>& scaled) const;

    // Solves the problem (this one or one with further constraints on its
    // parameters) scaled, with the weights scaled for the time of the
    // solve, and maps the answer back; the solve loop's own answer when
    // the scaling is the identity.
    std::shared_ptr<LMISolution> solve(const Solve& solve, const optimization::LMIProblem& problem) const;
    std::shared_ptr<LMISolution> solve(const LMISolver& solver, const optimization::LMIProblem& problem) const;

    // The same factors, each column's times the power of two nearest to its
    // value in the answer where that is far above 1: the scale of an answer
    // with values beyond the order of its data (a multiplier that no
    // condition bounds, in the size a library happened to leave it at).
    // The factor of the objective stays.
    LMIScaling withValuesOf(const LMISolution& answer) const;

    // 2 to the power of e, exactly.
    static math::Decimal powerOfTwo(int e);

private:
    std::map<math::Parameter, int> columns_; // non-zero exponents only
    int objective_ = 0;
    bool identity_ = true;
    // Built from a problem without matrix parameters.
    bool scalable_ = false;
};

} // namespace solver

#endif
