#ifndef KORVANTH_TESTS_METHODS_FAKE_CHAIN_H
#define KORVANTH_TESTS_METHODS_FAKE_CHAIN_H

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "math/decimal.h"
#include "math/parameter.h"
#include "optimization/constraint_system.h"
#include "optimization/stability_problem.h"
#include "solver/base/solver_solution.h"
#include "solver/solver_factory.h"
#include "solver/sos/sos_solution.h"
#include "solver/sos/sos_solver.h"
#include "solver/stability/stability_optimizer.h"
#include "solver/stability/stability_problem_solver.h"

namespace methods_test {

using math::Decimal;
using solver::SolverResult;

// What the fake chain answers, and the problems it was handed.
struct Chain {
    SolverResult result = SolverResult::SOLVED;
    // When set, the outcome for each problem, in place of result.
    std::function<SolverResult(const optimization::StabilityProblem&)> judge;
    Decimal beta = Decimal(2);
    // The value of every template coefficient.
    Decimal coefficient = Decimal(1);
    std::vector<optimization::StabilityProblem> problems;
};

// Answers with the chain's values for Alpha, Beta, Gamma and every template
// coefficient, without solving.
class FakeSOSSolver : public solver::SOSSolver {
public:
    explicit FakeSOSSolver(const Chain& chain) : SOSSolver(solver::SolverFactory::sosValidators()), chain_(chain) {}

    std::shared_ptr<solver::SOSSolution> runSolver(const optimization::ConstraintSystem<>& system) const override
    {
        // The problem being solved is the one the recorder kept last.
        const bool judged = chain_.judge && !chain_.problems.empty();
        auto answer =
            std::make_shared<solver::SOSSolution>(judged ? chain_.judge(chain_.problems.back()) : chain_.result);
        std::set<math::Parameter> parameters;
        system.parameters(parameters);
        for (const math::Parameter& p : parameters) {
            if (p.name() == "Beta") {
                answer->setValue(p, chain_.beta);
            } else if (p.name().compare(0, 2, "V_") == 0) {
                answer->setValue(p, chain_.coefficient);
            } else {
                answer->setValue(p, Decimal(1));
            }
        }
        return answer;
    }

private:
    const Chain& chain_;
};

// Keeps the problem as the prover handed it over.
class Recorder : public solver::StabilityOptimizer {
public:
    explicit Recorder(Chain& chain) : chain_(chain) {}
    void preprocess(optimization::StabilityProblem& problem) override { chain_.problems.push_back(problem); }
    void postprocess(solver::StabilitySolution&) override {}

private:
    Chain& chain_;
};

inline std::shared_ptr<solver::StabilityProblemSolver> fakeSolver(Chain& chain)
{
    return std::make_shared<solver::StabilityProblemSolver>(
        [&chain] { return std::make_shared<FakeSOSSolver>(chain); },
        solver::StabilityProblemSolver::Optimizers{std::make_shared<Recorder>(chain)});
}

} // namespace methods_test

#endif
