/*
 * Translates a hybrid automaton into stability problems, has them solved and lets dumpSolutionInfo
 * judge the result. The common scheme makes two passes: it first gathers flows, regions and jumps
 * of all modes, because its single template depends on them, and then adds the conditions. The
 * piecewise scheme gives each mode a template, groups modes linked by jumps into parts and solves
 * one problem per part. Both find their jumps through collectEdges, which also checks the shape of
 * the automaton. False means that no proof was found, while malformed models and missing solver
 * answers raise exceptions.
 */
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

// Serves both levels of the walk in collectEdges: a mode must lead to a branch vertex, and a
// branch to a mode vertex.
std::string malformed(const char* kind, const std::string& name, const hsys::HSVertex& target, const char* expected)
{
    std::ostringstream text;
    text << "Malformed automaton! " << kind << " " << name << " is connected to " << target << " which is not a "
         << expected << " vertex";
    return text.str();
}

// Hands back the caller's own pointer by reference, so the check fits inside an expression; the
// reference lives no longer than that pointer.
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

// Walks two levels, from the mode to its branch vertices and from each branch to its targets, and
// makes one pair per path: two guard edges whose branches have three targets each give up to six
// pairs. The set is added to, not cleared, so a caller can gather several modes in it.
void SOSCommon::collectEdges(const hsys::HSAutomaton& automaton, const hsys::HSModePtr& mode, JumpPairs& pairs,
                             bool withoutUpdate)
{
    // A null mode is a mistake of the calling code, hence InternalError; nulls met further down
    // belong to the model and raise ModelException.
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
        // Must precede the call of branch() below, which is meant for branch vertices.
        if (!branch->isBranch()) {
            throw ModelException(malformed("Mode", mode->name(), *branch, "branch"));
        }
        for (const hsys::HSEdgeLabelPtr& targetEdge : automaton.outgoing(branch->branch())) {
            if (!targetEdge) {
                throw ModelException("model contains null pointer as edge");
            }
            const hsys::HSVertexPtr& target = targetEdge->to();
            // The two failures share the branch's text but part below, because malformed() prints
            // the target and so needs one.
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

// The automaton is checked once, before the climb. checkStabilityUpTo dereferences it without that
// check, so whoever calls it directly must pass an automaton.
bool SOSCommon::checkStability(const std::shared_ptr<hsys::HSAutomaton>& automaton)
{
    if (!hasModesToProve(automaton)) {
        return false;
    }
    return climbDegrees([&](unsigned maxDegree) { return checkStabilityUpTo(automaton, maxDegree); });
}

// Builds the whole problem anew for each degree, so nothing of a failed attempt carries over to
// the next one.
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
        // One mode that contains the origin is enough for the shared template: false, true, false
        // gives true. The call stands left of || and so runs for each mode.
        origin = containsOrigin(regions) || origin;
        // The vectors are moved away here, so the steps that read them have to come before this
        // line.
        modes.emplace(mode, std::make_pair(std::move(regions), std::move(dynamics)));
        collectEdges(*automaton, mode, pairs, strictJumps);
    }

    // Cannot move into the loop above: origin and the convergent variables are complete only after
    // the last mode.
    const model::LFTemplate lfTemplate = problem.generateLyapunovTemplateUpTo(origin, maxDegree, 0.0);
    reporter().commonTemplate(lfTemplate, convergent);

    for (const auto& entry : modes) {
        // The pair holds regions first and dynamics second, whereas the reporter takes the
        // dynamics first.
        reporter().modeConditions(*entry.first, entry.second.second, entry.second.first);
        problem.addConstraints(lfTemplate, entry.second.first, entry.second.second, convergent);
    }

    for (const JumpPair& pair : pairs) {
        reporter().jump(*pair.first, *pair.second);
        const std::vector<model::CGRegion> regions = generateRegions(pair.first->guard());
        // With strictJumps on, a pair may carry no update, so generateUpdate has to cope with an
        // empty one.
        const model::CGUpdate update = generateUpdate(pair.second->update());
        reporter().jumpConditions(regions, update);
        // The same template stands for both sides of the jump, before and after the reset.
        problem.addConstraints(lfTemplate, regions, update, lfTemplate, convergent);
    }

    const SolutionPtr solution = solveProblem(problem);
    // A missing answer says nothing about stability, so it must not come out as false, which would
    // count as a failed attempt.
    if (!solution) {
        throw MethodException("no solution returned by the solver");
    }
    // Printed before the verdict, so the log shows the values even when dumpSolutionInfo rejects
    // them.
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

// Adds the mode's flow conditions to the problem. Jump conditions are left to provePart, as they
// also need the templates of the targets. A mode must be set up once per map: emplace keeps the
// first template, while the conditions would use the second.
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

    // Decided by this mode's regions alone, unlike the common scheme, where one mode decides for
    // all.
    const bool origin = containsOrigin(regions);
    reporter().modeOrigin(origin);

    // The setting restricts the template to variables that flow in this mode; otherwise it ranges
    // over the variables of the problem.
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

namespace {

// Modes joined by jumps, in either direction, share conditions; modes that no
// chain of jumps joins share none.
class Parts {
public:
    // At first each mode is its own root and thus a part by itself.
    explicit Parts(std::size_t modes) : parent_(modes)
    {
        for (std::size_t i = 0; i < modes; ++i) {
            parent_[i] = i;
        }
    }

    // Hangs the root of a below the root of b. If both are in one part already, the root is set to
    // itself and nothing changes, so repeated jumps and self-loops do no harm.
    void join(std::size_t a, std::size_t b) { parent_[root(a)] = root(b); }

    // Each mode's part, numbered from 0 in the order of the parts' first
    // modes; and the number of parts.
    std::size_t number(std::vector<std::size_t>& part)
    {
        // The size serves as the mark for "no number yet", since real numbers stay below it. With
        // four modes and 0 joined to 2, the roots are 2, 1, 2, 3, the parts become 0, 1, 0, 2 and
        // the count is 3.
        std::vector<std::size_t> byRoot(parent_.size(), parent_.size());
        std::size_t count = 0;
        part.resize(parent_.size());
        for (std::size_t i = 0; i < parent_.size(); ++i) {
            std::size_t& n = byRoot[root(i)];
            if (n == parent_.size()) {
                n = count++;
            }
            part[i] = n;
        }
        return count;
    }

private:
    std::size_t root(std::size_t i)
    {
        // Shortens the path while walking it, by pointing each visited entry at its grandparent:
        // in the chain 0, 1, 2, 3 the walk from 0 goes to 2 and then to 3. A root is its own
        // parent, so the double lookup stays in range.
        while (parent_[i] != i) {
            parent_[i] = parent_[parent_[i]];
            i = parent_[i];
        }
        return i;
    }

    std::vector<std::size_t> parent_;
};

} // namespace

// The two vectors run in parallel: jumps[i] belongs to modes[i], so they must grow together.
struct SOSPiecewise::Part {
    std::vector<hsys::HSModePtr> modes;
    // The jumps that leave each mode, by the mode's position.
    std::vector<JumpPairs> jumps;
};

bool SOSPiecewise::checkStability(const std::shared_ptr<hsys::HSAutomaton>& automaton)
{
    return proveParts(automaton, [this](const auto& attempt) { return climbDegrees(attempt); });
}

bool SOSPiecewise::checkStabilityUpTo(const std::shared_ptr<hsys::HSAutomaton>& automaton, unsigned maxDegree)
{
    // Calls the attempt once, at the given degree, in place of the climb.
    return proveParts(automaton, [maxDegree](const auto& attempt) { return attempt(maxDegree); });
}

std::vector<SOSPiecewise::Part> SOSPiecewise::splitIntoParts(const hsys::HSAutomaton& automaton)
{
    std::vector<hsys::HSModePtr> modes;
    std::map<hsys::HSModePtr, std::size_t, utils::IdentityLess> indexOf;
    for (const hsys::HSModePtr& mode : automaton.modes()) {
        // The size before push_back is the index the mode is about to get, so the order of these
        // two lines matters.
        indexOf.emplace(requireMode(mode), modes.size());
        modes.push_back(mode);
    }
    Parts parts(modes.size());
    std::vector<JumpPairs> jumps(modes.size());
    for (std::size_t i = 0; i < modes.size(); ++i) {
        // Every target counts here, with or without a reset: a jump that
        // keeps the state still hands it to another mode's function.
        collectEdges(automaton, modes[i], jumps[i], true);
        for (const JumpPair& pair : jumps[i]) {
            // The target is known to be a mode vertex, since collectEdges has checked it, but it
            // may still be a mode that the automaton does not list.
            const auto target = indexOf.find(pair.second->to()->mode());
            if (target == indexOf.end()) {
                throw ModelException("Malformed automaton! Mode " + modes[i]->name() +
                                     " jumps to a mode that is not part of the automaton");
            }
            parts.join(i, target->second);
        }
    }
    std::vector<std::size_t> part;
    // number() fills part as well as giving the count, so it has to run before the loop below
    // reads part.
    std::vector<Part> result(parts.number(part));
    for (std::size_t i = 0; i < modes.size(); ++i) {
        result[part[i]].modes.push_back(modes[i]);
        result[part[i]].jumps.push_back(std::move(jumps[i]));
    }
    return result;
}

bool SOSPiecewise::proveParts(const std::shared_ptr<hsys::HSAutomaton>& automaton, const Ladder& ladder)
{
    if (!hasModesToProve(automaton)) {
        return false;
    }
    // Each part is a problem of its own: a proof of each is a proof of the
    // whole (no condition ties two parts, and each part's functions may be
    // scaled on their own), and the solver is spared one problem of the
    // size of all of them. So each part climbs the degrees on its own and
    // keeps its first proof, which a higher degree's failure in another part
    // must not cost it. The first part without a proof ends the search.
    const std::vector<Part> parts = splitIntoParts(*automaton);
    // Without conditions; the parameters of each part are named on from the
    // proof before it, so that no two functions of a run share a name.
    optimization::StabilityProblem names = initProblem(*automaton);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (parts.size() > 1) {
            reporter().independentPart(k + 1, parts.size(), parts[k].modes);
        }
        // A failed attempt leaves names as it was, so the next degree starts from the same names.
        if (!ladder([&](unsigned maxDegree) { return provePart(parts[k], maxDegree, names); })) {
            return false;
        }
    }
    return true;
}

bool SOSPiecewise::provePart(const Part& part, unsigned maxDegree, optimization::StabilityProblem& names)
{
    // Works on a copy, so the parameters of an attempt that fails are dropped with it.
    optimization::StabilityProblem problem = names;
    Templates templates;
    // All templates come first, because a jump may lead to a mode that stands later in the part.
    for (const hsys::HSModePtr& mode : part.modes) {
        setupMode(mode, templates, problem, maxDegree);
    }
    for (std::size_t i = 0; i < part.modes.size(); ++i) {
        const model::LFTemplate& source = templates.at(part.modes[i]);
        for (const JumpPair& pair : part.jumps[i]) {
            const std::vector<model::CGRegion> regions = generateRegions(pair.first->guard());
            const model::CGUpdate update = generateUpdate(pair.second->update());
            // The lookup finds the target, because splitIntoParts joined both ends of each jump
            // into one part.
            problem.addConstraints(source, regions, update, templates.at(pair.second->to()->mode()));
        }
    }
    if (!solveAndReport(problem, templates)) {
        return false;
    }
    names = problem;
    // Keeps the parameter names but drops the conditions, which would otherwise be solved again
    // with the next part.
    names.assignConstraints({});
    return true;
}

bool SOSPiecewise::solveAndReport(const optimization::StabilityProblem& problem, const Templates& templates)
{
    reporter().stabilityProblem(problem);
    const SolutionPtr solution = solveProblem(problem);
    if (!solution) {
        throw MethodException("no solution returned by the solver");
    }
    reporter().solvedProblem(solution->insertInto(problem));
    return dumpSolutionInfo(problem, *solution, templates);
}

} // namespace methods
