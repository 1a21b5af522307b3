// The short names must be usable from the forward header alone, without
// GMP's headers, and must name the instances the algebra defines.
#include "math/fwd.h"

#ifdef __GMP_PLUSPLUS__
#error "math/fwd.h must not include GMP's headers"
#endif

namespace fwd_test {

// Declarations need nothing but the names.
math::ParamPolynomial scaled(const math::ParamPolynomial& p, const math::Decimal& factor);
// A declaration may name class types that are still incomplete, even as parameters or return
// types; defining or calling such a function would need them complete.
bool holds(const math::PolynomialRelation& relation, const math::DNFDisjunct& region);
math::LinMatExpr side(const math::Matrix& constant, const math::LinExpr& objective);

} // namespace fwd_test

#include <type_traits>

#include <gtest/gtest.h>

#include "math/block_matrix.h"
#include "math/dnf.h"
#include "math/lin_mat_term.h"
#include "math/lin_term.h"
#include "math/param_polynomial.h"
#include "math/relation.h"
#include "test_helpers.h"

namespace fwd_test {

using namespace math;

// From here on the full headers are in, so each alias can be compared with the type it must equal.
// A mismatch stops the build instead of failing a test at run time.
static_assert(std::is_same_v<Polynomial, TPolynomial<Symbol, Decimal> >);
static_assert(std::is_same_v<Monomial, Polynomial::Monomial>);
static_assert(std::is_same_v<BaseTerm, Monomial::BaseTerm>);
static_assert(std::is_same_v<ParamMonomial, ParamPolynomial::Term>);
static_assert(std::is_same_v<Polynomial, ParamPolynomial::Polynomial>);
static_assert(std::is_same_v<ParamRelation, Relation<TParamPolynomial<Symbol, Parameter, Decimal> > >);
static_assert(std::is_same_v<DNFLiteral, DNFDisjunct::Literal>);
static_assert(std::is_same_v<Matrix, BlockMatrix::Blocks::value_type>);
static_assert(std::is_same_v<Matrix, LinMatTerm::Matrix>);

ParamPolynomial scaled(const ParamPolynomial& p, const Decimal& factor)
{
    // The factor is applied to a copy, so the caller's polynomial keeps its value.
    ParamPolynomial result(p);
    return result *= factor;
}

TEST(FwdTest, DeclaredThroughShortNames)
{
    const Symbol x("x", false, SymbolType::STATE);
    const Parameter v("V_1", Parameter::NONE);
    // The weight 1 of x times 3 gives 3, with V_1 printed ahead of it, and text() puts a sign
    // before the first term too.
    EXPECT_EQ("+V_1*3*x", math_test::text(scaled(Polynomial(x, 1, Decimal(1)) * v, Decimal(3))));
}

} // namespace fwd_test
