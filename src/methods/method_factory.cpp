/*
 * Turns the configured method and split heuristic into provers and selectors, asking the
 * SolverFactory for the solver that a prover or barrier checker works with. The configuration is
 * read at the call, so a later change reaches only objects built after it. An unusable heuristic
 * surfaces as a MethodException from newStabilityProver too, since the decomposition asks for its
 * selector there.
 */
#include "methods/method_factory.h"

#include "config/config.h"
#include "methods/exceptions.h"
#include "methods/sos_common.h"
#include "methods/sos_decomposition.h"
#include "solver/solver_factory.h"
#include "utils/exception.h"

namespace methods {

std::shared_ptr<StabilityProver> MethodFactory::newStabilityProver()
{
    switch (config::Config::stabilityMethod()) {
    case config::StabilityMethod::NONE:
        throw MethodException("No StabilityMethod has been choosen");
    case config::StabilityMethod::COMMON:
        return SOSCommon::create(solver::SolverFactory::newStabilityProblemSolver());
    case config::StabilityMethod::PIECEWISE:
        return SOSPiecewise::create(solver::SolverFactory::newStabilityProblemSolver());
    case config::StabilityMethod::DECOMPOSE: {
        // The solver first, then the selector.
        const auto solver = solver::SolverFactory::newStabilityProblemSolver();
        // Written as two calls in one argument list, the order would be unspecified, and so would
        // the error raised when both fail.
        return SOSDecomposition::create(solver, newSplitHeuristic());
    }
    }
    // Reached only by a value that matches no case, because each case above returns or throws.
    throw MethodException("No such method");
}

std::shared_ptr<VertexSelector> MethodFactory::newSplitHeuristic()
{
    switch (config::Config::splitHeuristic()) {
    case config::SplitHeuristic::NONE:
        throw MethodException("No SplitHeuristic has been choosen");
    case config::SplitHeuristic::PRODUCT:
        return VertexProductSelector::create();
    case config::SplitHeuristic::PAIRWISE:
        return VertexMinDegreesSelector::create();
    case config::SplitHeuristic::ZIPPER:
        return VertexZipperSelector::create();
    }
    throw MethodException("No such method");
}

std::shared_ptr<BarrierChecker> MethodFactory::newBarrierChecker()
{
    return SimpleBarrierChecker::create(solver::SolverFactory::newStabilityProblemSolver());
}

} // namespace methods
