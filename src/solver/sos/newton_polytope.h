#ifndef KORVANTH_SOLVER_SOS_NEWTON_POLYTOPE_H
#define KORVANTH_SOLVER_SOS_NEWTON_POLYTOPE_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "math/decimal.h"
#include "math/monomial.h"
#include "math/order.h"
#include "math/param_polynomial.h"
#include "math/parameter.h"
#include "math/symbol.h"
#include "utils/shared_data.h"

namespace solver {

// The candidate monomials b of a Gram form p = b^T Q b: a set of monomials
// with coefficient 1, in the degree-then-reverse-lexicographic order. A
// copy-on-write value.
class NewtonPolytope {
public:
    typedef math::Monomial Monomial;
    typedef math::ParamPolynomial ParamPolynomial;
    typedef std::set<Monomial, math::Order<Monomial> > Monomials;
    typedef Monomials::const_iterator const_iterator;

    // A Gram basis above this size is refused: the Gram and dependency
    // matrices grow with its square.
    static constexpr std::size_t maxBasisSize = 500;
    // Raises SolverException "Refusing a Gram basis of <n> monomials (limit
    // 500)", followed by `detail`, when n exceeds maxBasisSize.
    static void checkBasisSize(std::size_t monomials, const std::string& detail = "");

    // Candidate monomials examined by one extension before it is refused,
    // so that a polynomial with a tiny Newton polytope in a huge box of
    // exponents cannot keep the hull test busy for hours.
    static constexpr std::size_t maxCandidates = 20000;

    struct Data {
        Data();
        Monomials polytope;
    };

    NewtonPolytope();
    NewtonPolytope(const NewtonPolytope&) = default;
    NewtonPolytope& operator=(const NewtonPolytope&) = default;
    ~NewtonPolytope() = default;

    const Monomials& polytope() const { return data_->polytope; }
    std::size_t size() const { return data_->polytope.size(); }
    const_iterator begin() const { return data_->polytope.begin(); }
    const_iterator end() const { return data_->polytope.end(); }

    // Adds the monomials m with divisor * m in the convex hull of the
    // polynomial's exponents (with divisor 2: the half Newton polytope, the
    // only monomials a square's root can hold); members already there stay.
    // The zero polynomial adds the constant monomial. Raises
    // SolverException when the set would grow beyond maxBasisSize or the
    // candidates beyond maxCandidates; the set is then left as it was.
    void extend(const ParamPolynomial& polynomial, unsigned divisor);
    // The same for the hull of the exponents of all the polynomials
    // together, which may hold more than the union of their own hulls.
    void extend(const std::vector<ParamPolynomial>& polynomials, unsigned divisor);

private:
    // The exponent points of polynomials and their ranges.
    // The exponent vectors hold one entry per symbol, in symbol order; the
    // lattice points of the hull are made of them only when a candidate
    // needs the hull.
    struct Exponents {
        std::set<math::Symbol> symbols;
        std::set<std::vector<std::uint64_t> > points;
        std::vector<std::uint64_t> lowest;
        std::vector<std::uint64_t> highest;
        std::uint64_t lowestDegree = 0;
        std::uint64_t highestDegree = 0;
    };

    static Exponents gatherExponents(const std::vector<ParamPolynomial>& polynomials);
    // Adds to `result` every candidate within the exponent ranges whose
    // scaled point lies in the hull.
    static void addCandidates(const Exponents& exponents, unsigned divisor, Monomials& result);

    utils::SharedData<Data> data_;
};

// "NewtonPolytope{ ", the monomials joined by ", ", "}".
std::ostream& operator<<(std::ostream& os, const NewtonPolytope& polytope);

} // namespace solver

#endif
