/*
 * Turns exact matrices into eigenvalues through the floating-point backend that derives from
 * EigenvalueSolver. runSolver and runCheckPositivSemidefinite both go through exactEigenvalues,
 * which scales the matrix, calls eigenvalues and scales the answers back; eigenvalues in turn
 * wraps the backend's computeEigenvalues in checks of its input and its result.
 * checkPositivSemidefinite first replaces the matrix by its symmetric part. The base class keeps
 * no state between calls.
 */
#include "solver/checks/eigenvalue_solver.h"

#include <cmath>
#include <ostream>

#include <gmp.h>

#include "solver/base/solver_exception.h"

namespace solver {

EigenvalueSolution::EigenvalueSolution(SolverResult result) : SolverSolution(result) {}

EigenvalueSolution::~EigenvalueSolution() = default;

void EigenvalueSolution::addEigenvalue(const Eigenvalue& eigenvalue)
{
    data_.write()->eigenvalues.push_back(eigenvalue);
}

std::ostream& operator<<(std::ostream& os, const EigenvalueSolution& solution)
{
    os << "[";
    for (const EigenvalueSolution::Eigenvalue& eigenvalue : solution.eigenvalues()) {
        os << " " << eigenvalue;
    }
    return os << " ]";
}

EigenvalueSolver::~EigenvalueSolver() = default;

namespace {

typedef EigenvalueSolver::Matrix Matrix;

void requireSquare(const Matrix& matrix)
{
    if (matrix.rows() != matrix.columns()) {
        throw SolverException("Eigenvalues need a square matrix.");
    }
}

// log2 of a positive rational, off by at most one.
long roughLog2(const mpq_class& value)
{
    // With bit lengths a and b of numerator and denominator, the value lies between 2^(a-b-1) and
    // 2^(a-b+1): 10 gives 4 - 1 = 3, and 3/4 gives 2 - 3 = -1.
    return static_cast<long>(mpz_sizeinbase(value.get_num_mpz_t(), 2))
        - static_cast<long>(mpz_sizeinbase(value.get_den_mpz_t(), 2));
}

// value * 2^exponent, exactly.
mpq_class timesPowerOfTwo(const mpq_class& value, long exponent)
{
    mpq_class result;
    // GMP takes an unsigned bit count, so a negative exponent becomes a division: 10 with exponent
    // -3 gives 5/4.
    if (exponent >= 0) {
        mpq_mul_2exp(result.get_mpq_t(), value.get_mpq_t(), static_cast<mp_bitcnt_t>(exponent));
    } else {
        mpq_div_2exp(result.get_mpq_t(), value.get_mpq_t(), static_cast<mp_bitcnt_t>(-exponent));
    }
    return result;
}

} // namespace

EigenvalueSolver::Eigenvalue EigenvalueSolver::checkPositivSemidefinite(const Matrix& matrix) const
{
    requireSquare(matrix);
    const std::uint32_t n = matrix.rows();
    Matrix symmetric(n, n, math::Decimal(0));
    const math::Decimal half = math::Decimal(1) / math::Decimal(2);
    matrix.forEachNonZero([&symmetric, &half](std::uint32_t i, std::uint32_t j, const math::Decimal& value) {
        if (i == j) {
            symmetric(i, i) += value;
            return;
        }
        // Added, not assigned, since (i, j) and (j, i) both contribute: 4 at (0, 1) and 2 at (1,
        // 0) leave 2 + 1 = 3 in both places. Mirrored entries are thus exactly equal and convert
        // to equal doubles, which the Eigen backend demands.
        const math::Decimal halfValue = half * value;
        symmetric(i, j) += halfValue;
        symmetric(j, i) += halfValue;
    });
    return runCheckPositivSemidefinite(symmetric);
}

std::vector<std::complex<double> > EigenvalueSolver::eigenvalues(std::uint32_t n,
                                                                 const std::vector<double>& entries) const
{
    // Widened before multiplying: in 32 bits n * n would wrap from n = 65536 on.
    if (entries.size() != std::size_t(n) * n) {
        throw SolverException("Eigenvalues need a square matrix.");
    }
    // Both libraries square entries on the way; past this size that
    // overflows, and JAMA then reads beyond its arrays. Callers scale the
    // exact matrix to entries near 1 first, so only misuse comes here.
    const double largestSafe = std::ldexp(1.0, 500);
    for (double entry : entries) {
        // Needed beside the size test below, which a NaN would pass because its comparison is
        // false.
        if (!std::isfinite(entry)) {
            throw SolverException("Eigenvalue computation refused a matrix with a non-finite entry.");
        }
        if (std::fabs(entry) > largestSafe) {
            throw SolverException("Eigenvalue computation refused a matrix with an entry beyond 2^500.");
        }
    }
    const std::vector<std::complex<double> > result = computeEigenvalues(n, entries);
    // The JAMA backend stops at the shorter of its two arrays, so a short one shows up here as a
    // wrong count.
    if (result.size() != n) {
        throw SolverException("Eigenvalue computation failed.");
    }
    for (const std::complex<double>& eigenvalue : result) {
        if (!std::isfinite(eigenvalue.real()) || !std::isfinite(eigenvalue.imag())) {
            throw SolverException("Eigenvalue computation gave a non-finite eigenvalue.");
        }
    }
    return result;
}

std::vector<EigenvalueSolver::Eigenvalue> EigenvalueSolver::exactEigenvalues(const Matrix& matrix) const
{
    requireSquare(matrix);
    const std::uint32_t n = matrix.rows();
    // The libraries take a dense matrix; it is built here, from the stored
    // entries alone.
    std::vector<mpq_class> exact(std::size_t(n) * n);
    mpq_class largest = 0;
    matrix.forEachNonZero([&exact, &largest, n](std::uint32_t i, std::uint32_t j, const math::Decimal& value) {
        mpq_class& entry = exact[std::size_t(i) * n + j];
        entry = value.toGMPRational();
        const mpq_class magnitude = abs(entry);
        if (magnitude > largest) {
            largest = magnitude;
        }
    });
    // Without a nonzero entry there is nothing to scale by; the answer is n zeros, or an empty
    // vector for n = 0.
    if (largest == 0) {
        return std::vector<Eigenvalue>(n, Eigenvalue(math::Decimal(0), math::Decimal(0)));
    }

    // Leaves the largest magnitude between 1/2 and 2: a largest entry of 10 gives shift 3 and
    // becomes 1.25.
    const long shift = roughLog2(largest);
    std::vector<double> scaled;
    scaled.reserve(exact.size());
    for (const mpq_class& entry : exact) {
        scaled.push_back(math::Decimal(timesPowerOfTwo(entry, -shift)).toDouble());
    }

    std::vector<Eigenvalue> result;
    result.reserve(n);
    for (const std::complex<double>& eigenvalue : eigenvalues(n, scaled)) {
        // Scaling a matrix scales its eigenvalues by the same factor, so 2^shift undoes the
        // 2^-shift above; being positive, it keeps their signs.
        const math::Decimal real(timesPowerOfTwo(math::Decimal(eigenvalue.real()).toGMPRational(), shift));
        const math::Decimal imaginary(timesPowerOfTwo(math::Decimal(eigenvalue.imag()).toGMPRational(), shift));
        result.emplace_back(real, imaginary);
    }
    return result;
}

std::shared_ptr<EigenvalueSolution> EigenvalueSolver::runSolver(const Matrix& matrix) const
{
    auto solution = std::make_shared<EigenvalueSolution>(SolverResult::SOLVED);
    for (const Eigenvalue& eigenvalue : exactEigenvalues(matrix)) {
        solution->addEigenvalue(eigenvalue);
    }
    return solution;
}

EigenvalueSolver::Eigenvalue EigenvalueSolver::runCheckPositivSemidefinite(const Matrix& matrix) const
{
    // Starting at zero with a strict comparison passes over non-negative real parts and keeps the
    // first of equals: 3, -2, -5, -5 yields the third eigenvalue.
    Eigenvalue lowest(math::Decimal(0), math::Decimal(0));
    if (matrix.isZero()) {
        return lowest;
    }
    for (const Eigenvalue& eigenvalue : exactEigenvalues(matrix)) {
        if (eigenvalue.real() < lowest.real()) {
            lowest = eigenvalue;
        }
    }
    return lowest;
}

} // namespace solver
