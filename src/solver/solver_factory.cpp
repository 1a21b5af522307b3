#include "solver/solver_factory.h"

#include <functional>
#include <initializer_list>
#include <utility>

#include "config/config.h"
#include "solver/base/settings.h"
#include "solver/base/solver_exception.h"
#include "solver/checks/eigen_backend.h"
#include "solver/checks/jama_tnt_backend.h"
#include "solver/lmi/lmi_dimension_reduzer.h"
#include "solver/lmi/lmi_zero_detector.h"
#include "solver/sdp/libraries/csdp_backend.h"
#include "solver/sdp/libraries/sdpa_backend.h"
#include "solver/sos/sos_lmi_solver.h"
#include "solver/stability/stability_problem_solver.h"
#include "solver/validation/exact_rounding_proof.h"
#include "solver/validation/exact_sos_validator.h"
#include "solver/validation/lmi_eigenvalue_validator.h"
#include "solver/validation/simple_parameter_validator.h"
#include "solver/validation/z3_sos_validator.h"
#include "utils/exception.h"

namespace solver {

namespace {

// The members of a group of the [LMISolver] section: none when the group's
// key is off, otherwise each member whose own key is on, in order.
template<class Item>
std::vector<std::shared_ptr<Item> > lmiGroup(
    const char* group,
    std::initializer_list<std::pair<const char*, std::function<std::shared_ptr<Item>()> > > members)
{
    std::vector<std::shared_ptr<Item> > items;
    if (boolSetting("LMISolver", group)) {
        for (const auto& member : members) {
            if (boolSetting("LMISolver", member.first)) {
                items.push_back(member.second());
            }
        }
    }
    return items;
}

template<class Backend>
std::shared_ptr<SDPSolver> newBackend()
{
    // In this order: the LMI level reads its optimizers' keys first.
    LMISolver::Optimizers optimizers = SolverFactory::lmiOptimizers();
    LMISolver::Validators validators = SolverFactory::lmiValidators();
    return std::make_shared<Backend>(std::move(optimizers), std::move(validators));
}

} // namespace

std::shared_ptr<StabilityProblemSolver> SolverFactory::newStabilityProblemSolver()
{
    return std::make_shared<StabilityProblemSolver>(&SolverFactory::newSOSSolver);
}

std::shared_ptr<SOSSolver> SolverFactory::newSOSSolver()
{
    switch (config::Config::sosSolver()) {
    case config::SOSSolver::SOS_LMI: {
        // The level below first, then what checks this one's answers.
        const std::shared_ptr<LMISolver> lmi = newLMISolver();
        SOSSolver::Validators validators = sosValidators();
        return std::make_shared<SOSLMISolver>(lmi, std::move(validators), newExactProof());
    }
    }
    throw SolverException("No such solver");
}

std::vector<std::shared_ptr<SOSValidator> > SolverFactory::sosValidators()
{
    std::vector<std::shared_ptr<SOSValidator> > validators;
    if (!boolSetting("SOSSolver", "ValidateSolution")) {
        return validators;
    }
    // A validated answer is an exact proof: the exact check proves the
    // constraints for the values it is given (by certificates, and by Z3
    // where it is enabled), and only together with the parameter signs
    // (alpha, gamma strictly positive) is that a proof, so the sign check
    // always runs with it.
    validators.push_back(std::make_shared<SimpleParameterValidator>());
    std::shared_ptr<const SOSValidator> smt;
    if (boolSetting("SOSSolver", "EnableZ3Validator")) {
        smt = std::make_shared<Z3SOSValidator>();
    }
    validators.push_back(std::make_shared<ExactSOSValidator>(smt));
    return validators;
}

std::shared_ptr<const ExactProof> SolverFactory::newExactProof()
{
    return std::make_shared<ExactRoundingProof>(newEigenvalueSolver());
}

std::shared_ptr<LMISolver> SolverFactory::newLMISolver()
{
    switch (config::Config::lmiSolver()) {
    case config::LMISolver::LMI_SDP:
        return newSDPSolver();
    }
    throw SolverException("No such solver");
}

std::shared_ptr<SDPSolver> SolverFactory::newSDPSolver()
{
    switch (config::Config::sdpSolver()) {
    case config::SDPSolver::CSDP:
        return newBackend<csdp_backend::CSDPBackend>();
    case config::SDPSolver::SDPA:
        return newBackend<sdpa_backend::SDPABackend>();
    }
    throw SolverException("No such solver");
}

std::list<std::shared_ptr<SDPSolver> > SolverFactory::sdpSolvers()
{
    // A braced list is built from left to right.
    return {newBackend<csdp_backend::CSDPBackend>(), newBackend<sdpa_backend::SDPABackend>()};
}

std::vector<std::shared_ptr<LMIOptimizer> > SolverFactory::lmiOptimizers()
{
    return lmiGroup<LMIOptimizer>("OptimizeProblem",
                                  {{"EnableZeroDetection", [] { return std::make_shared<LMIZeroDetector>(); }},
                                   {"EnableDimensionReduction",
                                    [] { return std::make_shared<LMIDimensionReduzer>(); }}});
}

std::vector<std::shared_ptr<LMIValidator> > SolverFactory::lmiValidators()
{
    return lmiGroup<LMIValidator>(
        "ValidateSolution",
        {{"EnableParameterValidator", [] { return std::make_shared<SimpleParameterValidator>(); }},
         {"EnableEigenvalueValidator",
          [] { return std::make_shared<LMIEigenvalueValidator>(SolverFactory::newEigenvalueSolver()); }}});
}

void SolverFactory::newLPSolver()
{
    switch (config::Config::lpSolver()) {
    case config::LPSolver::LP_LMI:
        throw utils::NotYetImplementedException("NotYetImplemented");
    }
    throw SolverException("No such solver");
}

std::shared_ptr<EigenvalueSolver> SolverFactory::newEigenvalueSolver()
{
    switch (utils::Singleton<config::Config>::instance().value<config::EigenvalueBackend>("SolverEngine",
                                                                                           "EigenvalueBackend")) {
    case config::EigenvalueBackend::JAMA_TNT:
        return std::make_shared<jama_tnt_backend::JAMATNTBackend>();
    case config::EigenvalueBackend::EIGEN:
        return std::make_shared<eigen_backend::EigenBackend>();
    }
    throw SolverException("No such backend.");
}

std::list<std::shared_ptr<EigenvalueSolver> > SolverFactory::eigenvalueSolvers()
{
    // A function-local static: built once, thread-safe.
    static const std::list<std::shared_ptr<EigenvalueSolver> > solvers = {
        std::make_shared<eigen_backend::EigenBackend>(), std::make_shared<jama_tnt_backend::JAMATNTBackend>()};
    return solvers;
}

} // namespace solver
