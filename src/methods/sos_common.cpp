#include "methods/sos_common.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "methods/exceptions.h"
#include "model/convergence.h"
#include "utils/exception.h"

namespace methods {

namespace {

using ModeData = std::map<hsys::HSModePtr, std::pair<std::vector<model::CGRegion>, std::vector<model::CGDynamic>>,
                          utils::IdentityLess>;

std::string malformed(const char* kind, const std::string& name, const hsys::HSVertex& target, const char* expected)
{
    std::ostringstream text;
    text << "Malformed automaton! " << kind << " " << name << " is connected to " << target << " which is not a "
         << expected << " vertex";
    return text.str();
}

const hsys::HSModePtr& requireMode(const hsys::HSModePtr& mode)
{
    if (!mode) {
        throw ModelException("model contains null pointer as mode");
    }
    return mode;
}

} // namespace

// Common scheme

SOSCommon::SOSCommon(const SolverPtr& solver) : SOSStabilityProver(solver) {}

SOSCommon::~SOSCommon() = default;

std::shared_ptr<SOSCommon> SOSCommon::create(const SolverPtr& solver)
{
    return std::make_shared<SOSCommon>(solver);
}

void SOSCommon::collectEdges(const hsys::HSAutomaton& automaton, const hsys::HSModePtr& mode, JumpPairs& pairs,
                             bool withoutUpdate)
{
    if (!mode) {
        throw utils::InternalError("called with null pointer argument");
    }
    for (const hsys::HSEdgeLabelPtr& guardEdge : automaton.outgoing(mode)) {
        if (!guardEdge) {
            throw ModelException("model contains null pointer as edge");
        }
        const hsys::HSVertexPtr& branch = guardEdge->to();
        if (!branch) {
            throw ModelException("mode contains null pointer as branch");
        }
        if (!branch->isBranch()) {
            throw ModelException(malformed("Mode", mode->name(), *branch, "branch"));
        }
        for (const hsys::HSEdgeLabelPtr& targetEdge : automaton.outgoing(branch->branch())) {
            if (!targetEdge) {
                throw ModelException("model contains null pointer as edge");
            }
            const hsys::HSVertexPtr& target = targetEdge->to();
            if (!target || !target->isMode()) {
                std::ostringstream branchText;
                branchText << *branch;
                if (!target) {
                    throw ModelException("Malformed automaton! Branch " + branchText.str() +
                                         " is connected to nothing instead of a mode vertex");
                }
                throw ModelException(malformed("Branch", branchText.str(), *target, "mode"));
            }
            if (withoutUpdate || targetEdge->update()) {
                pairs.insert(JumpPair(guardEdge, targetEdge));
            }
        }
    }
}

bool SOSCommon::checkStability(const std::shared_ptr<hsys::HSAutomaton>& automaton)
{
    if (!hasModesToProve(automaton)) {
        return false;
    }
    return climbDegrees([&](unsigned maxDegree) { return checkStabilityUpTo(automaton, maxDegree); });
}

bool SOSCommon::checkStabilityUpTo(const std::shared_ptr<hsys::HSAutomaton>& automaton, unsigned maxDegree)
{
    optimization::StabilityProblem problem = initProblem(*automaton);
    problem.gamma().weight(-1.0);
    bool origin = false;
    ModeData modes;
    JumpPairs pairs;
    std::set<math::Symbol> convergent;
    // A jump without a reset leaves the one function unchanged, so it only
    // adds a condition when jumps must decrease it.
    const bool strictJumps =
        config::Config::instance().value<bool>("ConstraintGeneration", "StrictlyDecreasingJumps");

    for (const hsys::HSModePtr& mode : automaton->modes()) {
        requireMode(mode);
        reporter().collectingMode(*mode);
        std::vector<model::CGDynamic> dynamics = generateDynamics(mode);
        std::vector<model::CGRegion> regions = generateRegions(mode);
        model::collectConvergentVariables(problem.variables(), dynamics, convergent);
        origin = containsOrigin(regions) || origin;
        modes.emplace(mode, std::make_pair(std::move(regions), std::move(dynamics)));
        collectEdges(*automaton, mode, pairs, strictJumps);
    }

    const model::LFTemplate lfTemplate = problem.generateLyapunovTemplateUpTo(origin, maxDegree, 0.0);
    reporter().commonTemplate(lfTemplate, convergent);

    for (const auto& entry : modes) {
        reporter().modeConditions(*entry.first, entry.second.second, entry.second.first);
        problem.addConstraints(lfTemplate, entry.second.first, entry.second.second, convergent);
    }

    for (const JumpPair& pair : pairs) {
        reporter().jump(*pair.first, *pair.second);
        const std::vector<model::CGRegion> regions = generateRegions(pair.first->guard());
        const model::CGUpdate update = generateUpdate(pair.second->update());
        reporter().jumpConditions(regions, update);
        problem.addConstraints(lfTemplate, regions, update, lfTemplate, convergent);
    }

    const SolutionPtr solution = solveProblem(problem);
    if (!solution) {
        throw MethodException("no solution returned by the solver");
    }
    reporter().solvedProblem(solution->insertInto(problem));
    return dumpSolutionInfo(problem, *solution, lfTemplate);
}

// Piecewise scheme

SOSPiecewise::SOSPiecewise(const SolverPtr& solver) : SOSCommon(solver) {}

SOSPiecewise::~SOSPiecewise() = default;

std::shared_ptr<SOSPiecewise> SOSPiecewise::create(const SolverPtr& solver)
{
    return std::make_shared<SOSPiecewise>(solver);
}

void SOSPiecewise::setupMode(const hsys::HSModePtr& mode, Templates& templates,
                             optimization::StabilityProblem& problem, unsigned maxDegree)
{
    requireMode(mode);
    reporter().handlingMode(*mode);
    const std::vector<model::CGDynamic> dynamics = generateDynamics(mode);
    const std::vector<model::CGRegion> regions = generateRegions(mode);

    std::set<math::Symbol> flowVariables;
    collectVariablesWithFlow(dynamics, flowVariables);
    reporter().flowVariables(flowVariables);

    const bool origin = containsOrigin(regions);
    reporter().modeOrigin(origin);

    const bool flowVarsOnly =
        config::Config::instance().value<bool>("ConstraintGeneration", "LyapunovTemplateHasFlowVarsOnly");
    const model::LFTemplate lfTemplate =
        flowVarsOnly ? problem.generateLyapunovTemplateUpTo(flowVariables, origin, maxDegree, 0.0)
                     : problem.generateLyapunovTemplateUpTo(origin, maxDegree, 0.0);
    templates.emplace(mode, lfTemplate);
    reporter().modeTemplate(lfTemplate);

    std::set<math::Symbol> convergent;
    model::collectConvergentVariables(problem.variables(), dynamics, convergent);
    reporter().convergentVariables(convergent);

    problem.addConstraints(lfTemplate, regions, dynamics, convergent);
}

bool SOSPiecewise::checkStability(const std::shared_ptr<hsys::HSAutomaton>& automaton)
{
    if (!hasModesToProve(automaton)) {
        return false;
    }
    return climbDegrees([&](unsigned maxDegree) { return checkStabilityUpTo(automaton, maxDegree); });
}

bool SOSPiecewise::checkStabilityUpTo(const std::shared_ptr<hsys::HSAutomaton>& automaton, unsigned maxDegree)
{
    optimization::StabilityProblem problem = initProblem(*automaton);
    Templates templates;
    for (const hsys::HSModePtr& mode : automaton->modes()) {
        setupMode(mode, templates, problem, maxDegree);
    }

    for (const hsys::HSModePtr& mode : automaton->modes()) {
        const model::LFTemplate& source = templates.at(mode);
        // Every target counts here, with or without a reset: a jump that
        // keeps the state still hands it to another mode's function.
        JumpPairs pairs;
        collectEdges(*automaton, mode, pairs, true);
        for (const JumpPair& pair : pairs) {
            const auto target = templates.find(pair.second->to()->mode());
            if (target == templates.end()) {
                throw ModelException("Malformed automaton! Mode " + mode->name() +
                                     " jumps to a mode that is not part of the automaton");
            }
            const std::vector<model::CGRegion> regions = generateRegions(pair.first->guard());
            const model::CGUpdate update = generateUpdate(pair.second->update());
            problem.addConstraints(source, regions, update, target->second);
        }
    }

    reporter().stabilityProblem(problem);
    const SolutionPtr solution = solveProblem(problem);
    if (!solution) {
        throw MethodException("no solution returned by the solver");
    }
    reporter().solvedProblem(solution->insertInto(problem));
    return dumpSolutionInfo(problem, *solution, templates);
}

} // namespace methods
