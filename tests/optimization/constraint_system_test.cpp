/*
 * Checks constraints with parametric coefficients, and the systems that hold them, mostly through
 * their printed text. Adding to a system does more than append: zero expressions are dropped,
 * duplicates are skipped and opposite non-strict inequalities under equal premises fuse into an
 * equality. Substitution gives the same results as adding the changed constraints afresh, whereas
 * assigning a range bypasses these steps. Copies are written to throughout, and the originals are
 * compared afterwards to show that no change leaks between them. The exception tests at the start
 * need the raising functions to appear by name in the call stack.
 */
#include "optimization/constraint_system.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "optimization/optimization_exception.h"
#include "math/test_helpers.h"
#include "support/call_stack.h"
#include "support/error_message.h"
#include "utils/exception.h"

// Helpers have external linkage: the call-stack text names only exported symbols.
namespace constraint_system_test {

using math::Decimal;
using math::Parameter;
using math::RelationType;
using math::Symbol;
using optimization::ConstraintNecessity;
using math_test::text;
using test_support::messageOf;

typedef optimization::BaseConstraint<> Constraint;
typedef optimization::ConstraintSystem<> System;
typedef Constraint::ParamPolynomial ParamPolynomial;
typedef Constraint::Premise Premise;
typedef optimization::DefaultPolynomialCore::Polynomial Polynomial;
typedef optimization::DefaultPolynomialCore::ParamMonomial Term;

const ConstraintNecessity NONE = ConstraintNecessity::NONE;
const ConstraintNecessity SOFT = ConstraintNecessity::SOFT;
const ConstraintNecessity HARD = ConstraintNecessity::HARD;

// Inlining would merge this function into its caller and remove the frame whose name the
// call-stack test looks for. The same holds for the two functions below.
__attribute__((noinline)) void raiseSDPAData()
{
    throw optimization::SDPADataException("bad data");
}

__attribute__((noinline)) void raiseSOS()
{
    throw optimization::SOSException("no combination");
}

__attribute__((noinline)) void raiseOptimization()
{
    throw optimization::OptimizationException("layer error");
}

// Members are initialised in the order of their declaration, and the later ones are built from the
// earlier ones: symbols first, then polynomials and parameters, then the parametric terms and
// premises. Keep that order when adding or moving a member.
class ConstraintSystemTest : public ::testing::Test {
protected:
    const Symbol xs{"x", false, math::SymbolType::STATE};
    const Symbol ys{"y", false, math::SymbolType::STATE};
    const Polynomial x{xs, 1, Decimal(1)};
    const Polynomial y{ys, 1, Decimal(1)};
    const Parameter a{"a", Parameter::NONE};
    const Parameter b{"b", Parameter::NONE};
    const ParamPolynomial ax{x, a};                   // a*x
    const ParamPolynomial minusAx{Polynomial() - x, a}; // -a*x
    const ParamPolynomial by{y, b};                   // b*y
    // The default parameter makes this a plain number, so it prints as -1/10 with no parameter
    // name.
    const ParamPolynomial smallGap{Decimal(-1) / Decimal(10), Term::getDefaultParameter()};
    const Premise xPositive{x, RelationType::GE};
    const Premise yPositive{y, RelationType::GT};

    Constraint ge(const ParamPolynomial& p, ConstraintNecessity n = SOFT, std::vector<Premise> premises = {}) const
    {
        Constraint c(p, RelationType::GE, n);
        c.premises(premises);
        return c;
    }

    // The necessity is written next to each constraint because neither the constraint's own text
    // nor its equality shows it. Lines follow the order in the system, so the expected strings
    // also pin positions.
    static std::string listing(const System& system)
    {
        std::string out;
        for (const Constraint& c : system.constraints()) {
            out += text(c) + " [" + text(c.necessity()) + "]\n";
        }
        return out;
    }
};

TEST(OptimizationExceptions, CallStackStartsAtTheThrower)
{
    const std::vector<std::pair<void (*)(), std::string>> cases = {
        {raiseSDPAData, "raiseSDPAData"}, {raiseSOS, "raiseSOS"}, {raiseOptimization, "raiseOptimization"}};
    for (const auto& [raise, name] : cases) {
        try {
            raise();
            FAIL() << name;
        } catch (const optimization::OptimizationException& e) {
            // Only the first frame is searched. A stack that began inside the exception's
            // constructor would still contain the name further down, but would fail here.
            EXPECT_NE(std::string::npos, test_support::firstFrame(e.where()).find(name)) << e.where();
        }
    }
    EXPECT_EQ("bad data", messageOf<utils::Exception>(raiseSDPAData));
}

TEST(ConstraintNecessityTest, WordsMergeAndUnhandledCase)
{
    EXPECT_EQ("NONE", text(NONE));
    EXPECT_EQ("SOFT", text(SOFT));
    EXPECT_EQ("HARD", text(HARD));
    EXPECT_EQ("unhandled case",
              messageOf<utils::InternalError>([] { text(static_cast<ConstraintNecessity>(0)); }));
    // The stronger necessity wins, HARD over SOFT over NONE, whichever argument it comes in.
    EXPECT_EQ(HARD, optimization::merge(NONE, HARD));
    EXPECT_EQ(HARD, optimization::merge(HARD, SOFT));
    EXPECT_EQ(SOFT, optimization::merge(SOFT, SOFT));
    EXPECT_EQ(SOFT, optimization::merge(SOFT, NONE));
}

TEST_F(ConstraintSystemTest, WritersOfACopyLeaveTheOriginal)
{
    Constraint original = ge(ax, SOFT, {xPositive});
    Constraint copy(original);
    // Each of the four writers touches another part of the constraint: necessity, premises,
    // expression and gap. Checking the original only after the last one covers them together.
    copy.necessity(HARD);
    copy.addPremise(yPositive);
    copy.addTerm(by);
    copy.addGapTerm(smallGap);
    EXPECT_EQ(SOFT, original.necessity());
    EXPECT_EQ("+x >= 0 implies +a*x >= 0", text(original));
    EXPECT_EQ("+x >= 0 AND +y > 0 implies +b*y+a*x (+ -1/10) >= 0", text(copy));
    EXPECT_TRUE(original.isSoft());
    EXPECT_TRUE(copy.isHard());
    EXPECT_FALSE(copy.isNonessential());
}

TEST_F(ConstraintSystemTest, ZeroTermsChangeNothing)
{
    Constraint c = ge(ax);
    // A lone term with coefficient 0 is not isZero(), but still adds nothing.
    const ParamPolynomial zeroB(Decimal(0), b);
    ASSERT_FALSE(zeroB.isZero());
    c.addTerm(zeroB);
    c.addGapTerm(zeroB);
    c.addTerm(ParamPolynomial());
    EXPECT_EQ(ax, c.expression());
    EXPECT_TRUE(c.gap().isZero());
    // An equality refuses a gap through its relation.
    Constraint eq(ax, RelationType::EQ, HARD);
    EXPECT_EQ("error: an equality cannot have a gap", messageOf<math::MathException>([&] { eq.addGapTerm(by); }));
}

TEST_F(ConstraintSystemTest, EqualityIgnoresNecessityAndComparesPremisesInOrder)
{
    struct Case {
        const char* what;
        Constraint other;
        bool equal;
    };
    // The cases vary one aspect of this constraint at a time, apart from the last, which also has
    // no premises.
    const Constraint base = ge(ax, SOFT, {xPositive, yPositive});
    Constraint eqAx(ax, RelationType::EQ, SOFT);
    Constraint eqMinusAx(minusAx, RelationType::EQ, HARD);
    const std::vector<Case> cases = {
        {"other necessity", ge(ax, HARD, {xPositive, yPositive}), true},
        {"premises reordered", ge(ax, SOFT, {yPositive, xPositive}), false},
        {"premise missing", ge(ax, SOFT, {xPositive}), false},
        {"negated inequality", ge(minusAx, SOFT, {xPositive, yPositive}), false},
        {"other type", Constraint(ax, RelationType::GT, SOFT), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.equal, base == c.other) << c.what;
    }
    // a*x == 0 and -a*x == 0 have the same solutions, so they count as equal although their
    // necessities differ too. For inequalities the sign matters, as the negated case above shows.
    EXPECT_TRUE(eqAx == eqMinusAx);
    // The gap takes part in the comparison: the same expression and type without it is a different
    // constraint.
    Constraint gapped(ax, smallGap, RelationType::GE, SOFT);
    EXPECT_FALSE(gapped == ge(ax));
}

TEST_F(ConstraintSystemTest, PrintedForm)
{
    EXPECT_EQ("+a*x >= 0", text(ge(ax)));
    Constraint c(minusAx, smallGap, RelationType::GT, HARD);
    const std::vector<Premise> region = {xPositive, yPositive};
    c.addPremises(region.begin(), region.end());
    EXPECT_EQ("+x >= 0 AND +y > 0 implies -a*x (+ -1/10) > 0", text(c));
    // A constraint's own premises appended once more.
    c.addPremises(c.begin(), c.end());
    EXPECT_EQ(4u, c.premises().size());
}

TEST_F(ConstraintSystemTest, AddingConstraints)
{
    // Each case adds its constraints to a system that holds "b*y > 0" first.
    struct Case {
        const char* what;
        std::vector<Constraint> added;
        std::string expected;
    };
    const Constraint ax_gap(ax, smallGap, RelationType::GE, SOFT);
    Constraint minusAx_gap(minusAx, smallGap, RelationType::GE, HARD);
    // Fusing requires equal premises, so both halves of the first case carry x >= 0. The second
    // case gives them different premises and keeps both.
    minusAx_gap.premises({xPositive});
    Constraint ax_gap_premise(ax_gap);
    ax_gap_premise.premises({xPositive});
    // In the first case a*x >= 0 is SOFT and -a*x >= 0 is HARD. They leave a*x == 0 as HARD,
    // placed after b*y >= 0 although its first half was added before that. The non-strict b*y >= 0
    // also stays beside the strict b*y > 0, because the relation type is part of what makes a
    // duplicate.
    const std::vector<Case> cases = {
        {"opposite inequalities fuse at the end, gaps dropped, necessities merged, premises kept",
         {ax_gap_premise, Constraint(by, RelationType::GE, NONE), minusAx_gap},
         "+b*y > 0 [SOFT]\n+b*y >= 0 [NONE]\n+x >= 0 implies +a*x == 0 [HARD]\n"},
        {"opposite inequalities under other premises stay",
         {ge(ax, SOFT, {xPositive}), ge(minusAx, SOFT, {yPositive})},
         "+b*y > 0 [SOFT]\n+x >= 0 implies +a*x >= 0 [SOFT]\n+y > 0 implies -a*x >= 0 [SOFT]\n"},
        {"opposite strict inequalities stay",
         {Constraint(ax, RelationType::GT, SOFT), Constraint(minusAx, RelationType::GT, SOFT)},
         "+b*y > 0 [SOFT]\n+a*x > 0 [SOFT]\n-a*x > 0 [SOFT]\n"},
        {"zero expressions are dropped, whatever their gap",
         {Constraint(ParamPolynomial(), smallGap, RelationType::GE, HARD),
          Constraint(ParamPolynomial(Decimal(0), a), RelationType::GT, HARD)},
         "+b*y > 0 [SOFT]\n"},
        {"a duplicate keeps the necessity present",
         {ge(ax, NONE), ge(ax, HARD)},
         "+b*y > 0 [SOFT]\n+a*x >= 0 [NONE]\n"},
        {"equalities are equal up to sign",
         {Constraint(minusAx, RelationType::EQ, SOFT), Constraint(ax, RelationType::EQ, HARD)},
         "+b*y > 0 [SOFT]\n-a*x == 0 [SOFT]\n"},
        {"a fused equality already present is not added twice",
         {Constraint(ax, RelationType::EQ, NONE), ge(minusAx), ge(ax)},
         "+b*y > 0 [SOFT]\n+a*x == 0 [NONE]\n"},
    };
    for (const Case& c : cases) {
        System system;
        // The constraint present from the start shows that dropping, skipping or fusing leaves
        // unrelated entries and their positions alone.
        system.addConstraint(Constraint(by, RelationType::GT, SOFT));
        for (const Constraint& added : c.added) {
            system.addConstraint(added);
        }
        EXPECT_EQ(c.expected, listing(system)) << c.what;
    }

    System system;
    Constraint odd(ax, static_cast<RelationType>(4), SOFT);
    EXPECT_EQ("unhandled case in switch", messageOf<utils::InternalError>([&] { system.addConstraint(odd); }));
    // The unknown relation type must be noticed before the constraint is stored.
    EXPECT_TRUE(system.constraints().empty());
}

TEST_F(ConstraintSystemTest, SubstitutionRebuildsTheSystem)
{
    System system;
    system.addConstraint(ge(ax));
    system.addConstraint(ge(by));
    system.addConstraint(Constraint(ax + by, RelationType::GT, HARD));
    const System before(system);

    // b := -a turns b*y >= 0 into -a*y >= 0 and a*x + b*y > 0 into
    // a*x - a*y > 0.
    System negated(system);
    // Each substitution works on its own copy, so the cases do not build on each other and the
    // shared source can be checked at the end.
    negated.substitute(Term(Decimal(1), b), ParamPolynomial(Decimal(-1), a));
    EXPECT_EQ("+a*x >= 0 [SOFT]\n-a*y >= 0 [SOFT]\n-a*y+a*x > 0 [HARD]\n", listing(negated));

    // b*y := a*x makes the second constraint a duplicate of the first.
    System duplicated(system);
    // The replaced term is the monomial y together with the parameter b, not b alone. The third
    // expression becomes a*x + a*x, printed as a*2*x, and stays because it is strict.
    duplicated.substitute(Term(y.monomials().front(), b), ax);
    EXPECT_EQ("+a*x >= 0 [SOFT]\n+a*2*x > 0 [HARD]\n", listing(duplicated));

    // b*y := -a*x makes it the opposite of the first: they fuse.
    System fused(system);
    // The third expression becomes a*x - a*x, which is zero, so it is left out. The one line
    // remaining is the fusion of the first two.
    fused.substitute(Term(y.monomials().front(), b), minusAx);
    EXPECT_EQ("+a*x == 0 [SOFT]\n", listing(fused));

    System valued(system);
    // With a = 0 the first constraint vanishes. With b = 2 the other two share the expression 2*y
    // but differ in type, so both remain.
    valued.substituteParam(std::map<Parameter, Decimal>{{a, Decimal(0)}, {b, Decimal(2)}});
    EXPECT_EQ("+2*y >= 0 [SOFT]\n+2*y > 0 [HARD]\n", listing(valued));

    // Comparing with the earlier copy alone would also succeed if both had changed together
    // through shared contents, so the literal text is checked as well.
    EXPECT_EQ(listing(before), listing(system));
    EXPECT_EQ("+a*x >= 0 [SOFT]\n+b*y >= 0 [SOFT]\n+b*y+a*x > 0 [HARD]\n", listing(system));
}

TEST_F(ConstraintSystemTest, CopiesOfASystemStayApart)
{
    System system;
    system.addConstraint(ge(ax));
    const System copy(system);
    // This addition replaces an existing constraint by the fused equality, a change the copy would
    // show if the list were still shared.
    system.addConstraint(ge(minusAx));
    EXPECT_EQ("+a*x >= 0 [SOFT]\n", listing(copy));
    EXPECT_EQ("+a*x == 0 [SOFT]\n", listing(system));

    // The elements too: substituting into a system leaves the constraints
    // it was built from untouched.
    const Constraint kept = ge(ax + by);
    System other;
    other.addConstraint(kept);
    other.substituteParam(std::map<Parameter, Decimal>{{a, Decimal(3)}});
    EXPECT_EQ("+b*y+a*x >= 0", text(kept));
    EXPECT_EQ("+b*y+3*x >= 0 [SOFT]\n", listing(other));
}

TEST_F(ConstraintSystemTest, AssignedConstraintsAreTakenAsTheyAre)
{
    // Added one by one, these would shrink to a single equality: the zero is dropped, the repeat
    // skipped and the opposite fused. Assigned as a range, all four stay.
    const std::vector<Constraint> list = {ge(ParamPolynomial()), ge(ax), ge(ax), ge(minusAx)};
    System system;
    system.addConstraint(ge(by));
    system.assignConstraints(list.begin(), list.end());
    EXPECT_EQ(4u, system.constraints().size());
    std::set<Parameter> parameters;
    // b is absent because the assignment replaced b*y >= 0 instead of extending the list.
    EXPECT_EQ((std::set<Parameter>{a}), system.parameters(parameters));
}

TEST_F(ConstraintSystemTest, ParametersOfExpressionsAndGaps)
{
    System system;
    system.addConstraint(Constraint(ax, ParamPolynomial(Decimal(1), b), RelationType::GT, HARD));
    // The set starts with an unrelated parameter to show that collecting adds to it. With a from
    // the expression and b from the gap it holds three.
    std::set<Parameter> parameters{Parameter("c", Parameter::NONE)};
    system.parameters(parameters);
    EXPECT_EQ(3u, parameters.size());
    EXPECT_EQ(1u, parameters.count(b));
}

} // namespace constraint_system_test
