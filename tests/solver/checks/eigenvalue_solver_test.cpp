/*
 * Checks the eigenvalue solvers behind one interface, running the same tests on the JAMA/TNT and
 * the Eigen backend and then comparing the two. The semidefiniteness check is tested on the
 * symmetric part of a matrix, the raw check on the matrix as given. Other tests feed the plain
 * array interface with input it must refuse and ask for all eigenvalues. Results are compared
 * within small tolerances, except where an exact zero is required.
 */
#include "solver/checks/eigenvalue_solver.h"
#include "solver/base/solver_exception.h"
#include "solver/solver_factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "solver_test_helpers.h"
#include "support/error_message.h"

namespace {

using math::Decimal;
using solver::EigenvalueSolver;
using solver_test::Matrix;
using solver_test::matrix;
using solver_test::text;

// The setting lives until the function returns, so it is in place while the factory chooses the
// backend.
std::shared_ptr<EigenvalueSolver> backend(config::EigenvalueBackend which)
{
    solver_test::ConfigSetting<config::EigenvalueBackend> setting("SolverEngine", "EigenvalueBackend", which);
    return solver::SolverFactory::newEigenvalueSolver();
}

// 10^exponent, exactly.
Decimal powerOfTen(int exponent)
{
    mpz_class power;
    // GMP takes an unsigned exponent, so the sign is applied afterwards by the reciprocal: -2
    // gives 1/100. Going through double instead would lose 1e400 and 1e-400.
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(std::abs(exponent)));
    return exponent >= 0 ? Decimal(mpq_class(power)) : Decimal(mpq_class(1, power));
}

class EigenvalueBackendTest : public ::testing::TestWithParam<config::EigenvalueBackend> {
protected:
    // Google Test builds a new fixture for each test, so each one gets its own solver for its
    // parameter.
    std::shared_ptr<EigenvalueSolver> solver = backend(GetParam());
};

TEST_P(EigenvalueBackendTest, SmallestEigenvalueOfTheSymmetricPart)
{
    struct Case {
        const char* name;
        Matrix m;
        // The expected answer, which is 0 when no eigenvalue is negative: the definite matrix has
        // eigenvalues 1 and 3, yet 0.0 is expected.
        double smallest;
    };
    const std::vector<Case> cases = {
        {"definite", matrix({{2, 1}, {1, 2}}), 0.0},
        {"semidefinite", matrix({{1, 1}, {1, 1}}), 0.0},
        {"indefinite", matrix({{1, 2}, {2, 1}}), -1.0},
        {"negative diagonal", matrix({{3, 0, 0}, {0, -2, 0}, {0, 0, -5}}), -5.0},
        // Eigenvalues 1 and 1, yet x = (1, -1) gives x^T M x = -2: only the
        // symmetric part [1, 2; 2, 1] tells.
        {"non-symmetric", matrix({{1, 4}, {0, 1}}), -1.0},
        {"just below the soft margin", matrix({{Decimal(-2e-06), 0}, {0, 1}}), -2e-06},
        {"just above the hard margin", matrix({{Decimal(-5e-08), 0}, {0, 1}}), -5e-08},
        {"1 x 1", matrix({{-3}}), -3.0},
    };
    for (const Case& c : cases) {
        const EigenvalueSolver::Eigenvalue lowest = solver->checkPositivSemidefinite(c.m);
        // The bound has an absolute and a relative part. For -5e-08 it is about 1e-12, so an
        // answer rounded to zero would fail; for -5 it grows to 6e-12.
        EXPECT_NEAR(c.smallest, lowest.real().toDouble(), 1e-12 + 1e-12 * std::fabs(c.smallest)) << c.name;
        EXPECT_EQ(Decimal(0), lowest.imag()) << c.name;
    }
}

TEST_P(EigenvalueBackendTest, ZeroMatrixAndComplexPairs)
{
    const auto zero = solver->runCheckPositivSemidefinite(Matrix(3, 3, Decimal(0)));
    EXPECT_EQ(Decimal(0), zero.real());
    EXPECT_EQ(Decimal(0), zero.imag());

    // Eigenvalues -1 +- 2i: the raw check of the general solver compares
    // real parts and keeps the imaginary part; the symmetric solver refuses
    // the matrix, whose lower half alone it would read. The symmetric part
    // is -I for both.
    const Matrix rotation = matrix({{-1, -2}, {2, -1}});
    if (GetParam() == config::EigenvalueBackend::EIGEN) {
        EXPECT_EQ("Eigenvalue computation refused a matrix that is not symmetric.",
                  test_support::messageOf<solver::SolverException>(
                      [&] { solver->runCheckPositivSemidefinite(rotation); }));
    } else {
        const auto raw = solver->runCheckPositivSemidefinite(rotation);
        EXPECT_NEAR(-1.0, raw.real().toDouble(), 1e-12);
        // The eigenvalues form a conjugate pair with equal real parts, so either sign of the
        // imaginary part is a correct answer.
        EXPECT_NEAR(2.0, std::fabs(raw.imag().toDouble()), 1e-12);
    }
    // Averaging the off-diagonal entries -2 and 2 gives 0, which leaves -1 twice and makes the
    // matrix acceptable to the symmetric solver too.
    const auto symmetric = solver->checkPositivSemidefinite(rotation);
    EXPECT_NEAR(-1.0, symmetric.real().toDouble(), 1e-12);
    EXPECT_EQ(Decimal(0), symmetric.imag());
}

TEST_P(EigenvalueBackendTest, EntriesFarOutsideTheRangeOfDoubles)
{
    // Unscaled, JAMA answers NaN near 1e300, and the entries 1e±400 have no
    // double at all; the answer must still be the scaled -1.
    for (int exponent : {300, 400, -300, -400}) {
        const Decimal c = powerOfTen(exponent);
        // The upper block has eigenvalues 3c and -c, the last entry adds another 3c, so the
        // smallest divided by c is -1 for each exponent.
        const Matrix m = matrix({{c, 2 * c, 0}, {2 * c, c, 0}, {0, 0, 3 * c}});
        // Divided before the conversion to double, because neither the eigenvalue nor c fits a
        // double at 1e400.
        const Decimal ratio = solver->checkPositivSemidefinite(m).real() / c;
        EXPECT_NEAR(-1.0, ratio.toDouble(), 1e-12) << exponent;
    }
}

TEST_P(EigenvalueBackendTest, NonFiniteInputIsRefusedBeforeTheLibrary)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    using test_support::messageOf;
    for (double bad : {nan, inf, -inf}) {
        // The bad value stands on both sides of the diagonal, so an infinite entry leaves the
        // matrix symmetric and the refusal must come from the finiteness check.
        EXPECT_EQ("Eigenvalue computation refused a matrix with a non-finite entry.",
                  messageOf<solver::SolverException>([&] { solver->eigenvalues(2, {1, bad, bad, 1}); }));
    }
    // Size 2 needs four entries; three are given.
    EXPECT_EQ("Eigenvalues need a square matrix.",
              messageOf<solver::SolverException>([&] { solver->eigenvalues(2, {1, 2, 3}); }));
    // Unscaled entries at the largest doubles overflow inside the libraries
    // (JAMA then reads beyond its arrays, Eigen does not converge): refused.
    EXPECT_EQ("Eigenvalue computation refused a matrix with an entry beyond 2^500.",
              messageOf<solver::SolverException>([&] { solver->eigenvalues(2, {1e308, 1e308, 1e308, 1e308}); }));
    // The limit itself is still accepted: only entries beyond 2^500 in magnitude are refused,
    // whatever their sign.
    EXPECT_EQ(2u, solver->eigenvalues(2, {0x1p500, 0, 0, -0x1p500}).size());
    EXPECT_EQ("Eigenvalues need a square matrix.",
              messageOf<solver::SolverException>([&] { solver->runSolver(Matrix(2, 3, Decimal(1))); }));
}

TEST_P(EigenvalueBackendTest, AllEigenvalues)
{
    const auto single = solver->runSolver(matrix({{2}}));
    EXPECT_TRUE(single->isSolved());
    EXPECT_EQ("[ (2,0) ]", text(*single));

    const auto all = solver->runSolver(matrix({{4, 1, 0}, {1, 3, 0}, {0, 0, -2}}));
    ASSERT_EQ(3u, all->eigenvalues().size());
    // The sum of the eigenvalues equals the trace, 4 + 3 - 2 = 5, which checks them without
    // relying on their order.
    double trace = 0;
    for (const auto& eigenvalue : all->eigenvalues()) {
        trace += eigenvalue.real().toDouble();
    }
    EXPECT_NEAR(5.0, trace, 1e-12);
}

// The last argument names each instance after its backend; Google Test accepts only letters,
// digits and underscores in such a name.
INSTANTIATE_TEST_SUITE_P(Backends, EigenvalueBackendTest,
                         ::testing::Values(config::EigenvalueBackend::JAMA_TNT, config::EigenvalueBackend::EIGEN),
                         [](const auto& info) { return text(info.param); });

// A plain test, because it needs both backends at once instead of one per parameter.
TEST(EigenvalueBackendTest, BothBackendsAgree)
{
    const auto jama = backend(config::EigenvalueBackend::JAMA_TNT);
    const auto eigen = backend(config::EigenvalueBackend::EIGEN);
    const std::vector<Matrix> matrices = {
        matrix({{5, 2, 1}, {2, 4, -1}, {1, -1, 3}}),
        matrix({{1, 3, -2}, {0, 2, 5}, {1, -4, 0}}),
        matrix({{Decimal(1e-07), 0}, {0, Decimal(-1e-07)}}),
        matrix({{0, 1}, {1, 0}}),
    };
    for (const Matrix& m : matrices) {
        // Compared through the check of the symmetric part, since the second matrix is not
        // symmetric and the Eigen backend would refuse it in the raw check.
        EXPECT_NEAR(jama->checkPositivSemidefinite(m).real().toDouble(),
                    eigen->checkPositivSemidefinite(m).real().toDouble(), 1e-12)
            << text(m);
    }
}

} // namespace
