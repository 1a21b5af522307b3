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

// A sum of squares has an even degree: under an expression of odd degree
// (V(x) - V(x + 1) = -2x - 1 for V = x^2, whose squares cancel), the premises
// of the next even degree get multipliers, their products beyond it none.
TEST(SProcedure, AnOddDegreeLeavesRoomForMultipliersOfTheNextEvenOne)
{
    const Polynomial x = pow(sx(), 1);
    const Polynomial inside = num(1) - pow(sx(), 2);
    const Polynomial e = num(-1) - pow(sx(), 1, Decimal(2));
    Constraint c = constraint(e, {Premise(inside, RelationType::GE), Premise(x, RelationType::GE)});
    SProcedure(ALL).apply(c, 0.0);
    EXPECT_EQ(c.expression(), plain(e) - times(x, multiplier(1)) - times(x * x, multiplier(2)) -
                                  times(inside, multiplier(3)))
        << c.expression();

    const Polynomial quartic = num(1) - pow(sx(), 4);
    Constraint cubic = constraint(pow(sx(), 3), {Premise(quartic, RelationType::GE)});
    SProcedure(ALL).apply(cubic, 0.0);
    EXPECT_EQ(cubic.expression(), plain(pow(sx(), 3)) - times(quartic, multiplier(1))) << cubic.expression();
}

// At the next even degree only multipliers whose part of that degree can be
// negative can help: the multipliers subtract it, and the highest part of a
// sum of squares is never below 0. Where none can (the square of the one
// premise, x^2 - 1 >= 0), those of that degree are left out; where one can,
// all stay, since together they may.
TEST(SProcedure, MultipliersOfTheNextEvenDegreeStayOnlyWhereOneOfThemCanHelp)
{
    const Polynomial x = pow(sx(), 1);
    const Polynomial y = pow(sy(), 1);
    const Polynomial xy = x * y;
    const Polynomial cubic = pow(sx(), 3) - pow(sx(), 2) * y + y;
    const Polynomial linear = num(-1) - pow(sx(), 1, Decimal(2));
    const RelationType GE = RelationType::GE;
    const RelationType EQ = RelationType::EQ;
    const struct {
        const char* what;
        Polynomial expression;
        std::vector<Premise> premises;
        std::vector<Polynomial> multiplied;
    } cases[] = {
        {"a sector under a cubic expression: no square of it", cubic, {Premise(xy, GE)}, {xy}},
        {"x^2 - 1 >= 0 under a linear one: none at all", linear, {Premise(x * x - num(1), GE)}, {}},
        {"1 - x^2 >= 0 under a linear one", linear, {Premise(num(1) - x * x, GE)}, {num(1) - x * x}},
        {"x, y >= 0 under a linear one: x y can help, so its squares stay", linear,
         {Premise(x, GE), Premise(y, GE)},
         {x, x * x, xy, y, y * y}},
        {"a sector beside an equality of that degree, whose free multiplier can take any sign", cubic,
         {Premise(xy, GE), Premise(xy * xy - num(1), EQ)},
         {xy * xy - num(1), xy, xy * xy}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Constraint constraint = ::constraint(c.expression, c.premises);
        SProcedure(ALL).apply(constraint, 0.0);
        ParamPolynomial expected = plain(c.expression);
        int n = 0;
        for (const Polynomial& m : c.multiplied) {
            ++n;
            expected -= times(m, multiplier(n, m == xy * xy - num(1) ? Parameter::NONE : Parameter::POSITIVE));
        }
        EXPECT_EQ(constraint.expression(), expected) << constraint.expression();
    }
    // With explicit bounds every product within them stays.
    Constraint bounded = constraint(cubic, {Premise(xy, GE)});
    SProcedure(ALL).apply(bounded, -1, 4, 0.0);
    EXPECT_EQ(bounded.expression(), plain(cubic) - times(xy, multiplier(1)) - times(xy * xy, multiplier(2)));
}

// The guard of a jump that never happens leaves nothing to demand; its
// multiplier would be a direction in which nothing bounds the SDP's answer.
// Premises that hold somewhere, if only at a point, keep their multipliers.
TEST(SProcedure, APremiseThatNeverHoldsLeavesNothingToDemand)
{
    const Polynomial x = pow(sx(), 1);
    const Polynomial y = pow(sy(), 1);
    const Polynomial x2 = pow(sx(), 2);
    const Polynomial y2 = pow(sy(), 2);
    const RelationType GE = RelationType::GE;
    const RelationType GT = RelationType::GT;
    const RelationType EQ = RelationType::EQ;
    const struct {
        const char* what;
        Polynomial premise;
        RelationType type;
        bool never;
    } cases[] = {
        {"x^2 + 1 <= 0", Polynomial() - x2 - num(1), GE, true},
        {"x^2 + y^4 + 1 <= 0, term by term", Polynomial() - x2 - pow(sy(), 4) - num(1), GE, true},
        {"(x - 1)^2 + y^2 + 1 <= 0, least value 1 at (1, 0)", Polynomial() - (x - num(1)) * (x - num(1)) - y2 - num(1), GE,
         true},
        {"x^2 + x y + y^2 + 1 <= 0", Polynomial() - x2 - x * y - y2 - num(1), GE, true},
        {"(x - y)^2 + 1 <= 0, least value 1 along a line", Polynomial() - (x - y) * (x - y) - num(1), GE, true},
        {"(x - y)^2 <= 0 holds on a line", Polynomial() - (x - y) * (x - y), GE, false},
        {"x^2 + y <= 0 holds where y is low enough", Polynomial() - x2 - y, GE, false},
        {"x y + 1 <= 0, not convex", Polynomial() - x * y - num(1), GE, false},
        {"x^4 - x + 1 <= 0, no real root", Polynomial() - pow(sx(), 4) + x - num(1), GE, true},
        {"-x^2 > 0", Polynomial() - x2, GT, true},
        {"-(x - 1)^2 > 0", Polynomial() - (x - num(1)) * (x - num(1)), GT, true},
        {"x^2 + 1 == 0", x2 + num(1), EQ, true},
        {"-x^2 - 2 == 0", Polynomial() - x2 - num(2), EQ, true},
        {"x^2 <= 0 holds at 0", Polynomial() - x2, GE, false},
        {"(x - 1)^2 <= 0 holds at 1", Polynomial() - (x - num(1)) * (x - num(1)), GE, false},
        {"x^2 <= 1", num(1) - x2, GE, false},
        {"x^2 + y^2 <= 1", num(1) - x2 - y2, GE, false},
        {"x^4 - x <= 0", x - pow(sx(), 4), GE, false},
        {"x y >= 1", x * y - num(1), GE, false},
        {"x^2 == 1", x2 - num(1), EQ, false},
        {"-x^2 + 1 > 0", num(1) - x2, GT, false},
    };
    const Polynomial e = x2 + y2 - num(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Beside a premise that holds, and in either order.
        for (const bool first : {true, false}) {
            std::vector<Premise> premises{Premise(y, GE)};
            premises.insert(first ? premises.begin() : premises.end(), Premise(c.premise, c.type));
            Constraint constraint = sos_test::constraint(plain(e), premises);
            constraint.gap(plain(Polynomial() - x2));
            EXPECT_EQ(SProcedure(ALL).isVacuous(constraint), c.never);
            SProcedure(ALL).apply(constraint, 0.0);
            EXPECT_TRUE(constraint.premises().empty());
            EXPECT_EQ(optimization::isZeroPolynomial(constraint.expression()), c.never) << constraint;
            EXPECT_EQ(optimization::isZeroPolynomial(constraint.gap()), c.never) << constraint;
        }
    }
}

// A premise whose degree lies above the multipliers' leaves the premise-free
// constraint demanding more than the constraint.
TEST(SProcedure, APremiseBeyondTheMultipliersDegreeIsLeftOut)
{
    const Polynomial x = pow(sx(), 1);
    const Polynomial quartic = num(1) - pow(sx(), 4);
    const struct {
        const char* what;
        Polynomial expression;
        std::vector<Premise> premises;
        bool leftOut;
    } cases[] = {
        {"no premises", pow(sx(), 2), {}, false},
        {"a quadratic premise under a quadratic expression", pow(sx(), 2), {Premise(num(1) - pow(sx(), 2),
                                                                                     RelationType::GE)}, false},
        {"a quartic premise under a quadratic expression", pow(sx(), 2), {Premise(quartic, RelationType::GE)}, true},
        {"the same beside a linear one", pow(sx(), 2), {Premise(x, RelationType::GE),
                                                        Premise(quartic, RelationType::GT)}, true},
        {"a quartic premise under a cubic expression", pow(sx(), 3), {Premise(quartic, RelationType::GE)}, false},
        {"a quartic premise that never holds", pow(sx(), 2),
         {Premise(Polynomial() - pow(sx(), 4) - num(1), RelationType::GE), Premise(quartic, RelationType::GE)}, false},
        {"a quartic equality, solved or given a free multiplier", pow(sx(), 2),
         {Premise(pow(sx(), 4) - num(1), RelationType::EQ)}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SProcedure(ALL).leavesOutPremises(constraint(c.expression, c.premises)), c.leftOut) << c.what;
    }
    const Constraint equality = constraint(pow(sx(), 2), {Premise(pow(sx(), 2) - num(1), RelationType::EQ)});
    EXPECT_TRUE(SProcedure(SProcedure::POSITIVE_INEQUALITY_MULTIPLIERS).leavesOutPremises(equality));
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
    EXPECT_TRUE(SProcedure(ALL).isVacuous(none));
    EXPECT_FALSE(SProcedure(ALL & ~SProcedure::ELIMINATE_VARIABLES).isVacuous(none));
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
