#include "solver/sdp/libraries/csdp_library.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

#include "solver/sdp/libraries/blas_buffer.h"
#include "solver/sdp/libraries/stdout_redirect.h"
#include "utils/exception.h"

// CSDP's headers define macros (ijtok, ...) and global names (DIAG, MATRIX)
// that must reach no other source file.
extern "C" {
#include <csdp/declarations.h>
}

namespace solver {
namespace csdp_backend {

// CSDP's own default.
const double OPTIMUM_TOLERANCE = 1.0e-8;
const double PARTIAL_TOLERANCE = 1000.0 * OPTIMUM_TOLERANCE;

namespace {

// CSDP searches for a step that keeps X (and likewise Z) positive definite:
// the step length comes from its line search, which never proposes more
// than 1, and each failed Cholesky factorisation of X + alpha dX multiplies
// alpha by 0.9, with no lower bound. Only after the search has succeeded
// does CSDP compare the step with its minimum step (1e-8). Where the
// iterates have grown out of range, not even a step near 0 factors and that
// search never ends. The link routes CSDP's calls of chol through
// __wrap_chol below, which counts the failures in a row and, at the limit,
// returns to the guarded call as a lack of progress. A success ends every
// search, and sdp()'s only other factorisations, those of the starting
// point, end the solve when they fail: the failures in a row lie within one
// search, whose step is then at most 0.9^400 (about 5e-19), ten orders under
// the minimum step. No search that could still succeed is cut short.
constexpr int FAILED_FACTORISATIONS_LIMIT = 400;
constexpr int LACK_OF_PROGRESS = 7; // CSDP's own return code for it

// Set while guardedSdp runs.
thread_local std::jmp_buf* stepGuard = nullptr;
thread_local int failedFactorisations = 0;

// For FailingFactorisations: the factorisations still let through before
// every further one fails, or -1 when none is made to fail.
thread_local int factorisationsBeforeFailure = -1;

// The arguments of CSDP's sdp(), in its order, as plain values and pointers.
struct SdpArguments {
    int n;
    int k;
    blockmatrix C;
    double* a;
    constraintmatrix* constraints;
    sparseblock** byblocks;
    constraintmatrix fill;
    blockmatrix X;
    double* y;
    blockmatrix Z;
    blockmatrix cholxinv;
    blockmatrix cholzinv;
    double* pobj;
    double* dobj;
    blockmatrix work1;
    blockmatrix work2;
    blockmatrix work3;
    double* workvec[8];
    double* diagO;
    blockmatrix bestx;
    double* besty;
    blockmatrix bestz;
    blockmatrix Zi;
    double* O;
    double* rhs;
    blockmatrix dZ;
    blockmatrix dX;
    double* dy;
    double* dy1;
    double* Fp;
    int printlevel;
    paramstruc parameters;
};
static_assert(std::is_trivial<SdpArguments>::value, "the guarded call must hold no C++ object");

// CSDP's sdp() under the step guard. The longjmp from __wrap_chol skips
// sdp()'s frames and returns into this one: neither holds anything to
// release (the workspace belongs to solveRaw), and no local variable of this
// function changes between the setjmp and the longjmp. Keep it so: no
// object with a destructor here, and no callable in place of the plain call.
int guardedSdp(const SdpArguments& s)
{
    std::jmp_buf guard;
    if (setjmp(guard) != 0) {
        stepGuard = nullptr;
        return LACK_OF_PROGRESS;
    }
    stepGuard = &guard;
    failedFactorisations = 0;
    const int code = ::sdp(s.n, s.k, s.C, s.a, 0.0, s.constraints, s.byblocks, s.fill, s.X, s.y, s.Z, s.cholxinv,
                           s.cholzinv, s.pobj, s.dobj, s.work1, s.work2, s.work3, s.workvec[0], s.workvec[1],
                           s.workvec[2], s.workvec[3], s.workvec[4], s.workvec[5], s.workvec[6], s.workvec[7], s.diagO,
                           s.bestx, s.besty, s.bestz, s.Zi, s.O, s.rhs, s.dZ, s.dX, s.dy, s.dy1, s.Fp, s.printlevel,
                           s.parameters);
    stepGuard = nullptr;
    return code;
}

// CSDP's own defaults, given explicitly: CSDP's initparams would read them
// from a file "param.csdp" in the working directory.
paramstruc defaultParameters()
{
    // In the record's order: axtol, atytol, objtol, pinftol, dinftol,
    // maxiter, minstepfrac, maxstepfrac, minstepp, minstepd, usexzgap,
    // tweakgap, affine, perturbobj, fastmode.
    return paramstruc{OPTIMUM_TOLERANCE, OPTIMUM_TOLERANCE, OPTIMUM_TOLERANCE, 1.0e8, 1.0e8, 100, 0.90, 0.97,
                      1.0e-8, 1.0e-8, 1, 0, 0, 1.0, 0};
}

// The problem in CSDP's layout. Every array is owned by a vector here; CSDP
// only reads them (sort_entries reorders entries within a block, and the
// set-up links the blocks by block number).
struct Problem {
    int n = 0;
    int k = 0;
    std::vector<double> a;                 // a[1..k]
    std::vector<blockrec> cBlocks;         // C.blocks[1..nblocks]
    std::vector<std::vector<double>> cData;
    blockmatrix C{};
    std::vector<constraintmatrix> constraints; // [1..k]
    std::vector<sparseblock> sparse;
    std::vector<std::vector<double>> entries;
    std::vector<std::vector<int>> iindices;
    std::vector<std::vector<int>> jindices;
};

void build(const sdp::RawSDP& raw, Problem& p)
{
    const int blocks = static_cast<int>(raw.blocks.size());
    p.k = static_cast<int>(raw.variables);
    p.a.assign(p.k + 1, 0.0);
    for (int i = 1; i <= p.k; ++i) {
        p.a[i] = raw.weights[i - 1];
    }
    p.cBlocks.resize(blocks + 1);
    p.cData.resize(blocks + 1);
    for (int l = 1; l <= blocks; ++l) {
        const sdp::RawBlock& block = raw.blocks[l - 1];
        const std::size_t s = block.size;
        p.n += static_cast<int>(s);
        p.cData[l].assign(block.diagonal ? s + 1 : s * s, 0.0);
        p.cBlocks[l].blockcategory = block.diagonal ? DIAG : MATRIX;
        p.cBlocks[l].blocksize = static_cast<int>(s);
        p.cBlocks[l].data.vec = p.cData[l].data();
    }
    p.C.nblocks = blocks;
    p.C.blocks = p.cBlocks.data();

    // Count the sparse blocks first: the chains point into one vector that
    // must not move.
    std::size_t pairs = 0;
    for (std::size_t e = 0; e < raw.entries.size(); ++e) {
        const sdp::RawEntry& entry = raw.entries[e];
        if (entry.matrix > 0
            && (e == 0 || raw.entries[e - 1].matrix != entry.matrix || raw.entries[e - 1].block != entry.block)) {
            ++pairs;
        }
    }
    p.sparse.resize(pairs);
    p.entries.resize(pairs);
    p.iindices.resize(pairs);
    p.jindices.resize(pairs);
    p.constraints.assign(p.k + 1, constraintmatrix{nullptr});

    std::vector<sparseblock*> last(p.k + 1, nullptr);
    std::size_t current = 0;
    for (std::size_t e = 0; e < raw.entries.size(); ++e) {
        const sdp::RawEntry& entry = raw.entries[e];
        const sdp::RawBlock& block = raw.blocks[entry.block - 1];
        if (entry.matrix == 0) {
            const std::size_t s = block.size;
            std::vector<double>& data = p.cData[entry.block];
            if (block.diagonal) {
                data[entry.row] = entry.value;
            } else {
                data[(entry.column - 1) * s + entry.row - 1] = entry.value;
                data[(entry.row - 1) * s + entry.column - 1] = entry.value;
            }
            continue;
        }
        const bool first = e == 0 || raw.entries[e - 1].matrix != entry.matrix
            || raw.entries[e - 1].block != entry.block;
        if (first) {
            sparseblock& sb = p.sparse[current];
            sb.next = nullptr;
            sb.nextbyblock = nullptr;
            sb.numentries = 0;
            sb.blocknum = static_cast<int>(entry.block);
            sb.blocksize = static_cast<int>(block.size);
            sb.constraintnum = static_cast<int>(entry.matrix);
            sb.issparse = 1;
            p.entries[current].assign(1, 0.0);
            p.iindices[current].assign(1, 0);
            p.jindices[current].assign(1, 0);
            if (last[entry.matrix] == nullptr) {
                p.constraints[entry.matrix].blocks = &sb;
            } else {
                last[entry.matrix]->next = &sb;
            }
            last[entry.matrix] = &sb;
            ++current;
        }
        const std::size_t index = current - 1;
        p.entries[index].push_back(entry.value);
        p.iindices[index].push_back(static_cast<int>(entry.row));
        p.jindices[index].push_back(static_cast<int>(entry.column));
        p.sparse[index].numentries += 1;
    }
    for (std::size_t i = 0; i < pairs; ++i) {
        sparseblock& sb = p.sparse[i];
        sb.entries = p.entries[i].data();
        sb.iindices = p.iindices[i].data();
        sb.jindices = p.jindices[i].data();
        // Dense handling pays off for blocks with many entries; diagonal
        // blocks are always handled sparsely.
        sb.issparse = (sb.numentries > 0.25 * sb.blocksize && sb.numentries > 15) ? 0 : 1;
        if (p.cBlocks[sb.blocknum].blockcategory == DIAG) {
            sb.issparse = 1;
        }
    }
}

// Storage that CSDP allocates (full or packed) and that must go back to it
// through the matching release.
template<void (*Allocate)(blockmatrix, blockmatrix*), void (*Release)(blockmatrix)>
struct Owned {
    blockmatrix m{};
    bool set = false;
    Owned() = default;
    explicit Owned(const blockmatrix& shape)
    {
        Allocate(shape, &m);
        set = true;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned()
    {
        if (set) {
            Release(m);
        }
    }
};

using Full = Owned<alloc_mat, free_mat>;
using Packed = Owned<alloc_mat_packed, free_mat_packed>;

struct Fill {
    constraintmatrix m{nullptr};
    ~Fill()
    {
        sparseblock* block = m.blocks;
        while (block != nullptr) {
            sparseblock* next = block->next;
            std::free(block->entries);
            std::free(block->iindices);
            std::free(block->jindices);
            std::free(block);
            block = next;
        }
    }
};

struct Vector {
    double* v = nullptr;
    ~Vector() { std::free(v); }
};

} // namespace

sdp::RawOutcome solveRaw(const sdp::RawSDP& raw, int printlevel)
{
    sdp::checkInvariants(raw);
    Problem p;
    build(raw, p);
    const int n = p.n;
    const int k = p.k;
    const std::size_t work = static_cast<std::size_t>(std::max(n, k)) + 1;
    const std::size_t kk = static_cast<std::size_t>(k) + 1;

    reserveBlasBuffer();
    // From CSDP's first allocation on: it may print and exit when one fails.
    StdoutRedirect redirect;

    // The workspace CSDP's interior-point method needs, sized as CSDP's own
    // easy interface sizes it (the matrix O with room for an odd leading
    // dimension).
    Full work1(p.C), work2(p.C), work3(p.C), Zi(p.C), dZ(p.C), dX(p.C);
    Packed bestx(p.C), bestz(p.C), cholxinv(p.C), cholzinv(p.C);
    std::vector<std::vector<double>> workvec(8, std::vector<double>(work, 0.0));
    std::vector<double> besty(kk, 0.0), diagO(kk, 0.0), rhs(kk, 0.0), dy(kk, 0.0), dy1(kk, 0.0), Fp(kk, 0.0);
    // O is CSDP's dense Schur complement matrix, which sdp() fills itself:
    // no need to clear its k^2 entries first.
    const std::unique_ptr<double[]> O(new double[kk * kk]);

    // The blocks of all constraints, linked by block number.
    std::vector<sparseblock*> byblocks(p.C.nblocks + 1, nullptr);
    std::vector<sparseblock*> lastByBlock(p.C.nblocks + 1, nullptr);
    for (int i = 1; i <= k; ++i) {
        for (sparseblock* b = p.constraints[i].blocks; b != nullptr; b = b->next) {
            if (lastByBlock[b->blocknum] == nullptr) {
                byblocks[b->blocknum] = b;
            } else {
                lastByBlock[b->blocknum]->nextbyblock = b;
            }
            lastByBlock[b->blocknum] = b;
        }
    }

    Full X, Z;
    Vector y;
    Fill fill;
    double pobj = 0.0;
    double dobj = 0.0;
    int code = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        initsoln(n, k, p.C, p.a.data(), p.constraints.data(), &X.m, &y.v, &Z.m);
        X.set = true;
        Z.set = true;
        makefill(k, p.C, p.constraints.data(), &fill.m, work1.m, printlevel);
        sort_entries(k, p.C, p.constraints.data());
        const SdpArguments arguments{n, k, p.C, p.a.data(), p.constraints.data(), byblocks.data(), fill.m, X.m, y.v,
                                     Z.m, cholxinv.m, cholzinv.m, &pobj, &dobj, work1.m, work2.m, work3.m,
                                     {workvec[0].data(), workvec[1].data(), workvec[2].data(), workvec[3].data(),
                                      workvec[4].data(), workvec[5].data(), workvec[6].data(), workvec[7].data()},
                                     diagO.data(), bestx.m, besty.data(), bestz.m, Zi.m, O.get(), rhs.data(), dZ.m,
                                     dX.m, dy.data(), dy1.data(), Fp.data(), printlevel, defaultParameters()};
        code = guardedSdp(arguments);
    }

    sdp::RawOutcome outcome;
    outcome.librarySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.code = code;
    outcome.primal = pobj;
    outcome.dual = dobj;
    outcome.values.assign(y.v + 1, y.v + 1 + k);
    outcome.matrix.resize(p.C.nblocks);
    for (int l = 1; l <= p.C.nblocks; ++l) {
        const blockrec& block = X.m.blocks[l];
        const std::size_t s = static_cast<std::size_t>(block.blocksize);
        // A diagonal block keeps its entries at 1 to s; a full one column by
        // column from 0.
        if (block.blockcategory == DIAG) {
            outcome.matrix[l - 1].assign(block.data.vec + 1, block.data.vec + 1 + s);
        } else {
            outcome.matrix[l - 1].assign(block.data.mat, block.data.mat + s * s);
        }
    }

    // How far the dual vector is from the primal side: the largest
    // (tr(A_i X) - a_i) y_i.
    std::vector<double> ax(work, 0.0);
    op_a(k, p.constraints.data(), X.m, ax.data());
    double measure = 0.0;
    for (int i = 1; i <= k; ++i) {
        const double term = (ax[i] - p.a[i]) * y.v[i];
        if (std::isnan(term)) {
            measure = term;
            break;
        }
        measure = std::max(measure, term);
    }
    outcome.infeasibility = measure;
    return outcome;
}

} // namespace csdp_backend
} // namespace solver

namespace solver {
namespace csdp_backend {

FailingFactorisations::FailingFactorisations(int successes)
{
    factorisationsBeforeFailure = std::max(successes, 0);
}

FailingFactorisations::~FailingFactorisations()
{
    factorisationsBeforeFailure = -1;
}

} // namespace csdp_backend
} // namespace solver

extern "C" {

int __real_chol(blockmatrix A);

// CSDP declares chol(blockmatrix A): 0 when A was factored in place, non-zero
// when A is not numerically positive definite.
int __wrap_chol(blockmatrix A)
{
    using namespace solver::csdp_backend;
    int failed = 1;
    if (factorisationsBeforeFailure != 0) {
        if (factorisationsBeforeFailure > 0) {
            --factorisationsBeforeFailure;
        }
        failed = __real_chol(A);
    }
    if (failed == 0) {
        failedFactorisations = 0;
    } else if (stepGuard != nullptr && ++failedFactorisations >= FAILED_FACTORISATIONS_LIMIT) {
        std::longjmp(*stepGuard, 1);
    }
    return failed;
}

} // extern "C"
