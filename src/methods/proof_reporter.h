#ifndef KORVANTH_METHODS_PROOF_REPORTER_H
#define KORVANTH_METHODS_PROOF_REPORTER_H

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "hybrid_system/automaton.h"
#include "math/decimal.h"
#include "math/symbol.h"
#include "model/cg_mode.h"
#include "model/constraint_graph.h"
#include "model/dynamic.h"
#include "model/lf_template.h"
#include "model/region.h"
#include "model/update.h"
#include "optimization/stability_problem.h"
#include "solver/stability/stability_solution.h"

namespace methods {

// The text of a proof. The schemes build their problems and judge the
// solutions without writing anything; they hand each step to the reporter as
// it happens, and the reporter alone writes: progress, "###" results and
// the schemes' warnings. Steps are written when they happen, not gathered
// for later, so that they keep their place among the lines the solver chain
// writes and an error leaves the text that came before it.
class ProofReporter {
public:
    using Regions = std::vector<model::CGRegion>;
    using Dynamics = std::vector<model::CGDynamic>;
    using Symbols = std::set<math::Symbol>;

    // Progress and results go to out, warnings to err.
    explicit ProofReporter(std::ostream& out = std::cout, std::ostream& err = std::cerr);

    // Before each attempt of a search over growing template degrees.
    void templateDegree(unsigned maxDegree) const;

    // The common scheme: each mode as its data is collected, the one
    // template with the variables that must converge, each mode's flows and
    // regions, each jump before and after its guard and reset are translated.
    void collectingMode(const hsys::HSMode& mode) const;
    void commonTemplate(const model::LFTemplate& lfTemplate, const Symbols& convergent) const;
    void modeConditions(const hsys::HSMode& mode, const Dynamics& dynamics, const Regions& regions) const;
    void jump(const hsys::HSEdgeLabel& guardEdge, const hsys::HSEdgeLabel& targetEdge) const;
    void jumpConditions(const Regions& regions, const model::CGUpdate& update) const;

    // The piecewise scheme: per mode the facts its template rests on, then
    // the whole problem before it is solved.
    void handlingMode(const hsys::HSMode& mode) const;
    void flowVariables(const Symbols& variables) const;
    void modeOrigin(bool containsOrigin) const;
    void modeTemplate(const model::LFTemplate& lfTemplate) const;
    void convergentVariables(const Symbols& convergent) const;
    void stabilityProblem(const optimization::StabilityProblem& problem) const;
    // Modes that no jump joins to the others, proven apart: the part's
    // number, the number of parts and the part's modes.
    void independentPart(std::size_t number, std::size_t count, const std::vector<hsys::HSModePtr>& modes) const;

    // The problem with the solution's values put in.
    void solvedProblem(const optimization::StabilityProblem& solved) const;

    // The "###" result: the solution, then either that there is no proof or
    // the rates and the functions found.
    void solution(const solver::SOSSolution& solution) const;
    void noSolution() const;
    // Scientific floating-point format for the line, cleared after it.
    void rates(const math::Decimal& alpha, const math::Decimal& beta, const math::Decimal& gamma) const;
    void commonFunction(const math::Polynomial& function) const;
    // The mode's template and the solution's function for it.
    void modeFunction(const hsys::HSMode& mode, const model::LFTemplate& lfTemplate,
                      const solver::StabilitySolution& solution) const;

    // The decomposition scheme.
    void component(const model::ConstraintGraphView::Components::ComponentPtr& component) const;
    void reductionBegins(const model::CGMode& mode, const model::CGMergedMode& merged) const;
    void nodeTemplate(const model::CGMode& node) const;
    // One solve of a multi-solve: the solution may be missing.
    void directionSolved(const optimization::Objective& direction, const solver::StabilitySolution* solution) const;
    void zeroFunction(const math::Polynomial& function) const;
    void replacing(const model::CGMode& mode, const model::CGMergedMode& merged) const;
    void reductionEnds(const model::CGMode& mode, const model::CGMergedMode& merged) const;
    void splitBegins(const model::CGMode& node) const;
    void splitEnds() const;
    void bridgeNotLinear(const model::CGEdge& edge) const;
    void givingUp(std::uint64_t rounds) const;
    void splitTooLarge(const model::CGMode& node, std::uint64_t in, std::uint64_t out, std::uint64_t limit) const;
    void splitGrowsGraph(const model::CGMode& node, std::uint64_t in, std::uint64_t out, std::uint64_t grown,
                         std::uint64_t limit) const;
    // A dot file of an earlier run that could not be removed.
    void earlierDotFileStays(const std::string& name) const;

private:
    void regions(const Regions& regions) const;
    void variables(const char* heading, const Symbols& variables) const;

    std::ostream& out_;
    std::ostream& err_;
};

} // namespace methods

#endif
