#include "solver/checks/jama_tnt_backend.h"

// The one source that includes JAMA and TNT (jama_eig.h opens namespace TNT
// at global scope).
#include <jama/jama_eig.h>
#include <tnt/tnt_array1d.h>
#include <tnt/tnt_array2d.h>

namespace solver {
namespace jama_tnt_backend {

// The n x n array of the entries given row by row.
void convert(std::uint32_t n, const std::vector<double>& entries, TNT::Array2D<double>& out)
{
    const int size = static_cast<int>(n);
    out = TNT::Array2D<double>(size, size);
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            out[i][j] = entries[std::size_t(i) * n + std::size_t(j)];
        }
    }
}

JAMATNTBackend::~JAMATNTBackend() = default;

const std::string& JAMATNTBackend::getName() const
{
    static const std::string name = "JAMA_TNT";
    return name;
}

std::vector<std::complex<double> > JAMATNTBackend::computeEigenvalues(std::uint32_t n,
                                                                      const std::vector<double>& entries) const
{
    TNT::Array2D<double> array;
    convert(n, entries, array);
    JAMA::Eigenvalue<double> decomposition(array);
    TNT::Array1D<double> real;
    TNT::Array1D<double> imaginary;
    decomposition.getRealEigenvalues(real);
    decomposition.getImagEigenvalues(imaginary);
    std::vector<std::complex<double> > result;
    for (int i = 0; i < real.dim() && i < imaginary.dim(); ++i) {
        result.emplace_back(real[i], imaginary[i]);
    }
    return result;
}

} // namespace jama_tnt_backend
} // namespace solver
