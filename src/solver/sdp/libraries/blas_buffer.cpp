#include "solver/sdp/libraries/blas_buffer.h"

#include <sys/resource.h>

#include <string>
#include <vector>

#include "solver/base/solver_exception.h"
#include "utils/out_of_memory.h"

extern "C" void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
                       const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
                       const double* beta, double* c, const int* ldc);

namespace solver {

// OpenBLAS's buffer on x86_64 is 128 MiB and a page; a little more is asked
// for, so that whatever the library maps beside it still fits.
const std::size_t BLAS_BUFFER_BYTES = std::size_t(136) << 20;

namespace {

bool addressSpaceLimited()
{
    struct rlimit limit;
    return ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// A product large enough that OpenBLAS takes the path through its buffer
// (small products may bypass it).
void firstProduct()
{
    const int n = 128;
    const double one = 1.0;
    const double zero = 0.0;
    std::vector<double> a(static_cast<std::size_t>(n) * n, 1.0);
    std::vector<double> c(a.size(), 0.0);
    dgemm_("N", "N", &n, &n, &n, &one, a.data(), &n, a.data(), &n, &zero, c.data(), &n);
}

} // namespace

void reserveBlasBuffer()
{
    static bool reserved = false;
    if (reserved) {
        return;
    }
    if (addressSpaceLimited()) {
        if (!utils::addressSpaceHasRoomFor(BLAS_BUFFER_BYTES)) {
            throw SolverException("Out of memory: the address-space limit (ulimit -v) leaves no room for the " +
                                  std::to_string(BLAS_BUFFER_BYTES >> 20) +
                                  " MiB work buffer of the linear algebra library");
        }
        firstProduct();
    }
    reserved = true;
}

} // namespace solver
