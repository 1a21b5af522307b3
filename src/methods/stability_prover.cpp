/*
 * Supplies the steps that sum-of-squares stability proofs share: translating automaton parts into
 * graph pieces and polynomials, solving, and reporting the result. Translation goes through one
 * compiler object and solving through one solver object, both held by the prover. A proof starts
 * with the check for modes and misplaced jumps, then builds a problem over the collected
 * variables, solves it, possibly once per template degree, and hands the solution to a report. The
 * reports reject an unusable solution before they read rates from it, and they may mark the
 * caller's solution invalid on the way.
 */
#include "methods/stability_prover.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "methods/exceptions.h"
#include "solver/stability/stability_sos_translator.h"
#include "utils/exception.h"

namespace methods {

StabilityProver::~StabilityProver() = default;

// The compiler is created here and kept for the prover's lifetime, so the variables collected and
// the dynamics, regions and updates generated later come from the same instance. The solver is
// shared with the caller.
SOSStabilityProver::SOSStabilityProver(const SolverPtr& solver)
    : compiler_(std::make_shared<compiler::Compiler>()), solver_(solver)
{
}

SOSStabilityProver::~SOSStabilityProver() = default;

// Adds to the set without clearing it, so several variable lists can be gathered into one; a
// symbol already present stays single.
void SOSStabilityProver::collectVariables(const Variables& variables, std::set<math::Symbol>& out)
{
    for (const hsys::HSVariablePtr& variable : variables) {
        out.insert(compiler_->variable(variable));
    }
}

optimization::StabilityProblem SOSStabilityProver::initProblem(const std::set<math::Symbol>& variables) const
{
    return optimization::StabilityProblem(variables);
}

optimization::StabilityProblem SOSStabilityProver::initProblem(const hsys::HSAutomaton& automaton)
{
    std::set<math::Symbol> variables;
    collectVariables(automaton.variables(), variables);
    return initProblem(variables);
}

model::CGDynamic SOSStabilityProver::generateDynamic(const hsys::HSDynamicPtr& dynamic)
{
    return compiler_->toCGDynamic(dynamic);
}

std::vector<model::CGDynamic> SOSStabilityProver::generateDynamics(const hsys::HSModePtr& mode)
{
    return compiler_->generateDynamics(mode);
}

std::vector<model::CGRegion> SOSStabilityProver::generateRegions(const hsys::HSGuardPtr& guard)
{
    return compiler_->generateRegions(guard);
}

std::vector<model::CGRegion> SOSStabilityProver::generateRegions(const hsys::HSModePtr& mode)
{
    return compiler_->generateRegions(mode);
}

model::CGUpdate SOSStabilityProver::generateUpdate(const hsys::HSUpdatePtr& update)
{
    return compiler_->generateUpdate(update);
}

// The result has one polynomial per expression, in the same order, so positions in the two lists
// correspond.
std::vector<math::Polynomial> SOSStabilityProver::generatePolynomials(
    const std::vector<hsys::HSExpressionPtr>& expressions)
{
    std::vector<math::Polynomial> polynomials;
    polynomials.reserve(expressions.size());
    for (const hsys::HSExpressionPtr& expression : expressions) {
        polynomials.push_back(compiler_->toPolynomial(expression));
    }
    return polynomials;
}

void SOSStabilityProver::collectVariablesWithFlow(const model::CGDynamic& dynamic, std::set<math::Symbol>& out)
{
    dynamic.collectVariablesWithFlow(out);
}

// Gathers the union: a variable that has a flow in just one of the dynamics is included, and what
// the set held before stays.
void SOSStabilityProver::collectVariablesWithFlow(const std::vector<model::CGDynamic>& dynamics,
                                                  std::set<math::Symbol>& out)
{
    for (const model::CGDynamic& dynamic : dynamics) {
        collectVariablesWithFlow(dynamic, out);
    }
}

bool SOSStabilityProver::containsOrigin(const model::CGRegion& region)
{
    return region.containsOrigin();
}

// The list is read as alternatives, so one region with the origin is enough. An empty list counts
// as containing the origin, which is why it is answered before the loop, whose fall-through says
// false.
bool SOSStabilityProver::containsOrigin(const std::vector<model::CGRegion>& regions)
{
    if (regions.empty()) {
        return true;
    }
    for (const model::CGRegion& region : regions) {
        if (containsOrigin(region)) {
            return true;
        }
    }
    return false;
}

SOSStabilityProver::SolutionPtr SOSStabilityProver::solveProblem(const optimization::StabilityProblem& problem) const
{
    return solver_->solve(problem);
}

// Fills the results with pairs of a solution and the direction it was solved for. The
// decomposition passes the parameters of the representative mode's template as directions and adds
// each good solution's functions to the hulls of the cycle's modes.
void SOSStabilityProver::multiSolveProblem(const optimization::StabilityProblem& problem,
                                           const std::set<math::Parameter>& parameters, Solutions& results) const
{
    solver_->multiSolve(problem, parameters, results);
}

// Throws at the first port that has an outgoing jump, looking at interface ports before submodule
// ports. Ports that are only the target of jumps pass.
void SOSStabilityProver::requireJumpsFromModes(const hsys::HSAutomaton& automaton)
{
    const auto refuse = [](const hsys::HSVertexPtr& port) {
        std::ostringstream text;
        text << "Malformed automaton! Port " << *port
             << " is the source of a jump, but the proof can only follow jumps that start at a mode";
        throw ModelException(text.str());
    };
    for (const hsys::HSInterfacePortPtr& port : automaton.interfacePorts()) {
        const hsys::HSAutomaton::EdgeRange jumps = automaton.outgoing(port);
        if (jumps.begin() != jumps.end()) {
            refuse(automaton.vertex(port));
        }
    }
    for (const hsys::HSSubmodulePortPtr& port : automaton.submodulePorts()) {
        const hsys::HSAutomaton::EdgeRange jumps = automaton.outgoing(port);
        if (jumps.begin() != jumps.end()) {
            refuse(automaton.vertex(port));
        }
    }
}

// False means only that there are no modes; a null automaton or a jump starting at a port throws
// instead. The ports are checked first, so such a jump is reported even when the automaton has no
// modes.
bool SOSStabilityProver::hasModesToProve(const std::shared_ptr<hsys::HSAutomaton>& automaton)
{
    if (!automaton) {
        throw utils::NullPointerException("received null pointer as automaton");
    }
    requireJumpsFromModes(*automaton);
    return automaton->hasModes();
}

// Lists the degrees to try in ascending order: the even ones from the minimum up to below the top,
// then the top itself. Bounds 2 and 6 give 2, 4, 6; bounds 3 and 7 give 4, 6, 7; a minimum of 4
// with a maximum of 2 gives just 4, as the larger bound becomes the top.
std::vector<unsigned> SOSStabilityProver::templateDegrees(unsigned minDegree, unsigned maxDegree)
{
    const unsigned top = std::max(minDegree, maxDegree);
    std::vector<unsigned> degrees;
    for (unsigned degree = 2; degree < top; degree += 2) {
        if (degree >= minDegree) {
            degrees.push_back(degree);
        }
    }
    // Added outside the loop, so the list is not empty even for a top of 2 or less, and an odd top
    // is still tried.
    degrees.push_back(top);
    return degrees;
}

// Stops at the first degree whose attempt succeeds, so higher degrees are solved only after the
// lower ones failed. An exception from an attempt ends the climb.
bool SOSStabilityProver::climbDegrees(const std::function<bool(unsigned maxDegree)>& attempt) const
{
    const std::vector<unsigned> degrees =
        templateDegrees(config::Config::minLyapunovFunctionExponent(), config::Config::maxLyapunovFunctionExponent());
    for (const unsigned degree : degrees) {
        // With a single degree there is no climb to report.
        if (degrees.size() > 1) {
            reporter_.templateDegree(degree);
        }
        if (attempt(degree)) {
            return true;
        }
    }
    return false;
}

namespace {

// The solution's value of a problem parameter, or the error naming it.
math::Decimal valueOf(const solver::StabilitySolution& solution, const math::Parameter& parameter,
                      const char* name)
{
    const auto found = solution.values().find(parameter);
    if (found == solution.values().end()) {
        throw MethodException(std::string("no value for ") + name + " in solution");
    }
    return found->second;
}

// Both reports divide by beta, and a function scaled by a negative beta
// would flip; a solution whose beta is not strictly positive is therefore no
// proof. A missing beta is left to the getters, which report it in their
// order.
void rejectNonPositiveBeta(const optimization::StabilityProblem& problem, solver::StabilitySolution& solution)
{
    if (!solution.isGood()) {
        return;
    }
    const auto found = solution.values().find(problem.beta());
    // Zero is rejected along with negative values, since the rates are divided by beta later.
    if (found != solution.values().end() && found->second <= math::Decimal(0)) {
        solution.setInvalid();
    }
}

// The solution line and the line that says there is no proof; false when
// the solution is good and the report goes on. A zero function proves
// nothing, however good the answer that gave it.
bool reportedNoSolution(const optimization::StabilityProblem& problem, solver::StabilitySolution& solution,
                        bool zeroFunction, const ProofReporter& reporter)
{
    // Must come before the solution is reported and tested, because it may turn a good solution
    // into an invalid one.
    rejectNonPositiveBeta(problem, solution);
    reporter.solution(solution);
    if (solution.isGood() && !zeroFunction) {
        return false;
    }
    reporter.noSolution();
    return true;
}

} // namespace

math::Decimal dumpSolutionGetAlpha(const optimization::StabilityProblem& problem,
                                   const solver::StabilitySolution& solution)
{
    // A fixed margin that is not positive gives way to the free Alpha.
    const math::Decimal margin(config::Config::absAlphaMargin());
    if (!config::Config::useFreeAlpha() && margin > math::Decimal(0)) {
        return margin;
    }
    return valueOf(solution, problem.alpha(), "alpha");
}

math::Decimal dumpSolutionGetBeta(const optimization::StabilityProblem& problem,
                                  const solver::StabilitySolution& solution)
{
    return valueOf(solution, problem.beta(), "beta");
}

math::Decimal dumpSolutionGetGamma(const optimization::StabilityProblem& problem,
                                   const solver::StabilitySolution& solution)
{
    if (!config::Config::useFreeGamma()) {
        // Each flow had its own fixed decrease; the least holds for all.
        std::vector<math::Decimal> margins;
        for (const optimization::StabilityConstraint& condition : problem.constraints()) {
            if (condition.constraintType() == optimization::StabilityConstraintType::TYPE2) {
                margins.push_back(solver::fixedGammaMargin(condition));
            }
        }
        // Without a flow condition there is no least element to dereference, so the margin for a
        // value of zero stands in. With margins 0.5 and 0.2 the result is 0.2.
        return margins.empty() ? solver::fixedGammaMargin(math::Decimal(0))
                               : *std::min_element(margins.begin(), margins.end());
    }
    return valueOf(solution, problem.gamma(), "gamma");
}

// Uses a default reporter, as a free function has no prover whose reporter it could take.
void dumpSolutionInfoAlphaBetaGamma(math::Decimal alpha, math::Decimal beta, math::Decimal gamma)
{
    ProofReporter().rates(alpha, beta, gamma);
}

bool SOSStabilityProver::dumpSolutionInfo(const optimization::StabilityProblem& problem,
                                          solver::StabilitySolution& solution,
                                          const model::LFTemplate& lfTemplate) const
{
    // A copy, so the scaling below leaves the function in the solution as it was solved.
    math::Polynomial function = solution.lf_function(lfTemplate);
    if (reportedNoSolution(problem, solution, function.isZero(), reporter_)) {
        return false;
    }
    math::Decimal alpha = dumpSolutionGetAlpha(problem, solution);
    const math::Decimal beta = dumpSolutionGetBeta(problem, solution);
    math::Decimal gamma = dumpSolutionGetGamma(problem, solution);
    // Scales the result so that beta becomes 1: alpha 0.5, beta 2 and gamma 1 are reported as
    // 0.25, 1 and 0.5, with the function halved. Rates and function must be scaled by the same
    // factor to still belong together. Beta is strictly positive here, since other values were
    // rejected above and a missing one made its getter throw.
    alpha /= beta;
    gamma /= beta;
    function *= math::Decimal(1) / beta;
    reporter_.rates(alpha, math::Decimal(1), gamma);
    reporter_.commonFunction(function);
    return true;
}

bool SOSStabilityProver::dumpSolutionInfo(const optimization::StabilityProblem& problem,
                                          solver::StabilitySolution& solution, const Templates& templates) const
{
    // One zero function among the templates is enough to reject the whole solution, because each
    // mode needs its own.
    const bool zeroFunction = std::any_of(templates.begin(), templates.end(), [&solution](const auto& entry) {
        return solution.lf_function(entry.second).isZero();
    });
    if (reportedNoSolution(problem, solution, zeroFunction, reporter_)) {
        return false;
    }
    const math::Decimal alpha = dumpSolutionGetAlpha(problem, solution);
    const math::Decimal beta = dumpSolutionGetBeta(problem, solution);
    const math::Decimal gamma = dumpSolutionGetGamma(problem, solution);
    // Unlike the report for a common function, this one passes the rates on as solved, without
    // dividing by beta here.
    reporter_.rates(alpha, beta, gamma);
    for (const auto& entry : templates) {
        reporter_.modeFunction(*entry.first, entry.second, solution);
    }
    return true;
}

} // namespace methods
