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

// Whether the solution, which the SDP library reports as the optimum of the
// problem it was solved for (LMISolution::isOptimal), shows that no answer of
// that problem, or of any problem that only restricts it, has its
// parameters' signs: every parameter with a weight must be strictly positive
// and is pushed up by its weight, yet the weighted sum at the solution says
// that one of them is not, and the library's bound from its dual side says
// that no answer has a lower sum. Refinements and further solves of that
// problem could only end in an answer that the sign check rejects. (Up to
// the library's accuracy: a rate of decrease within its margin of zero,
// below the gaps, is given up.) The problem must be the one the solution was
// solved for: an answer of a restriction says nothing of the whole.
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

    // Whether the loop may end on an optimum that rules out the signs
    // (optimumRulesOutSigns). Only the caller knows whether the problem's
    // answers are all it could accept: where it accepts values that break
    // an LMI (a condition the exact check decides on its own terms), an
    // LMI problem without an answer with the signs rules nothing out.
    enum class SignRule { OFF, ON };

    // The solve loop; the problem is not changed, the result never null.
    // With the sign rule on, an answer whose optimum ruled out the signs of
    // the problem as given, before any refinement, says so
    // (LMISolution::signsRuledOut).
    std::shared_ptr<LMISolution> solve(const optimization::LMIProblem& problem,
                                       SignRule signRule = SignRule::OFF) const;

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
