#ifndef KORVANTH_METHODS_STABILITY_PROVER_H
#define KORVANTH_METHODS_STABILITY_PROVER_H

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "compiler/compiler.h"
#include "hybrid_system/automaton.h"
#include "math/decimal.h"
#include "math/symbol.h"
#include "methods/proof_reporter.h"
#include "model/algebra.h"
#include "model/dynamic.h"
#include "model/lf_template.h"
#include "model/region.h"
#include "model/update.h"
#include "optimization/stability_problem.h"
#include "solver/stability/stability_problem_solver.h"
#include "solver/stability/stability_solution.h"
#include "utils/identity.h"
#include "utils/iterator.h"

namespace methods {

// A proof scheme: answers whether it could prove the automaton stable.
class StabilityProver {
public:
    virtual ~StabilityProver();

    virtual bool checkStability(const std::shared_ptr<hsys::HSAutomaton>& automaton) = 0;

    bool isStable(const std::shared_ptr<hsys::HSAutomaton>& automaton) { return checkStability(automaton); }
};

using StabilityProverPtr = std::shared_ptr<StabilityProver>;

// The frame the sums-of-squares schemes share: the automaton's parts
// translated through one compiler, problems solved by one solver, and the
// "###" report of a solution. The schemes write nothing themselves: their
// steps and results go to the reporter, which writes them on standard output
// (warnings on standard error).
class SOSStabilityProver : public StabilityProver {
public:
    using SolverPtr = std::shared_ptr<solver::StabilityProblemSolver>;
    using SolutionPtr = std::shared_ptr<solver::StabilitySolution>;
    using Solutions = solver::StabilityProblemSolver::Solutions;
    using Templates = std::map<hsys::HSModePtr, model::LFTemplate, utils::IdentityLess>;
    using Variables = utils::Iteratable<const hsys::HSVariablePtr>;

    explicit SOSStabilityProver(const SolverPtr& solver);
    ~SOSStabilityProver() override;

    const std::shared_ptr<compiler::Compiler>& compiler() const { return compiler_; }
    const ProofReporter& reporter() const { return reporter_; }

    void collectVariables(const Variables& variables, std::set<math::Symbol>& out);
    optimization::StabilityProblem initProblem(const std::set<math::Symbol>& variables) const;
    optimization::StabilityProblem initProblem(const hsys::HSAutomaton& automaton);

    model::CGDynamic generateDynamic(const hsys::HSDynamicPtr& dynamic);
    // Empty for a null mode.
    std::vector<model::CGDynamic> generateDynamics(const hsys::HSModePtr& mode);
    // Empty for a null guard: no region at all.
    std::vector<model::CGRegion> generateRegions(const hsys::HSGuardPtr& guard);
    // The invariant's regions; a null mode raises utils::NullPointerException.
    std::vector<model::CGRegion> generateRegions(const hsys::HSModePtr& mode);
    // No reset for a null update.
    model::CGUpdate generateUpdate(const hsys::HSUpdatePtr& update);
    std::vector<math::Polynomial> generatePolynomials(const std::vector<hsys::HSExpressionPtr>& expressions);

    static void collectVariablesWithFlow(const model::CGDynamic& dynamic, std::set<math::Symbol>& out);
    static void collectVariablesWithFlow(const std::vector<model::CGDynamic>& dynamics, std::set<math::Symbol>& out);

    static bool containsOrigin(const model::CGRegion& region);
    // True for no region at all: the mode is then not restricted.
    static bool containsOrigin(const std::vector<model::CGRegion>& regions);

    SolutionPtr solveProblem(const optimization::StabilityProblem& problem) const;
    void multiSolveProblem(const optimization::StabilityProblem& problem, const std::set<math::Parameter>& parameters,
                           Solutions& results) const;

    // The report of one common Lyapunov function, normalised to beta = 1.
    // Both reports end every solve of their scheme, so that a run without a
    // proof says so in a "###" line as well; true when the report shows a
    // proof.
    bool dumpSolutionInfo(const optimization::StabilityProblem& problem, solver::StabilitySolution& solution,
                          const model::LFTemplate& lfTemplate) const;
    // The report of one function per mode, as solved.
    bool dumpSolutionInfo(const optimization::StabilityProblem& problem, solver::StabilitySolution& solution,
                          const Templates& templates) const;

    // Refuses jumps that start at an interface entry or a submodule exit:
    // the schemes walk jumps from modes only, so such a jump would enter no
    // condition while its reset may move the state anywhere.
    static void requireJumpsFromModes(const hsys::HSAutomaton& automaton);
    // Refuses a null automaton and one with jumps from ports; false for an
    // automaton without modes, for which no function proves anything.
    static bool hasModesToProve(const std::shared_ptr<hsys::HSAutomaton>& automaton);

    // The maximal template degrees a proof tries, in order, for the
    // configured minimal and maximal degree: every even degree from the
    // first that is at least 2 and the minimum, below the maximum (raised
    // to the minimum when it is less), then the maximum itself. A higher
    // degree's SDP may fail numerically, or be refused by a size limit,
    // where a lower degree's function exists and is found: allowing more
    // must not lose it. Odd degrees give no positive definite function of
    // their own, so the odd maximum is the only odd rung.
    static std::vector<unsigned> templateDegrees(unsigned minDegree, unsigned maxDegree);
    // Tries the configured degrees in order with a fresh problem each, until
    // an attempt proves what it is given (the whole automaton, or one part
    // of it); with more than one degree the reporter names each before its
    // attempt. Errors (a refused size) end the search.
    bool climbDegrees(const std::function<bool(unsigned maxDegree)>& attempt) const;

private:
    std::shared_ptr<compiler::Compiler> compiler_;
    SolverPtr solver_;
    ProofReporter reporter_;
};

// The values of the report; a missing value raises MethodException.
math::Decimal dumpSolutionGetAlpha(const optimization::StabilityProblem& problem,
                                   const solver::StabilitySolution& solution);
math::Decimal dumpSolutionGetBeta(const optimization::StabilityProblem& problem,
                                  const solver::StabilitySolution& solution);
math::Decimal dumpSolutionGetGamma(const optimization::StabilityProblem& problem,
                                   const solver::StabilitySolution& solution);
// "### A solution with rate=" gamma/beta " with alpha=" ... on standard output,
// through a reporter of its own.
void dumpSolutionInfoAlphaBetaGamma(math::Decimal alpha, math::Decimal beta, math::Decimal gamma);

} // namespace methods

#endif
