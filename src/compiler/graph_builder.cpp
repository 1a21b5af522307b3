// Translation of a whole automaton into a constraint graph.

#include <iostream>
#include <map>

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

// The graph mode of the automaton mode at the far end of a branch edge.
const model::CGModePtr& nodeOf(const hsys::HSEdgeLabelPtr& edge, const hsys::HSVertexPtr& end,
                               const ModeNodes& nodes)
{
    if (!edge) {
        throw utils::NullPointerException("Null Pointer edge in automaton");
    }
    if (!end) {
        throw utils::NullPointerException("Null Pointer vertex in automaton");
    }
    if (!end->isMode()) {
        throw model::ModelException("Malformed automaton: Found a none-mode but mode expected");
    }
    if (!end->mode()) {
        throw utils::NullPointerException("Null Pointer mode in automaton");
    }
    const auto found = nodes.find(end->mode());
    if (found == nodes.end()) {
        throw model::ModelException("Malformed automaton: Found a mode that is not part of the automaton");
    }
    return found->second;
}

} // namespace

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
    return guard ? toCGRegions(guard) : std::vector<model::CGRegion>();
}

model::CGUpdate Compiler::generateUpdate(const hsys::HSUpdatePtr& update)
{
    return update ? toCGUpdate(update) : model::CGUpdate();
}

model::ConstraintGraph Compiler::toConstraintGraph(const std::shared_ptr<hsys::HSAutomaton>& automaton,
                                                   model::ConstraintGraph& graph)
{
    if (!automaton) {
        throw utils::NullPointerException("NullPointer");
    }
    const utils::Iteratable<const hsys::HSVariablePtr> vars = automaton->variables();
    collectVariables(vars.begin(), vars.end(), graph.data().variables());

    ModeNodes nodes;
    for (const hsys::HSModePtr& mode : automaton->modes()) {
        const auto node = model::CGNormalMode::create();
        const std::vector<model::CGRegion> regions = generateRegions(mode);
        for (const model::CGDynamic& dynamic : generateDynamics(mode)) {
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
            const model::CGModePtr& source = nodeOf(in, in ? in->from() : nullptr, nodes);
            if (!in->isGuard()) {
                throw model::ModelException("Malformed automaton: Found a none-guard edge but guard expected");
            }
            // A jump without a guard may be taken anywhere.
            const std::vector<model::CGRegion> regions = generateRegions(in->guard());
            math::Decimal sum(0);
            for (const hsys::HSEdgeLabelPtr& out : automaton->outgoing(branch)) {
                const model::CGModePtr& target = nodeOf(out, out ? out->to() : nullptr, nodes);
                if (!out->isUpdate()) {
                    throw model::ModelException("Malformed automaton: Found a none-update edge but update expected");
                }
                const model::CGUpdate reset = generateUpdate(out->update());
                sum += out->probability();
                if (source == target) {
                    throw utils::NotYetImplementedException("Selfloops are not yet implemented");
                }
                const model::CGEdgePtr edge = graph.getEdge(source, target);
                const auto addSubedge = [&](const model::CGRegion& region) {
                    edge->addSubedge(model::CGSubEdge(in->guard(), branch, out->update(), out->probability(),
                                                      region, reset));
                };
                if (regions.empty()) {
                    addSubedge(everywhere);
                }
                for (const model::CGRegion& region : regions) {
                    addSubedge(region);
                }
            }
            if (sum != math::Decimal(1)) {
                std::cerr << "Warning: an edge, which probabilities do not sum up to 1.0 has been encountered. "
                          << " The edge starts at " << in->from()->mode()->name() << std::endl;
            }
        }
    }
    return graph;
}

} // namespace compiler
