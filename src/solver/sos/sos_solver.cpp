#include "solver/sos/sos_solver.h"

#include <iostream>

#include "solver/validation/exact_sos_validator.h"
#include "solver/base/refine.h"
#include "solver/base/settings.h"
#include "solver/validation/simple_parameter_validator.h"
#include "solver/base/solver_exception.h"
#include "solver/sos/sos_constraint_deducer.h"
#include "solver/validation/z3_sos_validator.h"

namespace solver {

namespace {

bool sosSetting(const char* key) { return boolSetting("SOSSolver", key); }

} // namespace

SOSSolver::SOSSolver()
    : refine_(sosSetting("RefineProblem")),
      deduce_(sosSetting("DeduceExtraConstraints")),
      useFirstGood_(sosSetting("UseFirstGood")),
      summary_(sosSetting("Summary"))
{
    if (!sosSetting("ValidateSolution")) {
        return;
    }
    // A validated answer is an exact proof: the exact check proves the
    // constraints for the values it is given (by certificates, and by Z3
    // where it is enabled), and only together with the parameter signs
    // (alpha, gamma strictly positive) is that a proof, so the sign check
    // always runs with it.
    validators_.push_back(std::make_shared<SimpleParameterValidator>());
    std::shared_ptr<const SOSValidator> smt;
    if (sosSetting("EnableZ3Validator")) {
        smt = std::make_shared<Z3SOSValidator>();
    }
    validators_.push_back(std::make_shared<ExactSOSValidator>(smt));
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
                checkSolution(working, *answer, findings);
                if (answer->isGood()) {
                    result = std::make_shared<SOSSolution>(*answer);
                }
                if (useFirstGood_ && result->isGood()) {
                    break;
                }
            }
        }
        if (!changed && deduce_) {
            changed = deducer.deduceExtraConstraints(working, findings);
        }
    } while (changed);
    for (const auto& optimizer : optimizers_) {
        optimizer->postprocess(*result);
    }
    if (summary_) {
        std::cerr << "[ II ] SOSSolver Result: ";
        if (result) {
            std::cerr << static_cast<const SolverSolution&>(*result);
        } else {
            std::cerr << "no solution";
        }
        std::cerr << std::endl;
    }
    return result;
}

void SOSSolver::checkSolution(const optimization::ConstraintSystem<>& system, SOSSolution& solution,
                              std::vector<std::shared_ptr<SOSCounterExample>>& out) const
{
    out.clear();
    if (validators_.empty()) {
        return;
    }
    for (const auto& validator : validators_) {
        validator->validate(system, solution, out);
    }
    std::cerr << "[ II ] Found " << out.size() << " issues in SOSSolution." << std::endl;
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
