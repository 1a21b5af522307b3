#ifndef KORVANTH_SOLVER_SDP_LIBRARIES_BLAS_BUFFER_H
#define KORVANTH_SOLVER_SDP_LIBRARIES_BLAS_BUFFER_H

#include <cstddef>

namespace solver {

// The address space OpenBLAS maps for its work buffer at its first matrix
// product, with room for alignment.
extern const std::size_t BLAS_BUFFER_BYTES;

// Makes sure that OpenBLAS holds its work buffer before an SDP library runs.
// OpenBLAS maps the buffer at its first matrix product and, when an
// address-space limit (ulimit -v) refuses the mapping, retries for ever: the
// run would hang inside the library. Under such a limit this tries the
// mapping first and, when it fits, lets OpenBLAS take its buffer at once
// (it keeps it for the rest of the process); when it does not fit, raises
// SolverException naming memory, so the run ends with an error instead.
// Without a limit there is nothing to do. Called before every library solve;
// only the first call of a process does any work.
void reserveBlasBuffer();

} // namespace solver

#endif
