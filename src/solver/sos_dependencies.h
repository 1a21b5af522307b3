#ifndef KORVANTH_SOLVER_SOS_DEPENDENCIES_H
#define KORVANTH_SOLVER_SOS_DEPENDENCIES_H

#include <cstddef>
#include <iosfwd>
#include <map>
#include <vector>

#include "math/decimal.h"
#include "math/matrix.h"
#include "math/monomial.h"
#include "math/symbol.h"
#include "utils/shared_data.h"

namespace solver {

// The product of two basis monomials b_first * b_second, as its exponents.
// Two products are equal when their exponents are; the indices do not count.
struct SOSMonomialProduct {
    typedef math::TMonomial<math::Symbol, math::Decimal> Monomial;

    SOSMonomialProduct(const Monomial& a, unsigned long i, const Monomial& b, unsigned long j);

    bool operator==(const SOSMonomialProduct& other) const { return exponents == other.exponents; }
    bool operator!=(const SOSMonomialProduct& other) const { return !(*this == other); }

    std::map<math::Symbol, unsigned> exponents;
    unsigned long first;
    unsigned long second;
};

// The directions D with b^T D b = 0 in which a Gram matrix over the basis b
// can move without changing its polynomial: one matrix for every two
// products of basis monomials that are equal. A copy-on-write value.
class SOSDependencies {
public:
    typedef math::TMonomial<math::Symbol, math::Decimal> Monomial;
    typedef std::vector<Monomial> Basis;
    typedef math::TMatrix<math::Decimal> Matrix;
    typedef std::vector<Matrix> Entries;
    typedef Entries::const_iterator const_iterator;

    // Non-zero entries of all dependency matrices of one basis, beyond which
    // the basis is refused: their number grows with the fourth power of the
    // basis size.
    static const std::size_t maxEntries = 200000;
    // Entries the dense dependency matrices of one basis may hold in memory
    // together (each matrix is n x n), beyond which the basis is refused.
    static const std::size_t maxDenseEntries = 20000000;

    struct Data {
        explicit Data(unsigned dimension_) : dimension(dimension_) {}

        unsigned dimension;
        Entries entries;
    };

    // Raises SolverException, naming the sizes, when the basis or its
    // dependencies exceed the limits above; nothing is allocated then.
    explicit SOSDependencies(const Basis& basis);
    SOSDependencies(const SOSDependencies&) = default;
    SOSDependencies& operator=(const SOSDependencies&) = default;
    ~SOSDependencies() = default;

    unsigned dimension() const { return data_->dimension; }
    const Entries& entries() const { return data_->entries; }
    const_iterator begin() const { return data_->entries.begin(); }
    const_iterator end() const { return data_->entries.end(); }

private:
    utils::SharedData<Data> data_;
};

// "SOSDependencies{ ", the matrices joined by ", ", "}".
std::ostream& operator<<(std::ostream& os, const SOSDependencies& dependencies);

} // namespace solver

#endif
