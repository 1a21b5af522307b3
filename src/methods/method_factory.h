#ifndef KORVANTH_METHODS_METHOD_FACTORY_H
#define KORVANTH_METHODS_METHOD_FACTORY_H

#include <memory>

#include "methods/barrier_checker.h"
#include "methods/stability_prover.h"
#include "methods/vertex_selector.h"

namespace methods {

// Builds the proof scheme that the configuration names, each prover with a
// stability problem solver of its own.
class MethodFactory {
public:
    // By [Global] StabilityMethod: "common", "piecewise" or "decompose" (with
    // the configured split heuristic); "none" raises
    // MethodException "No StabilityMethod has been choosen", any value
    // outside the list "No such method".
    static std::shared_ptr<StabilityProver> newStabilityProver();
    // By [DecompositionMethod] SplitHeuristic: "product", "pairwise" or
    // "zipper"; "none" raises MethodException "No SplitHeuristic has been
    // choosen", any value outside the list "No such method".
    static std::shared_ptr<VertexSelector> newSplitHeuristic();
    // A barrier checker with a solver of its own.
    static std::shared_ptr<BarrierChecker> newBarrierChecker();
};

} // namespace methods

#endif
