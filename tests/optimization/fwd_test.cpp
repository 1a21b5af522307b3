// The problem forms must be nameable from their forward header alone, and
// its short names must be the types the defining headers use.
#include "optimization/fwd.h"

#ifdef KORVANTH_OPTIMIZATION_CONSTRAINT_SYSTEM_H
#error "optimization/fwd.h must not include the problem forms' definitions"
#endif

namespace optimization_fwd_test {

// Declarations need nothing but the names.
optimization::ConstraintSystem<> relax(const optimization::PolynomialConstraint& constraint);
// References may be formed to types that are still incomplete, so this compiles from the names
// alone.
const optimization::Objective& weigh(const optimization::StabilityProblem& problem, optimization::Objective& out);
// Even a return by value needs no complete type as long as the function is only declared.
optimization::SDPAData lower(const optimization::LMIProblem& problem);

} // namespace optimization_fwd_test

#include <type_traits>

#include <gtest/gtest.h>

#include "optimization/constraint_system.h"
#include "optimization/lmi_problem.h"
#include "optimization/sdpa_data.h"
#include "optimization/stability_problem.h"

namespace optimization_fwd_test {

using namespace optimization;

// These checks run at compile time: a short name that drifts from the type used by the defining
// header stops the build.
static_assert(std::is_same_v<PolynomialConstraint, ConstraintSystem<>::ConstraintType>);
static_assert(std::is_same_v<DefaultPolynomialCore::ParamPolynomial, math::ParamPolynomial>);
static_assert(std::is_same_v<DefaultPolynomialCore::Premise, math::PolynomialRelation>);
static_assert(std::is_same_v<PolynomialConstraint::ParamRelation, math::ParamRelation>);
static_assert(std::is_same_v<LMIConstraint::Expression, math::LinMatExpr>);
static_assert(std::is_same_v<LMIConstraint::Matrix, math::Matrix>);
static_assert(std::is_same_v<Objective, math::LinExpr>);

ConstraintSystem<> relax(const PolynomialConstraint& constraint)
{
    ConstraintSystem<> system;
    system.addConstraint(constraint);
    return system;
}

// Compiling this body is the check, since no test calls it: the result of objective(out) must bind
// to the type that the short name stands for.
const Objective& weigh(const StabilityProblem& problem, Objective& out)
{
    return problem.objective(out);
}

TEST(OptimizationFwdTest, DeclaredThroughShortNames)
{
    const math::Symbol x("x", false, math::SymbolType::NONE);
    // The expression c*x^2 must not be zero, because a system drops zero expressions and the count
    // below would then be 0.
    const math::ParamPolynomial square(math::Polynomial(x, 2, math::Decimal(1)), math::Parameter("c", 0));
    const PolynomialConstraint constraint(square, math::RelationType::GE, ConstraintNecessity::HARD);
    EXPECT_EQ(1u, relax(constraint).constraints().size());
}

} // namespace optimization_fwd_test
