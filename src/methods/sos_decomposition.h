#ifndef KORVANTH_METHODS_SOS_DECOMPOSITION_H
#define KORVANTH_METHODS_SOS_DECOMPOSITION_H

#include <cstdint>
#include <memory>
#include <set>

#include "graph/component_graph.h"
#include "hybrid_system/automaton.h"
#include "methods/sos_common.h"
#include "methods/vertex_selector.h"
#include "model/cg_mode.h"
#include "model/constraint_graph.h"
#include "optimization/stability_problem.h"
#include "solver/stability/stability_problem_solver.h"
#include "solver/stability/stability_solution.h"
#include "utils/identity.h"

namespace methods {

// The "decompose" proof scheme. The automaton becomes a constraint graph
// (one mode per automaton mode, one edge per pair of a jump's guard and one
// of its targets, jumps back to the same mode kept as self-loops), which is
// split into strongly connected components, each proven on its own: a free
// cycle is solved for Lyapunov functions and replaced by a merged mode whose
// template combines them; without a free cycle, a mode picked by the
// selector is split into one copy per pair of its edges in and out. A
// component is proven when one mode is left. The jumps between components
// are taken at most once on any run; a proof holds only when each of them
// keeps the origin in place and stretches the state by a bounded factor at
// most, which a linear reset without constant term does.
//
// The reporter writes the progress in banner-framed blocks; Graphviz
// snapshots of the graph go to "sos_graph_begin.dot", "sos_graph_stepN.dot"
// and "sos_graph_end.dot" in the working directory.
class SOSDecomposition : public SOSCommon {
public:
    using SolverPtr = std::shared_ptr<solver::StabilityProblemSolver>;
    using Components = model::ConstraintGraphView::Components;
    using ComponentPtr = Components::ComponentPtr;
    using BridgePtr = Components::BridgePtr;

    // Splitting may multiply a component's modes, and every reduction runs
    // several solves: a component that would grow past MAX_NODES modes, or
    // takes more than MAX_ROUNDS rounds of reducing and splitting, is given
    // up ("can not be proven stable").
    static constexpr std::uint64_t MAX_NODES = 2000;
    static constexpr std::uint64_t MAX_ROUNDS = 2000;
    // A split copies the hidden members of the cycles merged into the mode
    // along with it, in the whole graph; the whole graph may not grow past
    // MAX_GRAPH_NODES modes that way.
    static constexpr std::uint64_t MAX_GRAPH_NODES = 100000;

    SOSDecomposition(const SolverPtr& solver, const VertexSelectorPtr& selector);
    ~SOSDecomposition() override;

    static std::shared_ptr<SOSDecomposition> create(const SolverPtr& solver, const VertexSelectorPtr& selector);

    using SOSCommon::checkStability;
    bool checkStability(const std::shared_ptr<hsys::HSAutomaton>& automaton) override;

    // Fills the empty graph from the automaton and returns it.
    model::ConstraintGraph generateConstraints(const std::shared_ptr<hsys::HSAutomaton>& automaton,
                                               model::ConstraintGraph& graph) const;

    // Proves one component, changing it in place.
    bool checkStability(model::ConstraintGraphView& view) const;
    // Reduces the first free cycle of the view; false when there is none.
    bool reduce(model::ConstraintGraphView& view) const;
    // Solves the cycle through the mode and puts a merged mode in its place.
    void reduce(model::ConstraintGraphView& view, const model::CGModePtr& mode,
                const model::ConstraintGraphView& cycle) const;
    // Each node's own conditions and those of the edges between the nodes;
    // sets every node's template.
    optimization::StabilityProblem generateProblem(const model::ConstraintGraphView& view) const;
    const model::CGModePtr& chooseModeToSplit(const model::ConstraintGraphView& view) const;
    // Splits the selected mode; false when the selector names none or the
    // copies would make the view or the whole graph too large.
    bool split(model::ConstraintGraphView& view) const;
    // One solve of the view's problem.
    bool checkStabilityPlain(const model::ConstraintGraphView& view) const;

    // Whether every piece of the bridge resets linearly, without constant
    // term; otherwise a warning naming the bridge's edge, and false.
    bool checkStability(const model::ConstraintGraphView& view, const BridgePtr& bridge) const;
    // The bridges leaving the component and, downstream, those of every
    // component they lead to, each looked at once.
    bool checkStability(const model::ConstraintGraphView& view, const Components& components,
                        const ComponentPtr& component) const;

private:
    using ComponentSet = std::set<ComponentPtr, utils::IdentityLess>;

    VertexSelectorPtr selector_;
};

// Adds the Lyapunov functions of one good solution to the hulls of the
// cycle's modes; false, adding nothing, when the solution is missing, not
// good, or gives some mode the zero function. The reporter tells which.
bool addSolutions(const model::ConstraintGraphView& cycle, const std::shared_ptr<solver::StabilitySolution>& solution,
                  const optimization::Objective& direction, const ProofReporter& reporter = ProofReporter());

// Writes the view's graph to "sos_graph_step" n ".dot", n counting the
// snapshots of the whole process from 0.
void exportGraph(const model::ConstraintGraphView& view);

} // namespace methods

#endif
