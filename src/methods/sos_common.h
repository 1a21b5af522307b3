#ifndef KORVANTH_METHODS_SOS_COMMON_H
#define KORVANTH_METHODS_SOS_COMMON_H

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "hybrid_system/automaton.h"
#include "methods/stability_prover.h"
#include "optimization/stability_problem.h"
#include "utils/identity.h"

namespace methods {

// A jump from a mode to one of its targets: the guard edge into the branch
// vertex and one edge out of it.
using JumpPair = std::pair<hsys::HSEdgeLabelPtr, hsys::HSEdgeLabelPtr>;

struct JumpPairLess {
    bool operator()(const JumpPair& a, const JumpPair& b) const
    {
        const utils::IdentityLess less;
        if (less(a.first, b.first)) {
            return true;
        }
        if (less(b.first, a.first)) {
            return false;
        }
        return less(a.second, b.second);
    }
};

using JumpPairs = std::set<JumpPair, JumpPairLess>;

// The "common" scheme: one Lyapunov function for every mode, not increasing
// across any jump that resets a variable.
class SOSCommon : public SOSStabilityProver {
public:
    explicit SOSCommon(const SolverPtr& solver);
    ~SOSCommon() override;

    static std::shared_ptr<SOSCommon> create(const SolverPtr& solver);

    // Tries the configured template degrees in order (see climbDegrees).
    bool checkStability(const std::shared_ptr<hsys::HSAutomaton>& automaton) override;
    // One attempt with templates of degree up to maxDegree (the degree
    // benchmark measures a single degree with it).
    bool checkStabilityUpTo(const std::shared_ptr<hsys::HSAutomaton>& automaton, unsigned maxDegree);

    // Adds the jump pairs that leave the mode; a pair whose target edge
    // carries no update only when withoutUpdate holds. An edge that does not
    // lead from the mode through a branch vertex to a mode raises
    // ModelException.
    static void collectEdges(const hsys::HSAutomaton& automaton, const hsys::HSModePtr& mode, JumpPairs& pairs,
                             bool withoutUpdate);
};

// The "piecewise" scheme: one Lyapunov function per mode, none increasing
// from its mode's function across any jump.
class SOSPiecewise : public SOSCommon {
public:
    explicit SOSPiecewise(const SolverPtr& solver);
    ~SOSPiecewise() override;

    static std::shared_ptr<SOSPiecewise> create(const SolverPtr& solver);

    // Proves the automaton's parts (modes that no chain of jumps joins) one
    // by one, each trying the configured template degrees in order (see
    // climbDegrees) until its first proof.
    bool checkStability(const std::shared_ptr<hsys::HSAutomaton>& automaton) override;
    // One attempt per part with templates of degree up to maxDegree, without
    // the climb over lower degrees (the degree benchmark measures a single
    // degree with it).
    bool checkStabilityUpTo(const std::shared_ptr<hsys::HSAutomaton>& automaton, unsigned maxDegree);

    // The mode's template of degree up to maxDegree, recorded in the map,
    // and its conditions.
    void setupMode(const hsys::HSModePtr& mode, Templates& templates, optimization::StabilityProblem& problem,
                   unsigned maxDegree);

private:
    struct Part;
    // Runs one part's attempts with the given degrees until one proves it.
    using Ladder = std::function<bool(const std::function<bool(unsigned maxDegree)>& attempt)>;

    // The parts in the order of their first modes; an edge that does not
    // lead from a mode of the automaton to one raises ModelException.
    std::vector<Part> splitIntoParts(const hsys::HSAutomaton& automaton);
    bool proveParts(const std::shared_ptr<hsys::HSAutomaton>& automaton, const Ladder& ladder);
    // One attempt at the part with templates of degree up to maxDegree, its
    // parameters named on from names; a proof leaves its names in names.
    bool provePart(const Part& part, unsigned maxDegree, optimization::StabilityProblem& names);
    // Prints the problem, solves it and reports the functions of the
    // templates; true when it is proven.
    bool solveAndReport(const optimization::StabilityProblem& problem, const Templates& templates);
};

} // namespace methods

#endif
