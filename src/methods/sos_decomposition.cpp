#include "methods/sos_decomposition.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "compiler/compiler.h"
#include "graph/dot.h"
#include "graph/subgraph.h"
#include "math/parameter.h"
#include "methods/exceptions.h"
#include "model/algebra.h"
#include "model/cg_edge.h"
#include "model/convergence.h"
#include "utils/exception.h"

namespace methods {

namespace {

using model::CGModePtr;
using model::ConstraintGraphView;
using Exporter = graph::dot::DotExporter<model::CGMode, model::CGEdge>;

const char* const BEGIN_FILE = "sos_graph_begin.dot";
const char* const END_FILE = "sos_graph_end.dot";
const std::string STEP_PREFIX = "sos_graph_step";
const std::string STEP_SUFFIX = ".dot";

bool isStepFile(const std::string& name)
{
    if (name.size() <= STEP_PREFIX.size() + STEP_SUFFIX.size() || name.compare(0, STEP_PREFIX.size(), STEP_PREFIX) != 0 ||
        name.compare(name.size() - STEP_SUFFIX.size(), STEP_SUFFIX.size(), STEP_SUFFIX) != 0) {
        return false;
    }
    const auto first = name.begin() + static_cast<std::ptrdiff_t>(STEP_PREFIX.size());
    const auto last = name.end() - static_cast<std::ptrdiff_t>(STEP_SUFFIX.size());
    return std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; });
}

// The dot files of an earlier run in the working directory would pass for
// this run's wherever it writes fewer of them (it ends in an error or at an
// earlier step, or a write fails): all of them go before the run writes
// its own.
void removeEarlierDotFiles(const ProofReporter& reporter)
{
    std::vector<std::string> names{BEGIN_FILE, END_FILE};
    std::error_code listing;
    for (std::filesystem::directory_iterator entry(".", listing), end; !listing && entry != end;
         entry.increment(listing)) {
        const std::string name = entry->path().filename().string();
        if (isStepFile(name)) {
            names.push_back(name);
        }
    }
    for (const std::string& name : names) {
        std::error_code removing;
        std::filesystem::remove(name, removing);
        if (removing) {
            reporter.earlierDotFileStays(name);
        }
    }
}

[[noreturn]] void malformedAutomaton(const std::string& message)
{
    throw ModelException(message);
}

// A view's node count; views count their nodes by walking them.
std::uint64_t nodeCount(const ConstraintGraphView& view)
{
    return static_cast<std::uint64_t>(view.nodes().size());
}

// The variables that must converge in a mode: those declared so and those
// its flows tie them to.
std::set<math::Symbol> convergentIn(const model::CGMode& mode, const std::set<math::Symbol>& variables)
{
    std::set<math::Symbol> convergent;
    return model::collectConvergentVariables(variables, mode.submodes(), convergent);
}

// Whether a jump keeps the origin and grows the state at most by a fixed
// factor: after it, every variable that must converge is a polynomial of
// degree one without constant term in variables that converged before it
// (one without a reset keeps its value, so it must have converged before).
// An input, a clock or any other variable that no Lyapunov function of the
// source bounds could otherwise throw the state off the origin at once.
bool linearWithoutConstant(const model::CGUpdate& update, const std::set<math::Symbol>& before,
                           const std::set<math::Symbol>& after)
{
    const model::CGUpdate::Resets& resets = update.updatePerVariable();
    for (const math::Symbol& x : after) {
        const auto reset = resets.find(x);
        if (reset == resets.end()) {
            if (before.count(x) == 0) {
                return false;
            }
            continue;
        }
        for (const math::Monomial& monomial : reset->second) {
            if (monomial.isZero()) {
                continue;
            }
            if (monomial.degree() != 1 || before.count(monomial.terms().front().symbol()) == 0) {
                return false;
            }
        }
    }
    return true;
}

// The graph below all views: the one a split copies modes in.
ConstraintGraphView::GraphPtr wholeGraph(const ConstraintGraphView& view)
{
    using Subgraph = graph::Subgraph<model::CGMode, model::CGEdge>;
    ConstraintGraphView::GraphPtr whole = view.graph();
    while (const auto sub = std::dynamic_pointer_cast<Subgraph>(whole)) {
        whole = sub->basegraph();
    }
    return whole;
}

// The modes of the whole graph that a split of the node copies: its
// strongly connected component there once the view's edges of the node are
// taken away. Besides the node, these are the hidden members of the cycles
// merged into it, which the view does not show.
std::uint64_t copiedBySplit(const ConstraintGraphView& view, const CGModePtr& node)
{
    const ConstraintGraphView::GraphPtr whole = wholeGraph(view);
    const ConstraintGraphView::GraphPtr own = view.graph();
    const auto splitAway = [&](const model::CGEdgePtr& edge) {
        return (edge->from() == node || edge->to() == node) && own->hasEdge(edge);
    };
    // The modes reached from the node along the edges that stay, forwards
    // or backwards.
    const auto reached = [&](bool forwards) {
        std::set<CGModePtr, utils::IdentityLess> seen{node};
        std::vector<CGModePtr> pending{node};
        while (!pending.empty()) {
            const CGModePtr at = pending.back();
            pending.pop_back();
            for (const model::CGEdgePtr& edge : forwards ? whole->outgoing(at) : whole->incoming(at)) {
                const CGModePtr& next = forwards ? edge->to() : edge->from();
                if (!splitAway(edge) && seen.insert(next).second) {
                    pending.push_back(next);
                }
            }
        }
        return seen;
    };
    const auto ahead = reached(true);
    std::uint64_t both = 0;
    for (const CGModePtr& mode : reached(false)) {
        both += ahead.count(mode);
    }
    return both;
}

} // namespace

SOSDecomposition::SOSDecomposition(const SolverPtr& solver, const VertexSelectorPtr& selector)
    : SOSCommon(solver), selector_(selector)
{
}

SOSDecomposition::~SOSDecomposition() = default;

std::shared_ptr<SOSDecomposition> SOSDecomposition::create(const SolverPtr& solver, const VertexSelectorPtr& selector)
{
    return std::make_shared<SOSDecomposition>(solver, selector);
}

bool SOSDecomposition::checkStability(const std::shared_ptr<hsys::HSAutomaton>& automaton)
{
    removeEarlierDotFiles(reporter());
    if (!hasModesToProve(automaton)) {
        return false;
    }
    model::ConstraintGraph graph;
    generateConstraints(automaton, graph);
    Exporter::graphToDot(BEGIN_FILE, graph.graph());

    const Components components = graph.decompose();
    for (const ComponentPtr& component : components.components()) {
        reporter().component(component);
    }
    // A run passes each bridge at most once; they are checked before any
    // component is solved, as they need no solve.
    for (const ComponentPtr& component : components.components()) {
        for (const BridgePtr& bridge : components.outBridges(component)) {
            if (!checkStability(graph, bridge)) {
                return false;
            }
        }
    }
    for (const ComponentPtr& component : components.components()) {
        ConstraintGraphView view(component->subgraph(), graph.data());
        if (!checkStability(view)) {
            return false;
        }
    }
    Exporter::graphToDot(END_FILE, graph.graph());
    return true;
}

model::ConstraintGraph SOSDecomposition::generateConstraints(const std::shared_ptr<hsys::HSAutomaton>& automaton,
                                                             model::ConstraintGraph& graph) const
{
    return compiler()->toConstraintGraph(automaton, graph, compiler::Compiler::GraphBuild{&malformedAutomaton, true});
}

bool SOSDecomposition::checkStability(ConstraintGraphView& view) const
{
    if (nodeCount(view) == 1) {
        exportGraph(view);
        const ConstraintGraphView::ModeRange nodes = view.nodes();
        if (nodes.begin() == nodes.end()) {
            throw utils::InternalError("graph has size 1 but contains no node");
        }
        const CGModePtr node = *nodes.begin();
        switch (node->modeType()) {
        case 0:
            reduce(view, node, view.singleModeView(node));
            return true;
        case 1:
            return true;
        default:
            throw MethodException("unknown mode type");
        }
    }
    for (std::uint64_t round = 0;; ++round) {
        if (round == MAX_ROUNDS) {
            reporter().givingUp(MAX_ROUNDS);
            return false;
        }
        exportGraph(view);
        if (nodeCount(view) == 1) {
            return true;
        }
        if (!reduce(view) && !split(view)) {
            return false;
        }
    }
}

bool SOSDecomposition::reduce(ConstraintGraphView& view) const
{
    CGModePtr mode;
    ConstraintGraphView cycle;
    for (const CGModePtr& node : view.nodes()) {
        cycle = view.freecycle(node);
        if (cycle.valid()) {
            mode = node;
            break;
        }
    }
    if (!mode) {
        return false;
    }
    reduce(view, mode, cycle);
    return true;
}

void SOSDecomposition::reduce(ConstraintGraphView& view, const CGModePtr& representative,
                              const ConstraintGraphView& cycle) const
{
    // Held by value: replacing the mode below erases the graph's handle,
    // which the caller's reference may designate.
    const CGModePtr mode = representative;
    const std::shared_ptr<model::CGMergedMode> merged = model::CGMergedMode::create(mode);

    for (const CGModePtr& node : cycle.nodes()) {
        merged->addMergedMode(node);
    }
    reporter().reductionBegins(*mode, *merged);

    const optimization::StabilityProblem problem = generateProblem(cycle);
    std::set<math::Parameter> directions;
    mode->lyapunovTemplate().polynomial().parameters(directions);
    Solutions results;
    multiSolveProblem(problem, directions, results);
    for (const auto& result : results) {
        addSolutions(cycle, result.first, result.second, reporter());
    }

    if (mode->convexHull().isEmpty()) {
        std::ostringstream message;
        message << "Can not reduce cycle on " << *mode << " containing ";
        for (const CGModePtr& node : cycle.nodes()) {
            message << *node << " ";
        }
        throw MethodException(message.str());
    }

    reporter().replacing(*mode, *merged);
    const ConstraintGraphView::GraphPtr graph = view.graph();
    graph->replace(mode, merged);
    for (const CGModePtr& member : merged->mergedModes()) {
        graph->hide(member);
    }
    reporter().reductionEnds(*mode, *merged);
}

optimization::StabilityProblem SOSDecomposition::generateProblem(const ConstraintGraphView& view) const
{
    optimization::StabilityProblem problem = initProblem(view.data().variables());
    for (const CGModePtr& node : view.nodes()) {
        node->fillProblem(problem);
        reporter().nodeTemplate(*node);
    }
    for (const CGModePtr& node : view.nodes()) {
        for (const model::CGEdgePtr& edge : view.outgoing(node)) {
            for (const model::CGSubEdge& piece : edge->subedges()) {
                problem.addType3Constraint(node->lyapunovTemplate(), piece.region(), piece.update(),
                                           edge->to()->lyapunovTemplate());
            }
        }
    }
    return problem;
}

const CGModePtr& SOSDecomposition::chooseModeToSplit(const ConstraintGraphView& view) const
{
    return selector_->chooseModeToSplit(view);
}

bool SOSDecomposition::split(ConstraintGraphView& view) const
{
    // A copy: the selector's handle lives in the graph, which the split
    // changes.
    const CGModePtr node = chooseModeToSplit(view);
    if (!node) {
        return false;
    }
    const std::uint64_t in = view.indegree(node);
    const std::uint64_t out = view.outdegree(node);
    const std::uint64_t others = nodeCount(view) - 1;
    // in x out copies take the node's place; the product is checked without
    // forming it, as it may not fit.
    if (others > MAX_NODES || (in != 0 && out > (MAX_NODES - others) / in)) {
        reporter().splitTooLarge(*node, in, out, MAX_NODES);
        return false;
    }
    // The copied modes take the place of the originals in the whole graph;
    // both factors are bounded, so the product fits.
    const std::uint64_t copied = copiedBySplit(view, node);
    const std::uint64_t whole = static_cast<std::uint64_t>(wholeGraph(view)->vertices().size());
    const std::uint64_t grown = whole - copied + in * out * copied;
    if (grown > MAX_GRAPH_NODES) {
        reporter().splitGrowsGraph(*node, in, out, grown, MAX_GRAPH_NODES);
        return false;
    }

    reporter().splitBegins(*node);
    view.graph()->split(node);
    reporter().splitEnds();
    return true;
}

bool SOSDecomposition::checkStabilityPlain(const ConstraintGraphView& view) const
{
    const std::shared_ptr<solver::StabilitySolution> solution = solveProblem(generateProblem(view));
    return solution && solution->isGood();
}

bool SOSDecomposition::checkStability(const ConstraintGraphView& view, const BridgePtr& bridge) const
{
    const model::CGEdgePtr& edge = bridge->edge();
    const std::set<math::Symbol>& variables = view.data().variables();
    const std::set<math::Symbol> before = convergentIn(*edge->from(), variables);
    const std::set<math::Symbol> after = convergentIn(*edge->to(), variables);
    for (const model::CGSubEdge& piece : edge->subedges()) {
        if (!linearWithoutConstant(piece.update(), before, after)) {
            reporter().bridgeNotLinear(*edge);
            return false;
        }
    }
    return true;
}

bool SOSDecomposition::checkStability(const ConstraintGraphView& view, const Components& components,
                                      const ComponentPtr& component) const
{
    // A worklist rather than recursion: a chain of components may be as
    // long as the automaton has modes.
    ComponentSet seen{component};
    std::vector<ComponentPtr> pending{component};
    while (!pending.empty()) {
        const ComponentPtr current = pending.back();
        pending.pop_back();
        for (const BridgePtr& bridge : components.outBridges(current)) {
            if (!checkStability(view, bridge)) {
                return false;
            }
            if (seen.insert(bridge->to()).second) {
                pending.push_back(bridge->to());
            }
        }
    }
    return true;
}

bool addSolutions(const ConstraintGraphView& cycle, const std::shared_ptr<solver::StabilitySolution>& solution,
                  const optimization::Objective& direction, const ProofReporter& reporter)
{
    reporter.directionSolved(direction, solution.get());
    if (!solution || !solution->isGood()) {
        return false;
    }

    std::vector<std::pair<CGModePtr, math::Polynomial>> found;
    for (const CGModePtr& node : cycle.nodes()) {
        if (!node) {
            throw ModelException("model contains nullpointer as mode");
        }
        const auto& functions = solution->lf_functions();
        const auto function = functions.find(node->lyapunovTemplate());
        // A mode that no condition mentions got no function: no use either.
        const math::Polynomial p = function == functions.end() ? math::Polynomial() : function->second;
        if (p.isZero()) {
            reporter.zeroFunction(p);
            return false;
        }
        found.emplace_back(node, p);
    }
    for (const auto& entry : found) {
        entry.first->convexHull().addCornerPoint(entry.second);
    }
    return true;
}

void exportGraph(const ConstraintGraphView& view)
{
    static std::uint64_t export_counter = 0;
    const std::uint64_t number = export_counter++;
    Exporter::graphToDot(STEP_PREFIX + std::to_string(number) + STEP_SUFFIX, view.graph());
}

} // namespace methods
