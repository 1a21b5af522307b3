#include "solver/solver_factory.h"

#include "config/config.h"
#include "solver/checks/eigen_backend.h"
#include "solver/checks/jama_tnt_backend.h"
#include "solver/base/solver_exception.h"

namespace solver {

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
