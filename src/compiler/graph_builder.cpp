// Translation of a whole automaton into a constraint graph.

#include <iostream>
#include <map>
#include <string>

#include "compiler/compiler.h"
#include "hybrid_system/automaton.h"
#include "math/helpers.h"
#include "model/cg_edge.h"
#include "model/cg_mode.h"
#include "model/constraint_graph.h"
#include "model/model_exception.h"
#include "utils/exception.h"
#include "utils/identity.h"

namespace compiler {

namespace {

using ModeNodes = std::map<hsys::HSModePtr, model::CGModePtr, utils::IdentityLess>;

// Stands behind the two-argument toConstraintGraph, so a caller that supplies no error function of
// its own gets a ModelException for a malformed automaton.
[[noreturn]] void malformedModel(const std::string& message)
{
    throw model::ModelException(message);
}

[[noreturn]] void malformed(const Compiler::GraphBuild& how, const std::string& message)
{
    how.malformed(message);
    // The caller's function is meant to throw its own error; if it returned,
    // this one stands in.
    throw model::ModelException(message);
}

// The graph mode of the automaton mode at the far end of a branch edge.
const model::CGModePtr& nodeOf(const hsys::HSEdgeLabelPtr& edge, const hsys::HSVertexPtr& end,
                               const ModeNodes& nodes, const Compiler::GraphBuild& how)
{
    // The null checks throw NullPointerException whatever the caller passed in how; only the
    // structural errors go through malformed.
    if (!edge) {
        throw utils::NullPointerException("Null Pointer edge in automaton");
    }
    if (!end) {
        throw utils::NullPointerException("Null Pointer vertex in automaton");
    }
    if (!end->isMode()) {
        malformed(how, "Malformed automaton: Found a none-mode but mode expected");
    }
    if (!end->mode()) {
        throw utils::NullPointerException("Null Pointer mode in automaton");
    }
    // The lookup goes by object, not by name, so two modes called alike stay apart. The reference
    // handed back points into the map, which is complete and no longer changes once the jumps are
    // read.
    const auto found = nodes.find(end->mode());
    if (found == nodes.end()) {
        malformed(how, "Malformed automaton: Found a mode that is not part of the automaton");
    }
    return found->second;
}

} // namespace

// A null mode yields an empty list here, while generateRegions throws for it; null entries among
// the dynamics are skipped.
std::vector<model::CGDynamic> Compiler::generateDynamics(const hsys::HSModePtr& mode)
{
    std::vector<model::CGDynamic> result;
    if (!mode) {
        return result;
    }
    for (const hsys::HSDynamicPtr& dynamic : mode->dynamics()) {
        if (dynamic) {
            result.push_back(toCGDynamic(dynamic));
        }
    }
    return result;
}

std::vector<model::CGRegion> Compiler::generateRegions(const hsys::HSModePtr& mode)
{
    if (!mode) {
        throw utils::NullPointerException("Mode is Null pointer");
    }
    return generateRegions(mode->guard());
}

std::vector<model::CGRegion> Compiler::generateRegions(const hsys::HSGuardPtr& guard)
{
    // An empty list says that there is no restriction, and toConstraintGraph turns it into one
    // piece with a default region.
    return guard ? toCGRegions(guard) : std::vector<model::CGRegion>();
}

model::CGUpdate Compiler::generateUpdate(const hsys::HSUpdatePtr& update)
{
    return update ? toCGUpdate(update) : model::CGUpdate();
}

model::ConstraintGraph Compiler::toConstraintGraph(const std::shared_ptr<hsys::HSAutomaton>& automaton,
                                                   model::ConstraintGraph& graph)
{
    return toConstraintGraph(automaton, graph, GraphBuild{&malformedModel, false});
}

// Works in two passes: first a node for each mode, then the jumps, since a jump may lead to a mode
// later in the list. It fills the caller's graph in place and also returns it by value, so a throw
// on the way leaves what was added so far in that graph.
model::ConstraintGraph Compiler::toConstraintGraph(const std::shared_ptr<hsys::HSAutomaton>& automaton,
                                                   model::ConstraintGraph& graph, const GraphBuild& how)
{
    if (!automaton) {
        throw utils::NullPointerException("NullPointer");
    }
    const utils::Iteratable<const hsys::HSVariablePtr> vars = automaton->variables();
    collectVariables(vars.begin(), vars.end(), graph.data().variables());

    ModeNodes nodes;
    for (const hsys::HSModePtr& mode : automaton->modes()) {
        const auto node = model::CGNormalMode::create();
        // Runs before generateDynamics so that a null mode throws here instead of passing as a
        // mode without dynamics.
        const std::vector<model::CGRegion> regions = generateRegions(mode);
        for (const model::CGDynamic& dynamic : generateDynamics(mode)) {
            // Each dynamic is paired with each region: 2 dynamics and 3 regions give 6 sub-modes,
            // 2 dynamics without regions give 2. A mode without dynamics gets no sub-mode but
            // still becomes a node.
            if (regions.empty()) {
                node->addSubmode(model::CGSubMode(mode, dynamic, model::CGRegion()));
            }
            for (const model::CGRegion& region : regions) {
                node->addSubmode(model::CGSubMode(mode, dynamic, region));
            }
        }
        graph.addNode(node);
        nodes.emplace(mode, node);
    }

    static const model::CGRegion everywhere;
    for (const hsys::HSBranchPtr& branch : automaton->branches()) {
        for (const hsys::HSEdgeLabelPtr& in : automaton->incoming(branch)) {
            // The arguments are evaluated before nodeOf can check the edge, hence the null test
            // here.
            const model::CGModePtr& source = nodeOf(in, in ? in->from() : nullptr, nodes, how);
            if (!in->isGuard()) {
                malformed(how, "Malformed automaton: Found a none-guard edge but guard expected");
            }
            // A jump without a guard may be taken anywhere.
            const std::vector<model::CGRegion> regions = generateRegions(in->guard());
            math::Decimal sum(0);
            for (const hsys::HSEdgeLabelPtr& out : automaton->outgoing(branch)) {
                const model::CGModePtr& target = nodeOf(out, out ? out->to() : nullptr, nodes, how);
                if (!out->isUpdate()) {
                    malformed(how, "Malformed automaton: Found a none-update edge but update expected");
                }
                const model::CGUpdate reset = generateUpdate(out->update());
                sum += out->probability();
                if (source == target && !how.selfloops) {
                    throw utils::NotYetImplementedException("Selfloops are not yet implemented");
                }
                // A jump back to its own mode stays with the mode: it is no
                // edge of the graph.
                const model::CGEdgePtr edge = source == target ? nullptr : graph.getEdge(source, target);
                // Pieces for one target differ only in their region: with 2 regions, a target of
                // probability 0.5 gets two sub-edges that each carry the full 0.5, not a share of
                // it.
                const auto addSubedge = [&](const model::CGRegion& region) {
                    const model::CGSubEdge piece(in->guard(), branch, out->update(), out->probability(), region,
                                                 reset);
                    if (edge) {
                        edge->addSubedge(piece);
                    } else {
                        source->addSelfloop(piece);
                    }
                };
                if (regions.empty()) {
                    addSubedge(everywhere);
                }
                for (const model::CGRegion& region : regions) {
                    addSubedge(region);
                }
            }
            // Only a warning: the jumps are already in the graph. Probabilities 0.5 and 0.25 sum
            // to 0.75 and are reported, as is a branch without outgoing edges, whose sum stays 0.
            // nodeOf has already ruled out a null vertex or mode at the start of the edge.
            if (sum != math::Decimal(1)) {
                std::cerr << "Warning: an edge, which probabilities do not sum up to 1.0 has been encountered. "
                          << " The edge starts at " << in->from()->mode()->name() << std::endl;
            }
        }
    }
    return graph;
}

} // namespace compiler
