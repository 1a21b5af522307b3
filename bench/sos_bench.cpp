// How much of a sums-of-squares solve is our own work: for SOS constraints
// of growing size, the time of the whole SOS solve (translation with the
// Newton polytope, the LMI loop with its optimizers, validators and SDP
// translation, the exact Z3 check) against the time the SDP library spends
// in its own calls.
//
// Row (n, d): find c with (1 + x1^2 + ... + xn^2)^(d/2) - c * (x1^d + ... +
// xn^d) a sum of squares and c >= 0 (no objective: any c in [0, 1] will
// do). The basis holds every monomial of degree at most d/2 (and the
// products of two variables for d = 2). The result ends with m, the most
// variables of an SDP the library was given (the order of its Schur
// complement), in whichever form the solver chose. Run by hand:
//   build/bench/sos_bench [sdpa] [n d]
// (with n and d, only that row).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "math/decimal.h"
#include "math/parameter.h"
#include "math/polynomial.h"
#include "math/symbol.h"
#include "optimization/constraint_system.h"
#include "optimization/lmi_problem.h"
#include "solver/sdp/libraries/csdp_backend.h"
#include "solver/sdp/libraries/csdp_library.h"
#include "solver/sdp/sdp_solver.h"
#include "solver/sdp/libraries/sdpa_backend.h"
#include "solver/sos/newton_polytope.h"
#include "solver/sdp/libraries/sdpa_library.h"
#include "solver/sos/sos_lmi_solver.h"
#include "solver/sos/sos_lmi_translator.h"
#include "solver/solver_factory.h"
#include "utils/exception.h"

namespace {

using math::Polynomial;
typedef optimization::BaseConstraint<> Constraint;
typedef optimization::ConstraintSystem<> System;

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The chain's SDP backend with the library's own time added up.
class TimedBackend : public solver::SDPSolver {
public:
    TimedBackend(bool sdpa, Optimizers optimizers, Validators validators)
        : SDPSolver(std::move(optimizers), std::move(validators)), sdpa_(sdpa)
    {
    }

    const std::string& getName() const override
    {
        static const std::string csdp("CSDP"), sdpa("SDPA");
        return sdpa_ ? sdpa : csdp;
    }

    mutable double library = 0.0;
    // The most variables of an SDP the library was given (its Schur
    // complement's order), in whichever form the solver chose.
    mutable unsigned largest = 0;

protected:
    solver::SolverResult runLibrary(const solver::sdp::RawSDP& sdp, solver::sdp::RawOutcome& outcome) const override
    {
        largest = std::max(largest, sdp.variables);
        if (sdpa_) {
            outcome = solver::sdpa_backend::solveRaw(sdp);
            library += outcome.librarySeconds;
            return solver::sdpa_backend::resultOf(outcome.code);
        }
        outcome = solver::csdp_backend::solveRaw(sdp, 0);
        library += outcome.librarySeconds;
        return solver::csdp_backend::resultOf(static_cast<solver::csdp_backend::CSDPReturnCode>(outcome.code),
                                              outcome.infeasibility);
    }

    void summarise(const solver::SDPSolution&, const solver::sdp::RawOutcome*) const override {}

private:
    bool sdpa_;
};

// The SOS solver with the time of its solving steps added up; the rest of
// a solve is the SOS level's validation.
class TimedSOSSolver : public solver::SOSLMISolver {
public:
    using SOSLMISolver::SOSLMISolver;

    std::shared_ptr<solver::SOSSolution> runSolver(const System& system) const override
    {
        const auto start = std::chrono::steady_clock::now();
        const auto answer = SOSLMISolver::runSolver(system);
        steps += seconds(start);
        return answer;
    }

    mutable double steps = 0.0;
};

System row(unsigned n, unsigned d, const math::Parameter& c)
{
    Polynomial squares(math::Decimal(1));
    Polynomial powers;
    for (unsigned i = 0; i < n; ++i) {
        const math::Symbol x("x" + std::to_string(i + 1), false, math::SymbolType::STATE);
        squares += Polynomial(x, 2, math::Decimal(1));
        powers += Polynomial(x, d, math::Decimal(1));
    }
    const Polynomial p = squares.power(d / 2);
    Constraint::ParamPolynomial expression(p, Constraint::ParamPolynomial::Term::getDefaultParameter());
    expression -= Constraint::ParamPolynomial(powers, c);
    System system;
    system.addConstraint(Constraint(expression, math::RelationType::GE, optimization::ConstraintNecessity::HARD));
    system.addConstraint(Constraint(Constraint::ParamPolynomial(math::Decimal(1), c), math::RelationType::GE,
                                    optimization::ConstraintNecessity::HARD));
    return system;
}

} // namespace

int main(int argc, char** argv)
{
    int arg = 1;
    const bool sdpa = argc > arg && std::strcmp(argv[arg], "sdpa") == 0;
    arg += sdpa ? 1 : 0;
    const unsigned onlyN = argc > arg + 1 ? static_cast<unsigned>(std::atoi(argv[arg])) : 0;
    const unsigned onlyD = argc > arg + 1 ? static_cast<unsigned>(std::atoi(argv[arg + 1])) : 0;
    std::printf("%2s %2s %5s %6s | %9s %9s %9s %9s %9s | %9s %9s %7s | %s\n", "n", "d", "basis", "params",
                "newton", "translate", "LMI loop", "SOS check", "ours s", "library s", "total s", "ours", "result");
    const math::Parameter c("c", math::Parameter::NONE, 0.0);
    for (unsigned n = 2; n <= 6; ++n) {
        for (unsigned d = 2; d <= 8; d += 2) {
            if (onlyN != 0 && (n != onlyN || d != onlyD)) {
                continue;
            }
            const System system = row(n, d, c);
            std::printf("%2u %2u ", n, d);
            std::fflush(stdout);
            // The fastest of a few runs: other processes only ever add time.
            double newton = 1e300, translate = 1e300, total = 1e300, library = 0.0, steps = 0.0;
            std::size_t basis = 0, parameters = 0;
            std::string result;
            try {
                for (int run = 0; run < 3; ++run) {
                    // The Newton polytopes alone (a part of the translation).
                    auto start = std::chrono::steady_clock::now();
                    for (const Constraint& constraint : system.constraints()) {
                        solver::NewtonPolytope polytope;
                        polytope.extend(constraint.expression(), 2);
                        polytope.extend(constraint.gap(), 2);
                    }
                    newton = std::min(newton, seconds(start));

                    start = std::chrono::steady_clock::now();
                    optimization::LMIProblem problem;
                    solver::SOSLMITranslator().sos2lmi(system, problem);
                    translate = std::min(translate, seconds(start));
                    basis = problem.constraints().front().dimension();
                    std::set<math::Parameter> set;
                    parameters = problem.parameters(set).size();

                    // Assembled as the factory assembles the chain.
                    auto optimizers = solver::SolverFactory::lmiOptimizers();
                    auto validators = solver::SolverFactory::lmiValidators();
                    const auto backend =
                        std::make_shared<TimedBackend>(sdpa, std::move(optimizers), std::move(validators));
                    const TimedSOSSolver sos(backend, solver::SolverFactory::sosValidators(),
                                             solver::SolverFactory::newExactProof());
                    // The chain's diagnostics (and a library's text) go to
                    // standard error; the table keeps standard output.
                    std::ostringstream diagnostics;
                    std::streambuf* err = std::cerr.rdbuf(diagnostics.rdbuf());
                    start = std::chrono::steady_clock::now();
                    std::shared_ptr<solver::SOSSolution> answer;
                    try {
                        answer = sos.solve(system);
                    } catch (...) {
                        std::cerr.rdbuf(err);
                        throw;
                    }
                    const double elapsed = seconds(start);
                    std::cerr.rdbuf(err);
                    if (elapsed < total) {
                        total = elapsed;
                        library = backend->library;
                        steps = sos.steps;
                    }
                    std::ostringstream text;
                    text << (answer->isGood() ? "good" : "not good") << ", c = " << answer->value(c).toDouble()
                         << ", m = " << backend->largest;
                    result = text.str();
                }
            } catch (const utils::Exception& e) {
                std::printf("%5s %6s | refused: %s\n", "-", "-", e.what());
                std::fflush(stdout);
                continue;
            }
            // The solving steps hold the translation, the LMI loop and the
            // library; the rest of the solve is the SOS level's check.
            const double loop = std::max(0.0, steps - translate - library);
            const double check = std::max(0.0, total - steps);
            const double ours = std::max(0.0, total - library);
            std::printf("%5zu %6zu | %9.4f %9.4f %9.4f %9.4f %9.4f | %9.4f %9.4f %6.1f%% | %s%s\n", basis,
                        parameters, newton, translate, loop, check, ours, library, total, 100.0 * ours / total,
                        result.c_str(),
                        100.0 * ours / total <= 25.0 ? "" : "  (goal 25% not met)");
            std::fflush(stdout);
        }
    }
    return 0;
}
