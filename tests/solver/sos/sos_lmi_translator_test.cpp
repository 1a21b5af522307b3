/*
 * Checks how polynomial constraints become LMIs over Gram matrices, and how an LMI answer becomes
 * values for the system's parameters again. The tests compare matrices as sparse text, in which C
 * is the constant part and each other entry is a parameter with its coefficient matrix. sos2lmi
 * appends to the problem it is given, taking either one constraint or a whole system, and the sign
 * symmetry split is seen only with a system. The translator keeps state between calls: the running
 * number in the names, the eliminated parameters, the inconsistency flag and the origins. So a
 * test reuses one translator where that state matters, and lmi2sos follows sos2lmi on the same
 * translator and system.
 */
#include "solver/sos/sos_lmi_translator.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "math/test_helpers.h"
#include "solver/base/solver_exception.h"
#include "solver/polynomial_text.h"
#include "support/captured_streams.h"
#include "support/error_message.h"
#include "utils/exception.h"

namespace sos_lmi_translator_test {

using math::Parameter;
using math::RelationType;
using optimization::ConstraintNecessity;
using optimization::LMIProblem;
using solver::SOSLMITranslator;
using polynomial_text::basis;
using polynomial_text::poly;
using polynomial_text::terms;
using test_support::messageOf;

typedef SOSLMITranslator::Constraint Constraint;
typedef std::vector<std::string> Texts;

// It carries no sign condition, so an equality can eliminate it. Tests that need a signed
// parameter declare their own.
const Parameter a("a", Parameter::NONE);

// Only a is read as a parameter here, and other letters in the text are polynomial variables. A
// constraint over further parameters has to be built directly with its own parameter list.
Constraint constraint(const std::string& expression, RelationType type, const std::string& gap = "0",
                      ConstraintNecessity necessity = ConstraintNecessity::HARD)
{
    return Constraint(poly(expression, {a}), poly(gap, {a}), type, necessity);
}

// The product x^2 arises both as 1*x^2 and as x*x, so the Gram matrix is not unique. SOS_1 spans
// that freedom: its entries 1 + 1 - 2 add up to 0, so any value of it leaves the polynomial
// unchanged.
TEST(SOSLMITranslatorTest, AnInequalityIsOneLMIWithAFreeParameterPerDependency)
{
    LMIProblem problem;
    SOSLMITranslator translator;
    translator.sos2lmi(constraint("x^4 + a*x^2 + 1", RelationType::GE, "0", ConstraintNecessity::SOFT), problem);
    ASSERT_EQ(problem.constraints().size(), 1u);
    const optimization::LMIConstraint& lmi = problem.constraints()[0];
    EXPECT_EQ(lmi.dimension(), 3u); // 1, x, x^2
    EXPECT_EQ(lmi.necessity(), ConstraintNecessity::SOFT);
    EXPECT_EQ(terms(lmi.expression()),
              (Texts{"C:(0,0)=1 (2,2)=1", "SOS_1:(0,2)=1 (1,1)=-2 (2,0)=1", "a:(1,1)=1"}));
    EXPECT_TRUE(lmi.gap().isZero());
    std::set<Parameter> parameters;
    problem.parameters(parameters);
    // SOS_1 sorts before a in the set, so the first element is the translator's own parameter.
    const Parameter free = *parameters.begin();
    EXPECT_EQ(free.name(), "SOS_1");
    EXPECT_TRUE(free.isNoneType());
    EXPECT_EQ(free.weight(), 0.0);
    EXPECT_FALSE(free.isAlwaysFree());
    EXPECT_EQ(free.resolutionType(), Parameter::ResolutionType::ROUNDING);
}

// The gap -1/100*x^2 - a has a term without x, so the shared basis is 1, x, although x alone would
// do for x^2. Entry (0,0) of the expression is therefore empty, while the gap puts -a there.
TEST(SOSLMITranslatorTest, TheGapGetsItsOwnGramFormOverTheSameBasis)
{
    LMIProblem problem;
    SOSLMITranslator().sos2lmi(constraint("x^2", RelationType::GE, "-1/100*x^2 - a"), problem);
    const optimization::LMIConstraint& lmi = problem.constraints()[0];
    EXPECT_EQ(lmi.dimension(), 2u);
    EXPECT_EQ(terms(lmi.expression()), Texts{"C:(1,1)=1"});
    EXPECT_EQ(terms(lmi.gap()), (Texts{"C:(1,1)=-1/100", "a:(0,0)=-1"}));
}

TEST(SOSLMITranslatorTest, AStrictInequalityWithoutGapDemandsAPositiveMargin)
{
    LMIProblem problem;
    // The streams must be captured before the translation, because the warning is written while it
    // runs.
    test_support::CapturedStreams streams;
    SOSLMITranslator().sos2lmi(constraint("x^2 + a", RelationType::GT), problem);
    EXPECT_EQ(streams.err(), "[ WW ] !!!!!!!!!!!!!! encoding strict inequality as unstrict inequality with gap\n");
    EXPECT_EQ(streams.out(), "");
    const optimization::LMIConstraint& lmi = problem.constraints()[0];
    // Without a gap of its own, the constraint gets -1/1000000 at the constant monomial.
    EXPECT_EQ(terms(lmi.gap()), Texts{"C:(0,0)=-1/1000000"});
    // A gap of its own stays as it is.
    SOSLMITranslator().sos2lmi(constraint("x^2 + a", RelationType::GT, "-1/10"), problem);
    // The second call appended to the same problem, so its LMI is at index 1.
    EXPECT_EQ(terms(problem.constraints()[1].gap()), Texts{"C:(0,0)=-1/10"});
}

// An equality adds no LMI. It is solved for a parameter, and the translator then substitutes the
// result in the constraints it translates.
TEST(SOSLMITranslatorTest, AnEqualityDemandsEveryCoefficientToVanish)
{
    LMIProblem problem;
    test_support::CapturedStreams streams;
    SOSLMITranslator translator;
    // a*x^2 - x^2 = 0 for all x: a = 1, and a leaves every LMI.
    translator.sos2lmi(constraint("a*x^2 - x^2", RelationType::EQ), problem);
    // It has to be the same translator, since that is where a = 1 is kept. The term a*x^2 then
    // becomes 1 at (1,1) of the constant part, and a no longer appears.
    translator.sos2lmi(constraint("x^4 + a*x^2 + 1", RelationType::GE), problem);
    EXPECT_EQ(streams.err(), "[ WW ] !!!!!!!!!!!!!! encoding equality\n");
    ASSERT_EQ(problem.constraints().size(), 1u);
    EXPECT_EQ(terms(problem.constraints()[0].expression()),
              (Texts{"C:(0,0)=1 (1,1)=1 (2,2)=1", "SOS_1:(0,2)=1 (1,1)=-2 (2,0)=1"}));
    ASSERT_EQ(translator.equalities().eliminated().size(), 1u);
    EXPECT_EQ(translator.equalities().eliminated().begin()->first, a);
    EXPECT_FALSE(translator.inconsistent());
    // x^4 = 0 for all x can not hold.
    translator.sos2lmi(constraint("x^4", RelationType::EQ), problem);
    // The coefficient 1 would have to equal 0. That is reported through the flag and not by an
    // exception, so a caller has to ask for it.
    EXPECT_TRUE(translator.inconsistent());
}

// The only product of the basis x with itself is x^2, so the coefficient of x must be 0 by itself.
TEST(SOSLMITranslatorTest, CoefficientsNoBasisProductGivesMustVanish)
{
    // x^2 + a*x over the basis x: a*x has no place in the Gram form, so
    // a = 0 and the LMI is that of x^2 alone.
    LMIProblem problem;
    SOSLMITranslator translator;
    translator.sos2lmi(constraint("x^2 + a*x", RelationType::GE), problem);
    ASSERT_EQ(problem.constraints().size(), 1u);
    EXPECT_EQ(problem.constraints()[0].dimension(), 1u);
    EXPECT_EQ(terms(problem.constraints()[0].expression()), Texts{"C:(0,0)=1"});
    ASSERT_EQ(translator.equalities().eliminated().size(), 1u);
    EXPECT_EQ(math_test::text(translator.equalities().eliminated().at(a)), "+0");
    // A number there leaves nothing to solve: x^3 + x^2 is no sum of squares.
    SOSLMITranslator numbers;
    numbers.sos2lmi(constraint("x^3 + x^2", RelationType::GE), problem);
    EXPECT_TRUE(numbers.inconsistent());
}

// Replacing b by 0 through elimination would drop its sign condition, so the equality is written
// as two opposite 1x1 LMIs that only b = 0 meets.
TEST(SOSLMITranslatorTest, AVanishingCoefficientOfSignedParametersIsTwoScalarLMIs)
{
    // b*x with b >= 0 can not be eliminated: b >= 0 and -b >= 0 instead.
    const Parameter b("b", Parameter::POSITIVE);
    LMIProblem problem;
    SOSLMITranslator translator;
    translator.sos2lmi(Constraint(poly("x^2 + b*x", {b}), RelationType::GE, ConstraintNecessity::SOFT), problem);
    // The Gram LMI comes first, then the two scalar ones.
    ASSERT_EQ(problem.constraints().size(), 3u);
    EXPECT_EQ(terms(problem.constraints()[1].expression()), Texts{"b:(0,0)=1"});
    EXPECT_EQ(terms(problem.constraints()[2].expression()), Texts{"b:(0,0)=-1"});
    // The scalar LMIs are hard although the constraint is soft: without b = 0 the Gram matrix
    // would not represent the polynomial at all.
    EXPECT_EQ(problem.constraints()[1].necessity(), ConstraintNecessity::HARD);
}

// Traced over the basis 1, x: -(x - 2) gives 2 at (0,0) and splits -x into -1/2 at (0,1) and
// (1,0). Likewise -(x - 2)^2 = -4 + 4*x - x^2 gives -4, 2 and 2, and -1.
TEST(SOSLMITranslatorTest, PremisesAreFoldedInWithMultipliersFirst)
{
    // x^2 - 1 >= 0 where x - 2 >= 0: x^2 - 1 - SProc_1*(x - 2) - SProc_2*(x - 2)^2.
    Constraint c = constraint("x^2 - 1", RelationType::GE);
    c.addPremise(Constraint::Premise(poly("x - 2").evaluate({}), RelationType::GE));
    LMIProblem problem;
    SOSLMITranslator().sos2lmi(c, problem);
    ASSERT_EQ(problem.constraints().size(), 1u);
    EXPECT_EQ(terms(problem.constraints()[0].expression()),
              (Texts{"C:(0,0)=-1 (1,1)=1", "SProc_1:(0,0)=2 (0,1)=-1/2 (1,0)=-1/2",
                     "SProc_2:(0,0)=-4 (0,1)=2 (1,0)=2 (1,1)=-1"}));
}

// Two constraints that shared a dependency name would have their Gram matrices tied together, so
// the number runs on across calls. A new translator starts at 1 again.
TEST(SOSLMITranslatorTest, DependencyNamesRunOnWithinOneTranslator)
{
    LMIProblem problem;
    SOSLMITranslator translator;
    translator.sos2lmi(constraint("x^4 + 1", RelationType::GE), problem);
    translator.sos2lmi(constraint("y^4 + 1", RelationType::GE), problem);
    EXPECT_EQ(terms(problem.constraints()[1].expression())[1], "SOS_2:(0,2)=1 (1,1)=-2 (2,0)=1");
    LMIProblem again;
    SOSLMITranslator().sos2lmi(constraint("y^4 + 1", RelationType::GE), again);
    EXPECT_EQ(terms(again.constraints()[0].expression())[1], "SOS_1:(0,2)=1 (1,1)=-2 (2,0)=1");
}

TEST(SOSLMITranslatorTest, RefusesWhatItCanNotTranslate)
{
    LMIProblem problem;
    SOSLMITranslator translator;
    // The value 7 is cast in to reach the branch for a relation the translator does not handle.
    EXPECT_EQ(messageOf<utils::InternalError>([&]() {
                  translator.sos2lmi(constraint("x^2", static_cast<RelationType>(7)), basis({"x"}), problem);
              }),
              "unhandled case");
    // The basis 1, x, ..., x^150 has 151 monomials and so 151*152/2 = 11476 unordered products.
    // These give 301 different powers, which leaves 11476 - 301 = 11175 directions, above the
    // limit.
    const std::string tooLarge = messageOf<solver::SolverException>(
        [&]() { translator.sos2lmi(constraint("x^300 + x + 1", RelationType::GE), problem); });
    EXPECT_EQ(tooLarge, "Refusing 11175 dependency matrices over a Gram basis of 151 monomials (limit 10000)");
    // The basis is passed in here: 1 and x^2 give only 1, x^2 and x^4, so x^3 has no place. Only
    // the first 32 characters are compared, which leaves out the polynomial's text.
    EXPECT_EQ(messageOf<solver::SolverException>(
                  [&]() { translator.sos2lmi(constraint("x^3 + 1", RelationType::GE), basis({"1", "x^2"}), problem); })
                  .substr(0, 32),
              "No SumsOfSquares for polynomial ");
    // Each refusal leaves the problem as it was, with no half-built LMI in it.
    EXPECT_TRUE(problem.constraints().empty());
}

// The 66 directions come from 13 monomials: 13*14/2 = 91 products less the 25 powers 1 to x^24.
// The split gives 7 even powers, 0 to 12, and 6 odd ones, 1 to 11.
TEST(SOSLMITranslatorTest, ASignSymmetryFixesWhatItNegatesAndSplitsTheGramMatrixByPattern)
{
    const Parameter b("b", Parameter::NONE);
    SOSLMITranslator::System system;
    // x -> -x keeps it when a is negated; over 1, x, ..., x^12 it has 66
    // directions, enough to be split: a is 0, and the Gram matrix falls
    // into the even and the odd powers.
    system.addConstraint(Constraint(poly("x^24 + a*x^13 + b*x^12 + 1", {a, b}), RelationType::GE,
                                    ConstraintNecessity::HARD));
    LMIProblem problem;
    SOSLMITranslator translator;
    translator.sos2lmi(system, problem);
    ASSERT_EQ(problem.constraints().size(), 2u);
    EXPECT_EQ(problem.constraints()[0].dimension(), 7u);
    EXPECT_EQ(problem.constraints()[1].dimension(), 6u);
    ASSERT_EQ(translator.equalities().eliminated().count(a), 1u);
    EXPECT_TRUE(translator.equalities().eliminated().at(a).isConstant());
    EXPECT_EQ(translator.equalities().eliminated().at(a).constant, math::Decimal(0));
    // Both blocks prove the one constraint; a direction joins them (x^12
    // is x^6 * x^6 and x^5 * x^7).
    ASSERT_EQ(translator.origins().size(), 2u);
    EXPECT_EQ(translator.origins()[0].constraint, 0u);
    EXPECT_EQ(translator.origins()[1].constraint, 0u);
    // Two LMIs, but one entry: provable() holds indices of the system's constraints, not of the
    // LMIs.
    EXPECT_EQ(translator.provable(), std::set<std::size_t>{0});
    std::set<Parameter> even;
    std::set<Parameter> odd;
    problem.constraints()[0].parameters(even);
    problem.constraints()[1].parameters(odd);
    EXPECT_EQ(even.count(a) + odd.count(a), 0u);
    EXPECT_EQ(even.count(b), 1u);
    // An even power gets contributions from both blocks, and only their sum is fixed. A parameter
    // common to both moves weight between them, so solving the blocks as unrelated problems would
    // be wrong.
    bool shared = false;
    for (const Parameter& p : odd) {
        shared = shared || even.count(p) > 0;
    }
    EXPECT_TRUE(shared);
}

// Over 1 and y, h stands alone in the block of 1 and f in the block of y. As g is signed it is not
// eliminated, so g*x*y^2 remains as a term to account for.
TEST(SOSLMITranslatorTest, AnInequalityWhoseBlocksAreAllZeroKeepsTheTermsItsGramFormLacks)
{
    // y -> -y keeps the system and splits the second Gram matrix (over 1
    // and y) by pattern; h and f are 0, so both blocks are zero, while g's
    // term x*y^2, which no product gives, must still be checked exactly.
    const Parameter f("f", Parameter::NONE);
    const Parameter g("g", Parameter::POSITIVE);
    const Parameter h("h", Parameter::NONE);
    SOSLMITranslator::System system;
    // This constraint makes the system large enough to be split: like the test above, it has 66
    // directions, and its powers of y are all even.
    system.addConstraint(constraint("y^24 + a*y^12 + 1", RelationType::GE));
    system.addConstraint(Constraint(poly("h + f*y^2 + g*x*y^2", {f, g, h}), RelationType::GE,
                                    ConstraintNecessity::HARD));
    for (const Parameter& zero : {f, h}) {
        system.addConstraint(Constraint(poly(zero.name(), {zero}), RelationType::EQ, ConstraintNecessity::HARD));
    }
    LMIProblem problem;
    SOSLMITranslator translator;
    translator.sos2lmi(system, problem);
    ASSERT_EQ(problem.constraints().at(0).dimension(), 7u); // the even powers of y up to y^12
    std::vector<std::string> dropped;
    for (const solver::LMIOrigin& origin : translator.origins()) {
        if (origin.constraint == 1) {
            std::ostringstream text;
            text << origin.dropped;
            dropped.push_back(text.str());
        }
    }
    // Exactly one entry is expected: the dropped term must neither vanish with the zero blocks nor
    // be recorded once for each of them.
    EXPECT_EQ(dropped, (Texts{"+g*x*y^2"}));
}

TEST(SOSLMITranslatorTest, NoSignSymmetryUnlessTheWholeSystemIsLargeAndKeepsIt)
{
    // Each is translated as it is: one Gram matrix, a kept. Few
    // directions; a second constraint that a change of x's sign would not
    // keep (a >= 1); the symmetric constraint translated apart from others
    // that may share a.
    const auto whole = [](const Texts& expressions) {
        SOSLMITranslator::System system;
        for (const std::string& expression : expressions) {
            system.addConstraint(constraint(expression, RelationType::GE));
        }
        LMIProblem problem;
        SOSLMITranslator().sos2lmi(system, problem);
        return problem;
    };
    LMIProblem apart;
    // This is the form for a single constraint, which cannot know what else a stands in, so it
    // must not set a to 0.
    SOSLMITranslator().sos2lmi(constraint("x^24 + a*x^13 + 1", RelationType::GE), apart);
    // The dimensions are those of the unsplit bases: 3 for 1, x, x^2, and 13 for 1 to x^12.
    const std::vector<std::pair<LMIProblem, unsigned> > cases{
        {whole({"x^4 + a*x^3 + 1"}), 3u}, {whole({"x^24 + a*x^13 + 1", "a - 1"}), 13u}, {apart, 13u}};
    for (const auto& [problem, dimension] : cases) {
        std::set<Parameter> kept;
        EXPECT_EQ(problem.constraints().at(0).parameters(kept).count(a), 1u);
        EXPECT_EQ(problem.constraints().at(0).dimension(), dimension);
    }
}

// The result and the rejected status of the LMI answer carry over, so a failed solve still yields
// the values it has.
TEST(SOSLMITranslatorTest, MapsTheSystemsParametersBackFromTheLMIAnswer)
{
    const Parameter b("b", Parameter::POSITIVE);
    const Parameter sos1("SOS_1", Parameter::NONE);
    SOSLMITranslator::System system;
    system.addConstraint(constraint("x^4 + a*x^2 + 1", RelationType::GE));
    system.addConstraint(Constraint(poly("b - 1", {b}), RelationType::GE, ConstraintNecessity::HARD));
    solver::LMISolution lmi(solver::SolverResult::INFEASIBLE, 1.0, 2.0);
    lmi.setInvalid();
    const math::Matrix half(1, 1, math::Decimal(1) / math::Decimal(2));
    lmi.setValue(a, half);
    lmi.setValue(sos1, half);
    SOSLMITranslator translator;
    LMIProblem problem;
    translator.sos2lmi(system, problem);
    // b stands in a translated constraint, so a missing value is an error and is not filled in by
    // a default.
    EXPECT_EQ(messageOf<solver::SolverException>([&]() { translator.lmi2sos(system, lmi); }),
              "Solver has not produced a value for b");
    lmi.setValue(b, math::Matrix(1, 1, math::Decimal(3)));
    const auto answer = translator.lmi2sos(system, lmi);
    EXPECT_EQ(answer->result(), solver::SolverResult::INFEASIBLE);
    EXPECT_EQ(answer->status(), solver::SolutionStatus::REJECTED);
    // The translation's own parameters stay behind.
    EXPECT_EQ(math_test::text(*answer), "SOSSolution( Problem is infeasibile. (rejected); {}; {a:=1/2, b:=3})");
}

// A constraint whose premises hold nowhere holds at any values: it gets no
// LMI, and a parameter that only such constraints mention is bound by
// nothing and takes 1, which meets every sign.
TEST(SOSLMITranslatorTest, AConstraintWhosePremisesHoldNowhereGetsNoLMI)
{
    const Parameter rate("rate", Parameter::STRICTLY_POSITIVE, -1.0);
    const Parameter v("v", Parameter::NONE);
    SOSLMITranslator::System system;
    system.addConstraint(constraint("x^4 + a*x^2 + 1", RelationType::GE));
    Constraint never(poly("v*x^2 - rate*x^2", {v, rate}), RelationType::GE, ConstraintNecessity::HARD);
    never.addPremise(Constraint::Premise(poly("-x^2 - 1").evaluate({}), RelationType::GE));
    system.addConstraint(never);
    Constraint contradictory(poly("-rate*x^2 - a", {a, rate}), RelationType::GE, ConstraintNecessity::HARD);
    // Each of these premises can hold alone, but x = 0 and x = 1 cannot hold together, so it is
    // their combination that is empty.
    contradictory.addPremise(Constraint::Premise(poly("x").evaluate({}), RelationType::EQ));
    contradictory.addPremise(Constraint::Premise(poly("x - 1").evaluate({}), RelationType::EQ));
    system.addConstraint(contradictory);

    SOSLMITranslator translator;
    LMIProblem problem;
    translator.sos2lmi(system, problem);
    EXPECT_EQ(translator.vacuous(), (std::set<std::size_t>{1, 2}));
    // Leaving out a whole constraint that demands nothing does not count as leaving out a premise.
    EXPECT_TRUE(translator.keepsEveryPremise());
    EXPECT_EQ(problem.constraints().size(), 1u);
    std::set<Parameter> parameters;
    problem.parameters(parameters);
    EXPECT_EQ(parameters.count(rate) + parameters.count(v), 0u);

    solver::LMISolution lmi(solver::SolverResult::SOLVED, 1.0, 1.0);
    for (const Parameter& p : parameters) {
        // The value -1 differs from the default 1, so the text below shows which parameters were
        // read from the LMI answer and which were filled in.
        lmi.setValue(p, math::Matrix(1, 1, math::Decimal(-1)));
    }
    // a stands in a kept constraint as well: its LMI value holds.
    EXPECT_EQ(math_test::text(*translator.lmi2sos(system, lmi)),
              "SOSSolution( Problem is solved. (unchecked); {}; {a:=-1, rate:=1, v:=1})");
}

} // namespace sos_lmi_translator_test
