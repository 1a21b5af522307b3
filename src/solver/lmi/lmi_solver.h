#ifndef KORVANTH_SOLVER_LMI_LMI_SOLVER_H
#define KORVANTH_SOLVER_LMI_LMI_SOLVER_H

#include <memory>
#include <string>
#include <vector>

#include "optimization/lmi_problem.h"
#include "solver/lmi/lmi_counter_example.h"
#include "solver/lmi/lmi_optimizer.h"
#include "solver/lmi/lmi_solution.h"
#include "solver/lmi/lmi_validator.h"

namespace solver {

// Whether a solution the backend solved to optimality shows that no answer of
// the problem, or of any problem that only restricts it, has its parameters'
// signs: every parameter with a weight must be strictly positive and is
// pushed up by its weight, yet at the optimum their weighted sum says that
// one of them is not. Refinements and further solves could only end in an
// answer that the sign check rejects. (Up to the backend's accuracy: a rate
// of decrease within its noise of zero, below the gaps, is given up.)
bool optimumRulesOutSigns(const optimization::LMIProblem& problem, const LMISolution& solution);

// The LMI level of the solver chain: optimizes a copy of the problem, solves
// it with a concrete backend (runSolver), validates the answer, rounds it,
// refines the problem and solves again, keeping the best solution.
class LMISolver {
public:
    typedef std::vector<std::shared_ptr<LMICounterExample>> Findings;
    typedef std::vector<std::shared_ptr<LMIOptimizer>> Optimizers;
    typedef std::vector<std::shared_ptr<LMIValidator>> Validators;

    virtual ~LMISolver();

    virtual const std::string& getName() const = 0;

    // The solve loop; the problem is not changed, the result never null.
    std::shared_ptr<LMISolution> solve(const optimization::LMIProblem& problem) const;

    // Validates the solution with every validator into the findings and sets
    // its status; without validators the status stays as it is.
    void checkSolution(const optimization::LMIProblem& problem, LMISolution& solution, Findings& findings) const;
    // Lets the validators propose new values for the findings; returns
    // whether a candidate became good and replaced the solution's values.
    bool roundSolution(const optimization::LMIProblem& problem, LMISolution& solution, Findings& findings) const;
    // A gentle pass of every optimizer, then, without a change, an
    // aggressive one until the first change; returns whether one changed.
    bool refineProblem(optimization::LMIProblem& problem, LMISolution& solution) const;

    // One plain solve, without optimizing or validating.
    virtual std::shared_ptr<LMISolution> runSolver(const optimization::LMIProblem& problem) const = 0;

protected:
    // Reads the rest of the [LMISolver] section. Which optimizers and
    // validators run is decided by whoever assembles the chain, so that
    // this level depends on none of them; without validators an answer
    // keeps the status the backend gave it.
    LMISolver(Optimizers optimizers, Validators validators);

private:
    Optimizers optimizers_;
    Validators validators_;
    bool summary_;
    int maxRoundsOfRounding_;
    bool refine_;
    bool useFirstGood_;
};

} // namespace solver

#endif
