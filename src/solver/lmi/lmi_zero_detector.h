#ifndef KORVANTH_SOLVER_LMI_LMI_ZERO_DETECTOR_H
#define KORVANTH_SOLVER_LMI_LMI_ZERO_DETECTOR_H

#include <map>

#include "math/decimal.h"
#include "math/matrix.h"
#include "math/parameter.h"
#include "optimization/lmi_problem.h"
#include "solver/lmi/lmi_optimizer.h"

namespace solver {

// Fixes parameters that the constraints force to zero, or whose computed
// values break their sign requirement, and substitutes them out of the
// problem; the final solution gets their fixed values back.
class LMIZeroDetector : public LMIOptimizer {
public:
    typedef math::Matrix Matrix;
    typedef std::map<math::Parameter, Matrix> Fixed;

    // Reads [LMISolver] MaxRefineVarsPerSolve, [Solver] SmallPositiveValue
    // and [ParameterValidator] StrictlyPositiveThreshold; a non-finite
    // number raises SolverException.
    LMIZeroDetector();
    ~LMIZeroDetector() override;

    void reset() override;
    void preprocess(optimization::LMIProblem& problem) override;
    // Fixes the sign-violating parameters of the solution (and, when
    // aggressive, untyped ones near zero), at most MaxRefineVarsPerSolve of
    // them, the most negative first (-1: no limit; after takeAllAtOnce, a
    // positive limit no longer counts); true only when it fixed one.
    bool refine(optimization::LMIProblem& problem, LMISolution& solution, bool aggressive) override;
    void takeAllAtOnce() override;
    void postprocess(LMISolution& solution) override;

    // Fixes to zero the parameters that a diagonal entry of the constraint
    // forces to zero: a non-positive constant plus non-positive multiples of
    // non-negative parameters. A strictly positive one among them makes the
    // problem infeasible, and postprocess then marks the solution invalid.
    void analyze(const optimization::LMIConstraint& constraint);

    const Fixed& fixed() const { return fixed_; }

private:
    Fixed fixed_;
    int maxRefineVars_;
    bool allAtOnce_ = false;
    bool infeasible_ = false;
    // What a strictly positive parameter with a value <= 0 is fixed to: the
    // small positive value, but at least twice the threshold above which the
    // parameter validator calls a value strictly positive, so that the fixed
    // value passes it.
    math::Decimal strictlyPositiveValue_;
};

} // namespace solver

#endif
