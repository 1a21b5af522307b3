// How much of an SDP solve is our own work: for LMI problems of growing
// size, the time from the LMI problem to the library's input (translation
// into SDP data, preparation, the library's own data layout) against the
// time the library spends in its own calls, for both backends.
//
// The problems are Gram-matrix LMIs as the sums-of-squares level makes them:
// B blocks of dimension D, each X_b - C_b >= 0 where every entry on and
// above the diagonal of X_b is its own parameter (D (D + 1) / 2 per block)
// with weight 1 on the diagonal, and C_b a fixed symmetric matrix; plus one
// positive parameter t shared by all blocks as + t * I. Run by hand:
//   build/bench/sdp_bench [max variables]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "math/decimal.h"
#include "math/parameter.h"
#include "optimization/lmi_problem.h"
#include "optimization/sdpa_data.h"
#include "solver/sdp/libraries/csdp_library.h"
#include "solver/sdp/lmi_sdp_translator.h"
#include "solver/sdp/sdp_raw.h"
#include "solver/sdp/libraries/sdpa_library.h"

namespace {

typedef optimization::LMIConstraint::Term Term;
typedef optimization::LMIConstraint::Matrix Matrix;

optimization::LMIProblem gramProblem(unsigned blocks, unsigned dimension)
{
    // t's weight outweighs what t * I can take off the diagonals, so the
    // objective is bounded below.
    const math::Parameter t("t", math::Parameter::POSITIVE, 2.0 * blocks * dimension);
    optimization::LMIProblem problem;
    for (unsigned b = 0; b < blocks; ++b) {
        optimization::LMIConstraint constraint(dimension, optimization::ConstraintNecessity::HARD);
        Matrix constant(dimension, dimension, math::Decimal(0));
        Matrix identity(dimension, dimension, math::Decimal(0));
        for (unsigned i = 0; i < dimension; ++i) {
            identity.at(i, i) = 1;
            for (unsigned j = i; j < dimension; ++j) {
                // A fixed, well-scaled symmetric matrix: 1/(1 + i + j + b).
                const math::Decimal value = math::Decimal(1) / math::Decimal(int(1 + i + j + b));
                constant.at(i, j) = -value;
                constant.at(j, i) = -value;
                Matrix unit(dimension, dimension, math::Decimal(0));
                unit.at(i, j) = 1;
                unit.at(j, i) = 1;
                const math::Parameter p("X" + std::to_string(b) + "_" + std::to_string(i) + "_" + std::to_string(j),
                                        math::Parameter::NONE, i == j ? 1.0 : 0.0);
                constraint.addTerm(Term(p, unit));
            }
        }
        constraint.addTerm(Term(constant));
        constraint.addTerm(Term(t, identity));
        problem.addConstraint(constraint);
    }
    return problem;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv)
{
    const unsigned limit = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 2000;
    const unsigned dimension = 20; // 210 parameters per block
    std::printf("%9s %6s %6s | %12s %12s | %10s %10s %7s | %10s %10s %7s\n", "variables", "blocks", "dim",
                "translate s", "prepare s", "CSDP pre s", "CSDP lib s", "ratio", "SDPA pre s", "SDPA lib s",
                "ratio");
    for (unsigned blocks : {1u, 2u, 5u, 8u, 12u}) {
        const optimization::LMIProblem problem = gramProblem(blocks, dimension);

        // The fastest of a few runs: other processes only ever add time.
        const int runs = 3;
        double translate = 1e300, prepare = 1e300, csdpOwn = 1e300, sdpaOwn = 1e300;
        double csdpLibrary = 1e300, sdpaLibrary = 1e300;
        std::size_t variables = 0;
        int csdpCode = 0, sdpaPhase = 0;
        for (int run = 0; run < runs; ++run) {
            auto start = std::chrono::steady_clock::now();
            const optimization::SDPAData data = solver::LMISDPTranslator().lmi2sdp(problem);
            translate = std::min(translate, seconds(start));
            variables = data.variables().size();
            if (variables > limit) {
                return 0;
            }
            start = std::chrono::steady_clock::now();
            const solver::sdp::Prepared prepared = solver::sdp::prepare(data);
            prepare = std::min(prepare, seconds(start));

            start = std::chrono::steady_clock::now();
            const solver::sdp::RawOutcome csdp = solver::csdp_backend::solveRaw(prepared.sdp, 0);
            // Our own part of a call: its total less the library's own calls.
            csdpOwn = std::min(csdpOwn, seconds(start) - csdp.librarySeconds);
            csdpLibrary = std::min(csdpLibrary, csdp.librarySeconds);
            start = std::chrono::steady_clock::now();
            const solver::sdp::RawOutcome sdpa = solver::sdpa_backend::solveRaw(prepared.sdp);
            sdpaOwn = std::min(sdpaOwn, seconds(start) - sdpa.librarySeconds);
            sdpaLibrary = std::min(sdpaLibrary, sdpa.librarySeconds);
            csdpCode = csdp.code;
            sdpaPhase = sdpa.code;
        }
        const double csdpBefore = translate + prepare + csdpOwn;
        const double sdpaBefore = translate + prepare + sdpaOwn;
        std::printf("%9zu %6u %6u | %12.4f %12.4f | %10.4f %10.4f %6.1f%% | %10.4f %10.4f %6.1f%%\n", variables,
                    blocks, dimension, translate, prepare, csdpBefore, csdpLibrary,
                    100.0 * csdpBefore / csdpLibrary, sdpaBefore, sdpaLibrary,
                    100.0 * sdpaBefore / sdpaLibrary);
        std::fflush(stdout);
        if (csdpCode != 0 || (sdpaPhase != 3 && sdpaPhase != 7)) {
            std::printf("  (CSDP code %d, SDPA phase %d)\n", csdpCode, sdpaPhase);
        }
    }
    return 0;
}
