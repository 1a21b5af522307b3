/*
 * Declares the backend that takes symmetric and non-symmetric matrices alike. It supplies just a
 * name and the library call; scaling, the checks of the input and the checks of the result stay in
 * EigenvalueSolver.
 */
#ifndef KORVANTH_SOLVER_CHECKS_JAMA_TNT_BACKEND_H
#define KORVANTH_SOLVER_CHECKS_JAMA_TNT_BACKEND_H

#include "solver/checks/eigenvalue_solver.h"
#include "utils/non_copyable.h"

namespace solver {
namespace jama_tnt_backend {

// Eigenvalues by JAMA over TNT arrays ("JAMA_TNT").
class JAMATNTBackend : public EigenvalueSolver, utils::NonCopyable<JAMATNTBackend> {
public:
    JAMATNTBackend() = default;
    ~JAMATNTBackend() override;

    const std::string& getName() const override;

protected:
    std::vector<std::complex<double> > computeEigenvalues(std::uint32_t n,
                                                         const std::vector<double>& entries) const override;
};

} // namespace jama_tnt_backend
} // namespace solver

#endif
