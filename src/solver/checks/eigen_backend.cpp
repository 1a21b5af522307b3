#include "solver/checks/eigen_backend.h"

// The one source that includes Eigen.
#include <Eigen/Eigenvalues>

#include "solver/base/solver_exception.h"

namespace solver {
namespace eigen_backend {

// The n x n matrix of the entries given row by row. The self-adjoint
// solver reads one triangle only, so a matrix that is not symmetric to the
// bit is refused rather than answered for its lower half.
void convert(std::uint32_t n, const std::vector<double>& entries, Eigen::MatrixXd& out)
{
    const Eigen::Index size = static_cast<Eigen::Index>(n);
    out.resize(size, size);
    for (Eigen::Index i = 0; i < size; ++i) {
        for (Eigen::Index j = 0; j < size; ++j) {
            const double entry = entries[std::size_t(i) * n + std::size_t(j)];
            if (entry != entries[std::size_t(j) * n + std::size_t(i)]) {
                throw SolverException("Eigenvalue computation refused a matrix that is not symmetric.");
            }
            out(i, j) = entry;
        }
    }
}

EigenBackend::~EigenBackend() = default;

const std::string& EigenBackend::getName() const
{
    static const std::string name = "EIGEN";
    return name;
}

std::vector<std::complex<double> > EigenBackend::computeEigenvalues(std::uint32_t n,
                                                                    const std::vector<double>& entries) const
{
    Eigen::MatrixXd matrix;
    convert(n, entries, matrix);
    // Without convergence Eigen leaves its eigenvalues at zero, which would
    // pass as "not negative".
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> decomposition(matrix, Eigen::EigenvaluesOnly);
    if (decomposition.info() != Eigen::Success) {
        throw SolverException("Eigenvalue computation did not converge.");
    }
    // Real, in increasing order.
    const Eigen::VectorXd& values = decomposition.eigenvalues();
    std::vector<std::complex<double> > result;
    result.reserve(static_cast<std::size_t>(values.size()));
    for (Eigen::Index i = 0; i < values.size(); ++i) {
        result.emplace_back(values(i), 0.0);
    }
    return result;
}

} // namespace eigen_backend
} // namespace solver
