#ifndef KORVANTH_SOLVER_STABILITY_STABILITY_PROBLEM_SOLVER_H
#define KORVANTH_SOLVER_STABILITY_STABILITY_PROBLEM_SOLVER_H

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "math/parameter.h"
#include "optimization/stability_problem.h"
#include "solver/stability/stability_optimizer.h"
#include "solver/stability/stability_solution.h"

namespace solver {

class SOSSolver;

// The entry of the solver chain: solves a stability problem through a
// freshly built SOS, LMI and SDP chain and returns one Lyapunov polynomial
// per template. Reads its configuration once, at construction.
class StabilityProblemSolver {
public:
    typedef std::shared_ptr<StabilitySolution> SolutionPtr;
    typedef std::vector<std::pair<SolutionPtr, optimization::Objective>> Solutions;
    // Builds the SOS level of one solve.
    typedef std::function<std::shared_ptr<SOSSolver>()> ChainBuilder;
    typedef std::vector<std::shared_ptr<StabilityOptimizer>> Optimizers;

    // A solve never runs more passes than this, however often an optimizer
    // reports a change.
    static constexpr unsigned MAX_PASSES = 100;

    // The chain builds the SOS level afresh for every solve; the optimizers
    // are the configured ones unless given.
    explicit StabilityProblemSolver(ChainBuilder chain);
    StabilityProblemSolver(ChainBuilder chain, Optimizers optimizers);
    StabilityProblemSolver(const StabilityProblemSolver&) = delete;
    StabilityProblemSolver& operator=(const StabilityProblemSolver&) = delete;
    ~StabilityProblemSolver();

    // Never null; the caller's problem is not changed.
    SolutionPtr solve(const optimization::StabilityProblem& problem) const;
    // The plain solve, then, when a direction weight is set, a minimising and
    // a maximising solve per direction parameter, until MaxSolutions good
    // ones are found; appends (solution, objective used) for each to out.
    void multiSolve(const optimization::StabilityProblem& problem, const std::set<math::Parameter>& directions,
                    Solutions& out) const;

private:
    // Solves, counts a good solution and appends it with the objective.
    void solveInto(const optimization::StabilityProblem& problem, Solutions& out, unsigned& good) const;

    ChainBuilder chain_;
    Optimizers optimizers_;
    bool refineProblem_;
    bool useFirstGood_;
    bool summary_;
    // NaN where not set.
    double overwriteAlphaWeight_;
    double overwriteBetaWeight_;
    double overwriteGammaWeight_;
    double directionWeight_;
    double betaBound_;
    double directionBound_;
    int maxSolutions_;
};

} // namespace solver

#endif
