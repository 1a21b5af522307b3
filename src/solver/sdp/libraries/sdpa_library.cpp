/*
 * Runs SDPA once on one checked SDP and copies what it found into a plain outcome. The data goes
 * in by a fixed sequence: parameters, constraint and block counts, block shapes, space for the
 * upper triangles, then weights and entries. After the solve, the phase, the objectives, x and Y
 * are copied out before SDPA is terminated. Standard output stays redirected throughout.
 */
#include "solver/sdp/libraries/sdpa_library.h"

#include <chrono>
#include <memory>

#include "solver/sdp/libraries/blas_buffer.h"
#include "solver/sdp/libraries/library_threads.h"
#include "solver/sdp/libraries/stdout_redirect.h"

// SDPA's header puts "using namespace std" at global scope; it must reach no
// other source file.
#include <sdpa_call.h>

namespace solver {
namespace sdpa_backend {

// The outcome's code is SDPA's phase cast to int and is read against the backend's own Phase, so a
// difference in numbering must stop the build.
static_assert(static_cast<int>(pdOPT) == static_cast<int>(SDPA::pdOPT)
                  && static_cast<int>(dUNBD) == static_cast<int>(SDPA::dUNBD),
              "SDPA numbers its phases as the backend does");

const double OPTIMUM_TOLERANCE = 1.0e-7;

sdp::RawOutcome solveRaw(const sdp::RawSDP& raw)
{
    sdp::checkInvariants(raw);
    sdp::RawOutcome outcome;
    reserveBlasBuffer();
    // Declared before the SDPA object and so destroyed after it: what SDPA prints while it is torn
    // down still goes to standard error.
    StdoutRedirect redirect;
    // SDPA's object is large; it lives on the heap and is terminated on every
    // way out.
    auto problem = std::make_unique<SDPA>();
    problem->setParameterType(SDPA::PARAMETER_DEFAULT);
    problem->setParameterMaxIteration(200);
    problem->setParameterEpsilonStar(OPTIMUM_TOLERANCE);
    problem->setParameterLambdaStar(1.0e2);
    problem->setParameterOmegaStar(2.0);
    problem->setParameterLowerBound(-1.0e5);
    problem->setParameterUpperBound(1.0e5);
    problem->setParameterBetaStar(0.1);
    problem->setParameterBetaBar(0.2);
    problem->setParameterGammaStar(0.9);
    problem->setParameterEpsilonDash(OPTIMUM_TOLERANCE);

    const int m = static_cast<int>(raw.variables);
    problem->inputConstraintNumber(m);
    problem->inputBlockNumber(static_cast<int>(raw.blocks.size()));
    for (std::size_t l = 1; l <= raw.blocks.size(); ++l) {
        const sdp::RawBlock& block = raw.blocks[l - 1];
        const int size = static_cast<int>(block.size);
        // A diagonal block of size 5 goes in as -5 with type LP, a dense one as 5 with type SDP.
        problem->inputBlockSize(static_cast<int>(l), block.diagonal ? -size : size);
        problem->inputBlockType(static_cast<int>(l), block.diagonal ? SDPA::LP : SDPA::SDP);
    }
    problem->initializeUpperTriangleSpace();
    for (int k = 1; k <= m; ++k) {
        problem->inputCVec(k, raw.weights[k - 1]);
    }
    for (const sdp::RawEntry& e : raw.entries) {
        problem->inputElement(static_cast<int>(e.matrix), static_cast<int>(e.block), static_cast<int>(e.row),
                              static_cast<int>(e.column), e.value, true);
    }
    const auto start = std::chrono::steady_clock::now();
    // SDPA's threads are started by these two alone.
    const ThreadWatch threads({&sdpa::Newton::compute_bMat_dense_SDP_thread_func,
                               &sdpa::Newton::compute_bMat_sparse_SDP_thread_func});
    problem->initializeUpperTriangle(false);
    problem->initializeSolve();
    problem->solve();
    // Comes before the results are read, so that a solve that was refused a thread raises instead
    // of returning numbers.
    threads.raiseRefusal("the SDP solver SDPA");
    outcome.librarySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    outcome.code = static_cast<int>(problem->getPhaseValue());
    outcome.primal = problem->getPrimalObj();
    outcome.dual = problem->getDualObj();
    const double* x = problem->getResultXVec();
    outcome.values.assign(x, x + m);
    // SDPA's dual matrix Y is the pair's primal X here; a linear block's
    // entries lie one after the other.
    outcome.matrix.resize(raw.blocks.size());
    for (std::size_t l = 1; l <= raw.blocks.size(); ++l) {
        const std::size_t s = raw.blocks[l - 1].size;
        const double* y = problem->getResultYMat(static_cast<int>(l));
        // A dense block of size 3 yields 9 values, a diagonal one 3. They are copied here because
        // y points into SDPA's own storage, which terminate() releases.
        outcome.matrix[l - 1].assign(y, y + (raw.blocks[l - 1].diagonal ? s : s * s));
    }
    problem->terminate();
    return outcome;
}

} // namespace sdpa_backend
} // namespace solver
