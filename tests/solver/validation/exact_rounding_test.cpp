#include "solver/validation/exact_rounding.h"
#include "solver/validation/exact_rounding_proof.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "math/test_helpers.h"
#include "solver/polynomial_text.h"
#include "solver/sos/sos_lmi_translator.h"
#include "solver_test_helpers.h"

namespace exact_rounding_test {

using math::Decimal;
using math::Parameter;
using math::RelationType;
using optimization::ConstraintNecessity;
using polynomial_text::poly;
using solver::ExactRounding;
using solver::LinearForm;
using solver::SolverResult;

typedef optimization::BaseConstraint<> Constraint;
typedef optimization::ConstraintSystem<> System;

const Parameter a("a", Parameter::NONE);
const Parameter b("b", Parameter::NONE);
const Parameter s("s", Parameter::POSITIVE);
const Parameter weighted("w", Parameter::NONE, 1.0);

// One constraint's translation, kept alive for the rounding.
struct Translated {
    explicit Translated(const std::string& expression, const std::vector<Parameter>& parameters = {a})
    {
        system.addConstraint(Constraint(poly(expression, parameters), RelationType::GE, ConstraintNecessity::HARD));
        translator.sos2lmi(system, problem);
    }
    System system;
    solver::SOSLMITranslator translator;
    optimization::LMIProblem problem;
};

std::shared_ptr<solver::LMISolution> answer(const std::vector<std::pair<Parameter, double>>& values)
{
    auto solution = std::make_shared<solver::LMISolution>(SolverResult::SOLVED, 0.0, 0.0);
    for (const auto& v : values) {
        solution->setValue(v.first, solver_test::scalar(Decimal(v.second)));
    }
    return solution;
}

Parameter named(const optimization::LMIProblem& problem, const std::string& name)
{
    std::set<Parameter> parameters;
    problem.parameters(parameters);
    for (const Parameter& p : parameters) {
        if (p.name() == name) {
            return p;
        }
    }
    ADD_FAILURE() << "no parameter " << name;
    return a;
}

TEST(ExactRounding, ProvesAConstraintOnlyWhereItsGramMatrixIsPositiveSemidefinite)
{
    // x^4 - a*x^2 + 1 over 1, x, x^2 with one free direction SOS_1.
    const Translated t("x^4 - a*x^2 + 1");
    const ExactRounding rounding(t.problem, t.translator);
    const Parameter sos1 = named(t.problem, "SOS_1");
    EXPECT_EQ(rounding.prove({{a, Decimal(0)}, {sos1, Decimal(0)}}), (std::set<std::size_t>{0}));
    EXPECT_EQ(rounding.prove({{a, Decimal(1)}, {sos1, Decimal(0)}}), std::set<std::size_t>{});
    // a = 2 is (x^2 - 1)^2, but only with the right free entry.
    EXPECT_EQ(rounding.prove({{a, Decimal(2)}, {sos1, Decimal(0)}}), std::set<std::size_t>{});
    EXPECT_EQ(rounding.prove({{a, Decimal(2)}, {sos1, Decimal(-1)}}), (std::set<std::size_t>{0}));
    // Nothing proves a = 3: x^4 - 3x^2 + 1 is negative at x = 1.
    EXPECT_EQ(rounding.prove({{a, Decimal(3)}, {sos1, Decimal(-1)}}), std::set<std::size_t>{});
}

TEST(ExactRounding, RoundsAnAnswerOnTheBoundaryOntoItsFace)
{
    // The largest a is 2, where the Gram matrix is singular: the solver's
    // a = 1.9999999996 with its noise rounds to exactly 2 and -1.
    const Translated t("x^4 - a*x^2 + 1");
    const ExactRounding rounding(t.problem, t.translator);
    const Parameter sos1 = named(t.problem, "SOS_1");
    const auto result = rounding.round(answer({{a, 1.9999999996}, {sos1, -0.9999999998}}));
    EXPECT_TRUE(rounding.provesAll(result));
    EXPECT_EQ(result.solution->value(a).toScalar(), Decimal(2));
    EXPECT_EQ(result.solution->value(sos1).toScalar(), Decimal(-1));
}

TEST(ExactRounding, KeepsTheSignsParametersMustHave)
{
    // x^2 + s >= 0 holds for s >= 0: a positive s that rounding would take
    // below 0 stays at or above it, so the answer is proven.
    const Translated t("x^2 + s", {s});
    const ExactRounding rounding(t.problem, t.translator);
    const auto result = rounding.round(answer({{s, 1e-9}}));
    EXPECT_TRUE(rounding.provesAll(result));
    EXPECT_FALSE(result.solution->value(s).toScalar() < Decimal(0));
    // A negative s breaks its sign: nothing is proven, the answer stays.
    const auto refuted = rounding.round(answer({{s, -1.0}}));
    EXPECT_TRUE(refuted.proven.empty());
    EXPECT_EQ(refuted.solution->value(s).toScalar(), Decimal(-1.0));
}

TEST(ExactRounding, ValuesOfVastlyDifferentScalesAreRoundedEachAgainstItsOwnLMI)
{
    // A multiplier of 1e13, as the SDP library gives for a condition that
    // holds vacuously, set the noise level of the whole answer: a = 3/4 in
    // a constraint of its own was rounded to 0, which proves nothing there.
    System system;
    system.addConstraint(Constraint(poly("a*x^2 - 1/2*x^2", {a}), RelationType::GE, ConstraintNecessity::HARD));
    system.addConstraint(Constraint(poly("s*x^2 - x^2", {s}), RelationType::GE, ConstraintNecessity::HARD));
    solver::SOSLMITranslator translator;
    optimization::LMIProblem problem;
    translator.sos2lmi(system, problem);
    const ExactRounding rounding(problem, translator);
    const auto result = rounding.round(answer({{a, 0.75}, {s, 1e13}}));
    EXPECT_TRUE(rounding.provesAll(result));
    EXPECT_EQ(result.solution->value(a).toScalar(), Decimal(3) / Decimal(4));
}

// Records the problems it solves and answers with a fixed solution.
class RecordingSolver : public solver::LMISolver {
public:
    explicit RecordingSolver(std::shared_ptr<solver::LMISolution> answer) : LMISolver({}, {}), answer_(std::move(answer))
    {
    }
    const std::string& getName() const override
    {
        static const std::string name("Recording");
        return name;
    }
    std::shared_ptr<solver::LMISolution> runSolver(const optimization::LMIProblem& problem) const override
    {
        problems.push_back(problem);
        std::set<Parameter> parameters;
        problem.parameters(parameters);
        for (const Parameter& p : parameters) {
            weights.push_back(p.weight());
        }
        return answer_;
    }
    mutable std::vector<optimization::LMIProblem> problems;
    mutable std::vector<double> weights;

private:
    std::shared_ptr<solver::LMISolution> answer_;
};

TEST(ExactRounding, BacksOffFromTheOptimumWithoutAnObjective)
{
    // x^2 + w >= 0 with w weighed 1: the optimum w = -1/4 moves to a
    // central point where w <= -1/4 + 1/8, solved without any weight.
    const Translated t("x^2 + w", {weighted});
    const ExactRounding rounding(t.problem, t.translator);
    const auto central = answer({{weighted, -0.2}});
    const RecordingSolver solver(central);
    EXPECT_EQ(rounding.backOff(solver, answer({{weighted, -0.25}}))->value(weighted), central->value(weighted));
    ASSERT_EQ(solver.problems.size(), 1u);
    const auto& added = solver.problems[0].constraints().back();
    EXPECT_EQ(math_test::text(added.expression()), "[-1/8]+w*[-1]");
    EXPECT_EQ(solver.weights, std::vector<double>{0.0});
    EXPECT_EQ(weighted.weight(), 1.0);
    // Without an objective the answer is central already.
    const Translated plain("x^2 + a");
    EXPECT_EQ(ExactRounding(plain.problem, plain.translator).backOff(solver, central), central);
    EXPECT_EQ(solver.problems.size(), 1u);
    // Nor is there a centre worth a solve where the solve loop found that
    // the optimum of this problem leaves a rate that must be strictly
    // positive at 0 or below: every point of the slab fails it. The same
    // values from a problem a refinement restricted say nothing of this one.
    const Parameter rate("rate", Parameter::STRICTLY_POSITIVE, -1.0);
    const Translated decreasing("x^2 - rate", {rate});
    const ExactRounding slab(decreasing.problem, decreasing.translator);
    const auto restricted = answer({{rate, 0.0}});
    restricted->setOptimal(1e-8);
    EXPECT_NE(slab.backOff(solver, restricted), restricted);
    EXPECT_EQ(solver.problems.size(), 2u);
    const auto stalled = answer({{rate, -1e-8}});
    stalled->setSignsRuledOut();
    EXPECT_EQ(slab.backOff(solver, stalled), stalled);
    EXPECT_EQ(solver.problems.size(), 2u);
}

// Where the centre solve fails (a set that nothing bounds in some direction,
// along which the libraries run off and may call it infeasible), the
// back-off solves once more within a box around the answer, two bounds on
// every parameter; where that fails too, the answer stands.
TEST(ExactRounding, BacksOffIntoABoxWhereTheCentreSolveFails)
{
    const Translated t("x^2 + s*x^2 + w", {s, weighted});
    const ExactRounding rounding(t.problem, t.translator);
    const auto optimum = answer({{weighted, -1.0}, {s, 0.0}});
    for (const bool boxSolves : {true, false}) {
        SCOPED_TRACE(boxSolves ? "the box is solved" : "the box fails too");
        std::vector<optimization::LMIProblem> problems;
        const auto solve = [&](const optimization::LMIProblem& problem) {
            problems.push_back(problem);
            return problems.size() == 2 && boxSolves
                       ? answer({{weighted, -0.5}, {s, 1.0}})
                       : std::make_shared<solver::LMISolution>(SolverResult::INFEASIBLE, 0.0, 0.0);
        };
        const auto inner = rounding.backOff(solve, optimum);
        ASSERT_EQ(problems.size(), 2u);
        std::set<Parameter> parameters;
        t.problem.parameters(parameters);
        EXPECT_EQ(problems[1].constraints().size(), problems[0].constraints().size() + 2 * parameters.size());
        if (boxSolves) {
            EXPECT_EQ(inner->value(weighted).toScalar(), Decimal(-1) / Decimal(2));
        } else {
            EXPECT_EQ(inner, optimum);
        }
    }
}

TEST(ExactRoundingProof, ALargeProblemWhoseCentralPointFailsKeepsTheOptimumsProof)
{
    // x^40 + 1 + s*x + w over 1, x, ..., x^20 has 190 directions, so the
    // central point is asked for first. That solve fails; the optimum
    // w = -1, s = 0 with every direction 0 (x^40 and 1 on the diagonal) is
    // still rounded and proves the constraint.
    const Translated t("x^40 + 1 + s*x + w", {s, weighted});
    std::set<Parameter> parameters;
    ASSERT_GE(t.problem.parameters(parameters).size(), 150u);
    const RecordingSolver failing(std::make_shared<solver::LMISolution>(SolverResult::INFEASIBLE, 0.0, 0.0));
    const auto result = solver::ExactRoundingProof(nullptr).prove(t.problem, t.translator, solver::LMIScaling(),
                                                                  failing, answer({{weighted, -1.0}, {s, 0.0}}));
    EXPECT_FALSE(failing.problems.empty());
    EXPECT_EQ(result.proven, std::set<std::size_t>{0});
    EXPECT_EQ(result.solution->value(weighted).toScalar(), Decimal(-1));
}

} // namespace exact_rounding_test
