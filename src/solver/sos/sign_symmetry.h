#ifndef KORVANTH_SOLVER_SOS_SIGN_SYMMETRY_H
#define KORVANTH_SOLVER_SOS_SIGN_SYMMETRY_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "math/monomial.h"
#include "math/parameter.h"
#include "math/symbol.h"
#include "optimization/constraint_system.h"

namespace solver {

// The changes of sign of variables (x_i -> -x_i for the variables of a set)
// that map a system of constraints without premises onto itself, each
// parameter that is free (no sign, no weight) going to itself or to its
// negative, every other parameter and every number staying as it is.
//
// Why: the answers of such a system form a convex set that the change maps
// onto itself (a Gram matrix Q of p(x) becomes D Q D, D diagonal with the
// signs the change gives the basis monomials), so the mean of an answer and
// its image is an answer too. In that mean every parameter the change
// negates is 0, and every Gram matrix is 0 between basis monomials that the
// change treats differently. Fixing those parameters to 0 and splitting
// each Gram matrix into one block per sign pattern therefore loses no
// answer, and the SDP is smaller: the cubic damping x' = -x^3 + y,
// y' = -x - y^3 (x, y -> -x, -y) with a template of every degree up to D
// keeps the even degrees only, in Gram blocks of half the size.
class SignSymmetry {
public:
    typedef optimization::BaseConstraint<> Constraint;
    // Bit j set when the j-th change negates the monomial.
    typedef std::uint64_t Pattern;

    // The dependency directions of the Gram matrices below which a
    // problem is translated without this: its SDP is small in any form, and
    // it keeps the answers it always had.
    static const std::size_t fewestDirections = 64;

    // No change at all.
    SignSymmetry() = default;
    // The changes under which the constraints' expressions and gaps stay
    // the same. At most 64 independent changes are kept: fewer only lose
    // some of the savings.
    explicit SignSymmetry(const std::vector<Constraint>& constraints);

    // Whether some change maps the system onto itself.
    bool any() const { return !changes_.empty(); }
    // The free parameters that some change negates.
    const std::set<math::Parameter>& vanishing() const { return vanishing_; }
    // Which changes negate the monomial. Variables outside the system are
    // changed by none.
    Pattern patternOf(const math::Monomial& monomial) const;

private:
    typedef std::vector<std::uint64_t> Bits;

    Bits parities(const math::Monomial& monomial) const;

    std::map<math::Symbol, std::size_t> index_;
    std::vector<Bits> changes_;
    std::set<math::Parameter> vanishing_;
};

} // namespace solver

#endif
