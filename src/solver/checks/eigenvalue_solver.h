#ifndef KORVANTH_SOLVER_CHECKS_EIGENVALUE_SOLVER_H
#define KORVANTH_SOLVER_CHECKS_EIGENVALUE_SOLVER_H

#include <complex>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "math/decimal.h"
#include "math/matrix.h"
#include "solver/base/solver_solution.h"
#include "utils/shared_data.h"

namespace solver {

// All eigenvalues of one matrix, in the order they were added.
class EigenvalueSolution : public SolverSolution {
public:
    typedef std::complex<math::Decimal> Eigenvalue;

    struct Data {
        std::vector<Eigenvalue> eigenvalues;
    };

    explicit EigenvalueSolution(SolverResult result);
    ~EigenvalueSolution() override;

    const std::vector<Eigenvalue>& eigenvalues() const { return data_->eigenvalues; }
    void addEigenvalue(const Eigenvalue& eigenvalue);

private:
    utils::SharedData<Data> data_;
};

// "[", " " and each eigenvalue as "(real,imaginary)", then " ]".
std::ostream& operator<<(std::ostream& os, const EigenvalueSolution& solution);

// Eigenvalues of exact matrices, computed by a floating-point library; a
// backend supplies its name and the library call.
//
// Every backend goes the same way: the exact matrix is scaled by a power of
// two so that its largest entry lies near 1, converted to doubles, handed to
// the library, and the eigenvalues are scaled back exactly. The scaling keeps
// the libraries away from overflow (JAMA turns entries near 1e300 into NaN
// eigenvalues) and from the subnormal range (where JAMA loses its precision
// and its unbounded iteration need not end).
class EigenvalueSolver {
public:
    typedef math::Matrix Matrix;
    typedef EigenvalueSolution::Eigenvalue Eigenvalue;

    EigenvalueSolver() = default;
    virtual ~EigenvalueSolver();

    // The word of the backend in [SolverEngine] EigenvalueBackend.
    virtual const std::string& getName() const = 0;
    // Every eigenvalue of a square matrix, in the library's order, in a
    // solved solution (a backend that takes only symmetric matrices refuses
    // others with SolverException).
    virtual std::shared_ptr<EigenvalueSolution> runSolver(const Matrix& matrix) const;
    // The first eigenvalue with the most negative real part, or (0, 0) when
    // no real part is negative; a zero matrix gives (0, 0) without a library
    // call.
    virtual Eigenvalue runCheckPositivSemidefinite(const Matrix& matrix) const;

    // runCheckPositivSemidefinite on the exact symmetric part (M + M^T)/2:
    // the real parts of the eigenvalues decide definiteness only for a
    // symmetric matrix (x^T M x is the same for M and its symmetric part).
    Eigenvalue checkPositivSemidefinite(const Matrix& matrix) const;

    // The library computation itself, on an n x n matrix of doubles given row
    // by row: the eigenvalues in the library's order. A non-finite entry is
    // refused before the library sees it (JAMA would loop forever on a NaN),
    // and a decomposition that fails or gives a non-finite eigenvalue is
    // reported; all three raise SolverException.
    std::vector<std::complex<double> > eigenvalues(std::uint32_t n, const std::vector<double>& entries) const;

protected:
    // The library call on finite input; reports a failed decomposition, or a
    // matrix of a kind the library does not take (Eigen's symmetric solver
    // takes symmetric matrices only), with SolverException.
    virtual std::vector<std::complex<double> > computeEigenvalues(std::uint32_t n,
                                                                 const std::vector<double>& entries) const = 0;

private:
    // The exact eigenvalues of a square matrix by way of the scaling above.
    std::vector<Eigenvalue> exactEigenvalues(const Matrix& matrix) const;
};

} // namespace solver

#endif
