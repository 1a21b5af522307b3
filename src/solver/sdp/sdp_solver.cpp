#include "solver/sdp/sdp_solver.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <sstream>
#include <utility>

#include "solver/sdp/lmi_sdp_translator.h"
#include "solver/base/solver_exception.h"
#include "utils/exception.h"

// OpenBLAS starts a thread per core, or as many as OPENBLAS_NUM_THREADS
// (or GOTO_NUM_THREADS, OMP_NUM_THREADS) says, when it is initialised,
// before main. The SDPs of a proof are small and solved one after the
// other: those threads cost more at the start (even of --help) and in every
// solve, where they spin beside the main thread, than they ever save, and
// their share of the work would make the answers depend on the machine's
// cores. Under an address-space limit they are worse: each takes a work
// buffer of its own at its start and retries for ever when the limit
// refuses it, and the library's exit handler waits for them, so that a run
// that ended for want of memory never ended. The count is therefore one
// whatever the environment says. A constructor of this priority runs
// before OpenBLAS's own, which has none. It lives with the SDP solver so
// that every program that solves SDPs gets it.
__attribute__((constructor(101))) static void singleThreadedBlas()
{
    ::setenv("OPENBLAS_NUM_THREADS", "1", 1);
}

namespace solver {

namespace {

std::shared_ptr<SDPSolution> failedWithZeros(const optimization::SDPAData& data, double primal, double dual)
{
    const std::shared_ptr<SDPSolution> solution = SDPSolution::create(SolverResult::FAILED, primal, dual);
    for (const optimization::VarInfo& variable : data.variables()) {
        solution->setValue(variable, 0.0);
    }
    return solution;
}

} // namespace

SDPSolution::SDPSolution(SolverResult result, double primalObjective, double dualObjective)
    : LMISolution(result, primalObjective, dualObjective)
{
}

SDPSolution::~SDPSolution() = default;

std::shared_ptr<SDPSolution> SDPSolution::create(SolverResult result, double first, double second)
{
    return std::make_shared<SDPSolution>(result, first, second);
}

void SDPSolution::setValue(const optimization::VarInfo& variable, double value)
{
    const math::Parameter& p = variable.variable();
    math::Matrix matrix = values().count(p) != 0
        ? this->value(p)
        : math::Matrix(p.dimension(), p.dimension(), math::Decimal(0));
    const math::Decimal exact(value);
    matrix.at(variable.row(), variable.column()) = exact;
    if (p.isSymmetric()) {
        matrix.at(variable.column(), variable.row()) = exact;
    }
    LMISolution::setValue(p, matrix);
}

std::ostream& operator<<(std::ostream& os, const SDPSolution& solution)
{
    os << "SDPSolution( " << static_cast<const SolverSolution&>(solution) << "; "
       << "Primal obj. " << solution.primalObjective() << "; "
       << "Dual obj. " << solution.dualObjective() << "; {";
    bool first = true;
    for (const auto& value : solution.values()) {
        if (!first) {
            os << ", ";
        }
        first = false;
        os << value.first << ":=" << value.second;
    }
    return os << "})";
}

SDPSolver::SDPSolver(Optimizers optimizers, Validators validators)
    : LMISolver(std::move(optimizers), std::move(validators))
{
}

SDPSolver::~SDPSolver() = default;

optimization::SDPAData SDPSolver::toSDPA(const optimization::LMIProblem& problem) const
{
    return LMISDPTranslator().lmi2sdp(problem);
}

std::shared_ptr<SDPSolution> SDPSolver::solve(const optimization::LMIProblem& problem) const
{
    LMISDPTranslator translator;
    const optimization::SDPAData data = translator.lmi2sdp(problem);
    if (!translator.finiteWeights()) {
        return failedWithZeros(data, 0.0, 0.0);
    }
    const sdp::KernelForm kernel(data);
    if (kernel.usable()) {
        // An answer that is not solved is taken from the image form: read
        // back from a matrix that misses its equalities, the kernel form's
        // values of an infeasible problem can come close enough to pass the
        // floating-point validators and leave the exact checks above a
        // hopeless candidate, where the image form's are turned away at
        // once. The kernel form pays off where it solves. Above the image
        // form's limit its answer stands: not solved, it proves nothing.
        // Nor is it refined: the refinements only fix parameters, each
        // refined problem costs the library as much again, and one whose
        // kernel form they break is refused, so that an unprovable problem
        // of this size was refused after four solves instead of decided
        // after one.
        const std::shared_ptr<SDPSolution> solution = runKernelSolver(data, kernel);
        if (solution->result() == SolverResult::SOLVED) {
            return solution;
        }
        // Where the library proves the kernel form empty, the image form
        // has no solution either, and the library only struggles for one:
        // an unstable system's problem of templates of degree 8 took
        // seconds each time there. Its answer stands. (Its values are still
        // checked above; an unsolved answer proves nothing unless they pass
        // every exact check.)
        if (!solution->refinable()) {
            return solution;
        }
        if (data.variables().size() > maxImageVariables) {
            solution->setNotRefinable();
            return solution;
        }
    }
    if (data.variables().size() > maxImageVariables) {
        std::ostringstream message;
        message << "Refusing an SDP of " << data.variables().size()
                << " variables without a smaller kernel form (limit " << maxImageVariables << ")";
        throw SolverException(message.str());
    }
    return runSDPSolver(data);
}

std::shared_ptr<SDPSolution> SDPSolver::runSDPSolver(const optimization::SDPAData& data) const
{
    const sdp::Prepared prepared = sdp::prepare(data);
    std::shared_ptr<SDPSolution> solution;
    switch (prepared.state) {
    case sdp::Prepared::State::READY: {
        sdp::RawOutcome outcome;
        const SolverResult result = runLibrary(prepared.sdp, outcome);
        solution = solutionOf(data, prepared, result, outcome.primal, outcome.dual, outcome.values);
        if (provenInfeasible(outcome, false)) {
            solution->setNotRefinable();
        }
        markOptimum(*solution, outcome);
        summarise(*solution, &outcome);
        return solution;
    }
    case sdp::Prepared::State::NOT_FINITE:
        solution = failedWithZeros(data, 0.0, 0.0);
        break;
    case sdp::Prepared::State::DEGENERATE:
        solution = SDPSolution::create(SolverResult::UNKNOWN, 0.0, 0.0);
        for (std::size_t index : prepared.zero) {
            solution->setValue(data.variables()[index], 0.0);
        }
        break;
    }
    summarise(*solution, nullptr);
    return solution;
}

bool SDPSolver::provenInfeasible(const sdp::RawOutcome&, bool) const
{
    return false;
}

double SDPSolver::optimumTolerance(const sdp::RawOutcome&) const
{
    return std::numeric_limits<double>::quiet_NaN();
}

void SDPSolver::markOptimum(SDPSolution& solution, const sdp::RawOutcome& outcome) const
{
    if (solution.result() != SolverResult::SOLVED) {
        return;
    }
    // In the library's own objectives: the kernel form's are the image
    // form's shifted by a constant, which has no part in the library's gap.
    const double margin = optimumTolerance(outcome) * (1.0 + std::fabs(outcome.primal) + std::fabs(outcome.dual));
    if (std::isfinite(margin) && std::isfinite(solution.primalObjective()) &&
        std::isfinite(solution.dualObjective())) {
        solution.setOptimal(margin);
    }
}

std::shared_ptr<SDPSolution> SDPSolver::runKernelSolver(const optimization::SDPAData& data,
                                                        const sdp::KernelForm& kernel) const
{
    if (!kernel.usable()) {
        throw utils::InternalError("solving a kernel form that is not usable");
    }
    sdp::RawOutcome outcome;
    SolverResult result = runLibrary(kernel.sdp(), outcome);
    // The kernel form maximises the negated objective: its two objectives
    // change places and signs.
    const double primal = kernel.objective(outcome.dual);
    const double dual = kernel.objective(outcome.primal);
    std::shared_ptr<SDPSolution> solution;
    const std::vector<double> values = kernel.values(outcome.matrix);
    bool finite = true;
    for (double value : values) {
        finite = finite && std::isfinite(value);
    }
    if (!finite) {
        solution = failedWithZeros(data, primal, dual);
    } else {
        if (result == SolverResult::SOLVED && !(kernel.residual(outcome.matrix) < 1e-4)) {
            result = SolverResult::UNKNOWN;
        }
        solution = SDPSolution::create(result, primal, dual);
        for (std::size_t k = 0; k < values.size(); ++k) {
            solution->setValue(data.variables()[k], values[k]);
        }
    }
    if (provenInfeasible(outcome, true)) {
        solution->setNotRefinable();
    }
    markOptimum(*solution, outcome);
    summarise(*solution, &outcome);
    return solution;
}

std::shared_ptr<LMISolution> SDPSolver::runSolver(const optimization::LMIProblem& problem) const
{
    return solve(problem);
}

std::shared_ptr<SDPSolution> SDPSolver::solutionOf(const optimization::SDPAData& data, const sdp::Prepared& prepared,
                                                   SolverResult result, double primal, double dual,
                                                   const std::vector<double>& values)
{
    if (values.size() != prepared.variables.size()) {
        throw utils::InternalError("the library returned a value vector of the wrong length");
    }
    for (double value : values) {
        if (!std::isfinite(value)) {
            return failedWithZeros(data, primal, dual);
        }
    }
    const std::shared_ptr<SDPSolution> solution = SDPSolution::create(result, primal, dual);
    for (std::size_t k = 0; k < values.size(); ++k) {
        solution->setValue(data.variables()[prepared.variables[k]], values[k]);
    }
    for (std::size_t index : prepared.zero) {
        solution->setValue(data.variables()[index], 0.0);
    }
    return solution;
}

} // namespace solver
