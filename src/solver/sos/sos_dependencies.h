#ifndef KORVANTH_SOLVER_SOS_SOS_DEPENDENCIES_H
#define KORVANTH_SOLVER_SOS_SOS_DEPENDENCIES_H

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
    typedef math::Monomial Monomial;

    SOSMonomialProduct(const Monomial& a, unsigned long i, const Monomial& b, unsigned long j);

    bool operator==(const SOSMonomialProduct& other) const { return exponents == other.exponents; }
    bool operator!=(const SOSMonomialProduct& other) const { return !(*this == other); }

    std::map<math::Symbol, unsigned> exponents;
    unsigned long first;
    unsigned long second;
};

// The directions D with b^T D b = 0 in which a Gram matrix over the basis b
// can move without changing its polynomial. k products of basis monomials
// that are equal give k - 1 directions: each product against the first of
// them (D(P) += 1 and D(Q) -= 1 on both triangles), which span every
// difference of two of them. A copy-on-write value; each matrix stores its
// three or four entries only.
class SOSDependencies {
public:
    typedef math::Monomial Monomial;
    typedef std::vector<Monomial> Basis;
    typedef math::Matrix Matrix;
    typedef std::vector<Matrix> Entries;
    typedef Entries::const_iterator const_iterator;

    // Directions of one basis beyond which it is refused: each becomes a
    // free variable of the SDP, whose solver needs memory growing with the
    // square of their number and time with its cube.
    static constexpr std::size_t maxDirections = 10000;

    struct Data {
        explicit Data(unsigned dimension_) : dimension(dimension_) {}

        unsigned dimension;
        Entries entries;
    };

    // Raises SolverException, naming the sizes, when the basis or its
    // directions exceed their limits; no matrix is made then. With blocks
    // (the block of each basis monomial, for a Gram matrix that is 0
    // between blocks) only products within a block count, and equal
    // products are joined within their block before one direction joins
    // two blocks.
    explicit SOSDependencies(const Basis& basis, const std::vector<std::size_t>& blocks = {});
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
