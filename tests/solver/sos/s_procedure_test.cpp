#include "solver/sos/s_procedure.h"

#include <gtest/gtest.h>

#include "sos_test_helpers.h"
#include "support/error_message.h"
#include "utils/exception.h"

namespace {

using namespace sos_test;
using solver::SProcedure;
using test_support::messageOf;

const unsigned ALL = SProcedure::ELIMINATE_VARIABLES | SProcedure::FREE_EQUALITY_MULTIPLIERS |
                     SProcedure::POSITIVE_INEQUALITY_MULTIPLIERS;

// The multiplier the procedure makes as its n-th parameter.
Parameter multiplier(int n, int type = Parameter::POSITIVE)
{
    return Parameter("SProc_" + std::to_string(n), type);
}

Constraint constraint(const Polynomial& e, std::vector<Premise> premises, RelationType type = RelationType::GE)
{
    return sos_test::constraint(plain(e), premises, type);
}

TEST(SProcedure, AConstraintWithoutPremisesStaysAsItIsAndUsesNoName)
{
    SProcedure procedure(ALL);
    Constraint c = constraint(pow(sx(), 2), {});
    const Constraint before(c);
    procedure.apply(c, 0.0);
    EXPECT_EQ(c, before);
    Constraint d = constraint(pow(sx(), 2), {Premise(pow(sx(), 1), RelationType::GE)});
    procedure.apply(d, 0.0);
    EXPECT_TRUE(d.expression().hasParameter(multiplier(1)));
    EXPECT_EQ(SProcedure(0).cfg(), 0u);
}

// x >= 0 and y - 1 >= 0 under a constraint of degree 2: one multiplier per
// premise and per product, in the premises' polynomial order (x before y - 1).
TEST(SProcedure, InequalityPremisesAndTheirProductsGetNonNegativeMultipliers)
{
    SProcedure procedure(ALL);
    const Polynomial x = pow(sx(), 1);
    const Polynomial y1 = pow(sy(), 1) - num(1);
    const Polynomial e = pow(sx(), 2) + pow(sy(), 2);
    Constraint c = constraint(e, {Premise(y1, RelationType::GE), Premise(x, RelationType::GT)});
    procedure.apply(c, 2.5);

    ParamPolynomial expected = plain(e);
    expected -= times(x, multiplier(1));
    expected -= times(x * x, multiplier(2));
    expected -= times(x * y1, multiplier(3));
    expected -= times(y1, multiplier(4));
    expected -= times(y1 * y1, multiplier(5));
    EXPECT_EQ(c.expression(), expected) << c.expression();
    EXPECT_TRUE(c.premises().empty());
    EXPECT_EQ(c.type(), RelationType::GE);
    EXPECT_EQ(c.necessity(), ConstraintNecessity::HARD);
    for (const Parameter& p : c.expression().parameters()) {
        EXPECT_TRUE(p.isPositive());
        EXPECT_FALSE(p.isStrictlyPositive());
        EXPECT_EQ(p.weight(), 2.5);
        EXPECT_EQ(p.resolutionType(), Parameter::ResolutionType::ROUNDING);
    }
}

TEST(SProcedure, DegreeBoundsAndEqualPremisesLimitTheMultipliers)
{
    const Polynomial x = pow(sx(), 1);
    const Polynomial x3 = pow(sx(), 3);
    {
        // The cubic premise exceeds the degree 2 of the expression: neither it
        // nor its products get a multiplier; x and x*x do.
        SProcedure procedure(ALL);
        Constraint c = constraint(pow(sy(), 2), {Premise(x3, RelationType::GE), Premise(x, RelationType::GE)});
        procedure.apply(c, 0.0);
        EXPECT_EQ(c.expression(), plain(pow(sy(), 2)) - times(x, multiplier(1)) - times(x * x, multiplier(2)));
    }
    {
        // Equal premises count once.
        SProcedure procedure(ALL);
        Constraint c = constraint(pow(sy(), 2), {Premise(x, RelationType::GE), Premise(x, RelationType::GE)});
        procedure.apply(c, 0.0);
        EXPECT_EQ(c.expression().parameters().size(), 2u);
    }
    {
        // Explicit bounds [2, 2] keep only the product.
        SProcedure procedure(ALL);
        Constraint c = constraint(pow(sy(), 2), {Premise(x, RelationType::GE)});
        procedure.apply(c, 2, 2, 0.0);
        EXPECT_EQ(c.expression(), plain(pow(sy(), 2)) - times(x * x, multiplier(1)));
    }
}

TEST(SProcedure, ALinearEqualityPremiseEliminatesTheFirstVariableByName)
{
    SProcedure procedure(ALL);
    // x - y*z - 1 = 0: x, y and z all appear linearly; x goes, as y*z + 1.
    const Polynomial premise = pow(sx(), 1) - pow(sy(), 1) * pow(sz(), 1) - num(1);
    Constraint c = constraint(pow(sx(), 2) + pow(sy(), 1), {Premise(premise, RelationType::EQ)});
    procedure.apply(c, 0.0);
    const Polynomial yz1 = pow(sy(), 1) * pow(sz(), 1) + num(1);
    EXPECT_EQ(c.expression(), plain(yz1 * yz1 + pow(sy(), 1)));
    EXPECT_TRUE(c.premises().empty());
}

// x == y where y == 0 holds at the origin alone, in whichever order the
// premises come: the constraint, gap included, is posed at x = y = 0, not
// on the line x = y. Where x == 0 and x == 1 hold, nowhere, nothing is left
// to demand.
TEST(SProcedure, ChainedEqualityPremisesPoseTheConstraintWhereTheyAllHold)
{
    const Polynomial x = pow(sx(), 1);
    const Polynomial y = pow(sy(), 1);
    const Polynomial z = pow(sz(), 1);
    const std::vector<std::vector<Premise>> orders{
        {Premise(x - y, RelationType::EQ), Premise(y, RelationType::EQ)},
        {Premise(y, RelationType::EQ), Premise(x - y, RelationType::EQ)},
        {Premise(y - x, RelationType::EQ), Premise(x, RelationType::EQ)},
    };
    for (const std::vector<Premise>& premises : orders) {
        Constraint c = constraint(pow(sx(), 2) - pow(sy(), 2, Decimal(25)) + z, premises);
        c.gap(plain(Polynomial() - pow(sx(), 2) - pow(sy(), 2) - pow(sz(), 2)));
        SProcedure(ALL).apply(c, 0.0);
        EXPECT_EQ(c.expression(), plain(z)) << c;
        EXPECT_EQ(c.gap(), plain(Polynomial() - pow(sz(), 2))) << c;
        EXPECT_TRUE(c.premises().empty());
    }

    Constraint none = constraint(pow(sx(), 2) + y, {Premise(x, RelationType::EQ), Premise(y, RelationType::GE),
                                                    Premise(x - num(1), RelationType::EQ)});
    none.gap(plain(Polynomial() - pow(sy(), 2)));
    SProcedure(ALL).apply(none, 0.0);
    EXPECT_TRUE(optimization::isZeroPolynomial(none.expression())) << none;
    EXPECT_TRUE(optimization::isZeroPolynomial(none.gap())) << none;
    EXPECT_TRUE(none.premises().empty());
}

TEST(SProcedure, AnEqualityPremiseWithoutALinearVariableGetsAFreeMultiplier)
{
    SProcedure procedure(ALL);
    const Polynomial premise = pow(sx(), 2) - num(1);
    Constraint c = constraint(pow(sx(), 4), {Premise(premise, RelationType::EQ)});
    procedure.apply(c, 0.0);
    EXPECT_EQ(c.expression(), plain(pow(sx(), 4)) - times(premise, multiplier(1)));
    const Parameter lambda = *c.expression().parameters().begin();
    EXPECT_TRUE(lambda.isNoneType());
    EXPECT_EQ(lambda.resolutionType(), Parameter::ResolutionType::ROUNDING);

    // Without bit 2 the premise is dropped; without bit 1 even a linear one
    // gets a multiplier.
    Constraint dropped = constraint(pow(sx(), 4), {Premise(premise, RelationType::EQ)});
    SProcedure(SProcedure::ELIMINATE_VARIABLES).apply(dropped, 0.0);
    EXPECT_EQ(dropped.expression(), plain(pow(sx(), 4)));
    EXPECT_TRUE(dropped.premises().empty());
    Constraint kept = constraint(pow(sx(), 2), {Premise(pow(sx(), 1), RelationType::EQ)});
    SProcedure(SProcedure::FREE_EQUALITY_MULTIPLIERS).apply(kept, 0.0);
    EXPECT_EQ(kept.expression(), plain(pow(sx(), 2)) - times(pow(sx(), 1), multiplier(1, Parameter::NONE)));
}

TEST(SProcedure, AnInequalityPremiseWithoutItsBitIsAnErrorAndChangesNothing)
{
    SProcedure procedure(SProcedure::ELIMINATE_VARIABLES | SProcedure::FREE_EQUALITY_MULTIPLIERS);
    Constraint c = constraint(pow(sx(), 2), {Premise(pow(sx(), 1), RelationType::GE)});
    const Constraint before = constraint(pow(sx(), 2), {Premise(pow(sx(), 1), RelationType::GE)});
    EXPECT_EQ(messageOf<utils::InternalError>([&] { procedure.apply(c, 0.0); }), "unhandled case");
    EXPECT_EQ(c, before);
}

// p == 0 where x >= 0 holds only if p >= 0 and -p >= 0 hold there; folding
// one multiplier sum into p and demanding it to vanish would only prove
// p >= 0.
TEST(SProcedure, AnEqualityUnderInequalityPremisesBecomesTwoInequalities)
{
    SProcedure procedure(ALL);
    const Polynomial x = pow(sx(), 1);
    const Polynomial p = pow(sx(), 2) - pow(sy(), 2);
    const Constraint c = constraint(p, {Premise(x, RelationType::GE)}, RelationType::EQ);
    const std::vector<Constraint> parts = procedure.removePremises(c, 0.0);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].expression(), plain(p) - times(x, multiplier(1)) - times(x * x, multiplier(2)));
    EXPECT_EQ(parts[1].expression(), plain(Polynomial() - p) - times(x, multiplier(3)) - times(x * x, multiplier(4)));
    for (const Constraint& part : parts) {
        EXPECT_EQ(part.type(), RelationType::GE);
        EXPECT_EQ(part.necessity(), ConstraintNecessity::HARD);
        EXPECT_TRUE(part.premises().empty());
    }
    EXPECT_EQ(c.premises().size(), 1u);

    Constraint inPlace(c);
    EXPECT_NE(messageOf<utils::WrongUsage>([&] { procedure.apply(inPlace, 0.0); }), "no error");

    // Under equality premises alone one equality stays one constraint.
    const Constraint eq = constraint(p, {Premise(pow(sx(), 2) - num(1), RelationType::EQ)}, RelationType::EQ);
    const std::vector<Constraint> one = procedure.removePremises(eq, 0.0);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].type(), RelationType::EQ);
    EXPECT_EQ(one[0].expression(), plain(p) - times(pow(sx(), 2) - num(1), multiplier(5, Parameter::NONE)));
}

} // namespace
