#ifndef KORVANTH_SOLVER_CHECKS_EIGEN_BACKEND_H
#define KORVANTH_SOLVER_CHECKS_EIGEN_BACKEND_H

#include "solver/checks/eigenvalue_solver.h"
#include "utils/non_copyable.h"

namespace solver {
namespace eigen_backend {

// Eigenvalues of symmetric matrices by Eigen's self-adjoint eigenvalue
// solver ("EIGEN"); a matrix that is not symmetric is refused with
// SolverException. Every check of definiteness asks for the symmetric part
// of its matrix (see EigenvalueSolver::checkPositivSemidefinite); the
// eigenvalues of a matrix that is not symmetric are JAMA's to give.
class EigenBackend : public EigenvalueSolver, utils::NonCopyable<EigenBackend> {
public:
    EigenBackend() = default;
    ~EigenBackend() override;

    const std::string& getName() const override;

protected:
    std::vector<std::complex<double> > computeEigenvalues(std::uint32_t n,
                                                         const std::vector<double>& entries) const override;
};

} // namespace eigen_backend
} // namespace solver

#endif
