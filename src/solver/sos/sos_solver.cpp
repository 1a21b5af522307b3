/*
 * Runs the solve loop on a private copy of the system: the engine answers, the validators judge,
 * and the system is refined or extended by deduction until a round leaves it unchanged. The first
 * answer is kept as the result until a good one replaces it, and later good ones replace that in
 * turn. With useFirstGood_ set, the loop ends at the first good answer.
 */
#include "solver/sos/sos_solver.h"

#include <utility>

#include "solver/base/diagnostics.h"
#include "solver/base/refine.h"
#include "solver/base/settings.h"
#include "solver/base/solver_exception.h"
#include "solver/sos/sos_constraint_deducer.h"

namespace solver {

namespace {

bool sosSetting(const char* key) { return boolSetting("SOSSolver", key); }

} // namespace

SOSSolver::SOSSolver(Validators validators)
    : validators_(std::move(validators)),
      refine_(sosSetting("RefineProblem")),
      deduce_(sosSetting("DeduceExtraConstraints")),
      useFirstGood_(sosSetting("UseFirstGood")),
      summary_(sosSetting("Summary"))
{
}

SOSSolver::~SOSSolver() = default;

std::shared_ptr<SOSSolution> SOSSolver::solve(const optimization::ConstraintSystem<>& system) const
{
    SOSConstraintDeducer deducer;
    optimization::ConstraintSystem<> working(system);
    for (const auto& optimizer : optimizers_) {
        optimizer->reset();
        optimizer->preprocess(working);
    }
    std::shared_ptr<SOSSolution> result;
    bool changed = false;
    do {
        const std::shared_ptr<SOSSolution> answer = runSolver(working);
        if (!answer) {
            throw SolverException("Solver returned nullpointer");
        }
        std::vector<std::shared_ptr<SOSCounterExample>> findings;
        checkSolution(working, *answer, findings);
        // Bad answers after the first are dropped: rounds that give bad, good, bad leave the
        // second answer as the result. It is copied because refineProblem may still change the
        // answer.
        if (!result || answer->isGood()) {
            result = std::make_shared<SOSSolution>(*answer);
        }
        if (useFirstGood_ && result->isGood()) {
            break;
        }
        changed = false;
        if (refine_) {
            changed = refineProblem(working, *answer);
            if (changed) {
                // Refinement may have changed both the system and the answer, so the status set
                // before it no longer counts.
                checkSolution(working, *answer, findings);
                if (answer->isGood()) {
                    result = std::make_shared<SOSSolution>(*answer);
                }
                if (useFirstGood_ && result->isGood()) {
                    break;
                }
            }
        }
        // Deduction runs only when refinement left the system alone, so the findings still belong
        // to the system they are used on.
        if (!changed && deduce_) {
            changed = deducer.deduceExtraConstraints(working, findings);
        }
    } while (changed);
    for (const auto& optimizer : optimizers_) {
        optimizer->postprocess(*result);
    }
    // The first answer is always kept, so there is a result to report.
    diagnostics::info(summary_) << "SOSSolver Result: " << static_cast<const SolverSolution&>(*result);
    return result;
}

void SOSSolver::checkSolution(const optimization::ConstraintSystem<>& system, SOSSolution& solution,
                              std::vector<std::shared_ptr<SOSCounterExample>>& out) const
{
    out.clear();
    // Without this return, an empty validator list would leave no findings and mark as valid an
    // answer that nothing had examined.
    if (validators_.empty()) {
        return;
    }
    for (const auto& validator : validators_) {
        validator->validate(system, solution, out);
    }
    diagnostics::info() << "Found " << out.size() << " issues in SOSSolution.";
    if (!out.empty()) {
        solution.setInvalid();
    } else {
        solution.setValid();
    }
}

bool SOSSolver::refineProblem(optimization::ConstraintSystem<>& system, SOSSolution& solution) const
{
    return refineWith(optimizers_, system, solution);
}

} // namespace solver
