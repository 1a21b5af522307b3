#ifndef KORVANTH_SOLVER_SOS_SUMS_OF_SQUARES_H
#define KORVANTH_SOLVER_SOS_SUMS_OF_SQUARES_H

#include <iosfwd>
#include <map>
#include <vector>

#include "math/decimal.h"
#include "math/lin_expr.h"
#include "math/lin_mat_term.h"
#include "math/matrix.h"
#include "math/monomial.h"
#include "math/param_polynomial.h"
#include "math/parameter.h"
#include "math/symbol.h"
#include "utils/shared_data.h"

namespace solver {

// The Gram form of a parametric polynomial over a basis b of monomials:
// the polynomial is the sum over the entries of parameter * b^T M b, the
// default parameter's matrix being the part without a parameter. A
// copy-on-write value.
class SumsOfSquares {
public:
    typedef math::Monomial Monomial;
    typedef std::vector<Monomial> Basis;
    typedef math::ParamPolynomial ParamPolynomial;
    typedef math::Matrix Matrix;
    typedef math::LinMatTerm LinMatTerm;
    typedef math::LinMatExpr LinMatExpr;
    typedef std::map<math::Parameter, Matrix> Entries;
    typedef Entries::const_iterator const_iterator;

    struct Data {
        explicit Data(unsigned dimension_) : dimension(dimension_) {}

        unsigned dimension;
        Entries entries;
    };

    // Places every term c*m*p at the Gram entry of two basis monomials whose
    // product is m: first the fixed split of m into two halves, and when a
    // half is missing from the basis any pair of basis monomials whose
    // product is m. Raises SolverException "No SumsOfSquares for polynomial
    // ..." when no pair exists. Terms with coefficient 0 are left out.
    SumsOfSquares(const ParamPolynomial& polynomial, const Basis& basis);
    SumsOfSquares(const SumsOfSquares&) = default;
    SumsOfSquares& operator=(const SumsOfSquares&) = default;
    ~SumsOfSquares() = default;

    unsigned dimension() const { return data_->dimension; }
    const Entries& entries() const { return data_->entries; }
    const_iterator begin() const { return data_->entries.begin(); }
    const_iterator end() const { return data_->entries.end(); }

    // Entry (i, i) grows by c, or (i, j) and (j, i) each by c/2.
    void addEntry(const math::Parameter& parameter, unsigned i, unsigned j, const math::Decimal& c);

    // Adds the polynomial that the Gram form stands for over the basis.
    void reverse(const Basis& basis, ParamPolynomial& polynomial) const;

    // Whether the Gram form stands for exactly this polynomial over the
    // basis: the sum of reverse, compared term by term without building it.
    bool reproduces(const Basis& basis, const ParamPolynomial& polynomial) const;

    // Adds one term (parameter, matrix) per entry, in parameter order.
    void toLinMatrixExpr(LinMatExpr& expression) const;

private:
    utils::SharedData<Data> data_;
};

// "SumsOfSquares: ", then per entry, joined by " + ", the parameter and "*"
// (both left out for the default parameter) and the matrix.
std::ostream& operator<<(std::ostream& os, const SumsOfSquares& sos);

} // namespace solver

#endif
