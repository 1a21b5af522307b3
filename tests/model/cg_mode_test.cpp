/*
 * Tests the modes and edges of a constraint graph as values and as sources of proof conditions.
 * The first tests cover printing, the origin check, and clones that must stay independent once
 * either side is written to. The later ones pass modes to a StabilityProblem: a normal mode
 * generates a Lyapunov template, stores it and adds conditions for its sub-modes and self-loops,
 * while a merged mode builds its template from its representative's convex hull and adds no
 * conditions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "config/config.h"
#include "hybrid_system/mode.h"
#include "model/cg_edge.h"
#include "model/cg_mode.h"
#include "model/dynamic.h"
#include "model/sub_edge.h"
#include "model/sub_mode.h"
#include "model/update.h"
#include "model_test_helpers.h"
#include "optimization/stability_problem.h"
#include "support/captured_streams.h"

namespace {

using math::RelationType;
using model::CGDynamic;
using model::CGEdge;
using model::CGMergedMode;
using model::CGMode;
using model::CGNormalMode;
using model::CGRegion;
using model::CGSubEdge;
using model::CGSubMode;
using model::CGUpdate;
using optimization::StabilityConstraintType;
using namespace model_test;

CGDynamic flow(const math::Symbol& s, const Polynomial& p)
{
    CGDynamic d;
    d.addDynamic(s, p);
    return d;
}

// The constraint compares p with zero, so region(X - num(1), RelationType::GE) is x - 1 >= 0,
// which leaves the origin out.
CGRegion region(const Polynomial& p, RelationType type)
{
    CGRegion r;
    r.addConstraint(p, type);
    return r;
}

// The empty region puts no condition on the jump, and the reset is applied to x whatever
// polynomial is passed: loop(Y) means x := y.
CGSubEdge loop(const Polynomial& reset)
{
    CGUpdate u;
    u.addUpdate(x, reset);
    return CGSubEdge(math::Decimal(1), CGRegion(), u);
}

// Keeps the problem's own order, so a comparison checks the sequence of the conditions as well as
// their number.
std::vector<StabilityConstraintType> kinds(const optimization::StabilityProblem& problem)
{
    std::vector<StabilityConstraintType> out;
    for (const auto& c : problem) {
        out.push_back(c.constraintType());
    }
    return out;
}

TEST(CGNormalMode, PrintsTheAutomatonModeOfEverySubMode)
{
    const hsys::HSModePtr a = hsys::HSMode::create("A");
    CGNormalMode mode;
    EXPECT_EQ("{ }", text(static_cast<const CGMode&>(mode)));
    // With no sub-modes there is no region that could hold the origin, so the answer is false.
    EXPECT_FALSE(mode.containsOrigin());
    // Both of the next sub-modes link to the same automaton mode, and the name is printed once for
    // each of them. The third has no link and prints as "unnamed".
    mode.addSubmode(CGSubMode(a, flow(x, -X), region(X - num(1), RelationType::GE)));
    mode.addSubmode(CGSubMode(a, flow(x, -X * num(2)), CGRegion()));
    mode.addSubmode(CGSubMode(flow(x, X), CGRegion()));
    EXPECT_EQ("{ A A unnamed }", text(static_cast<const CGMode&>(mode)));
    EXPECT_EQ("{ B }", text(static_cast<const CGMode&>(CGNormalMode("B"))));
    EXPECT_EQ(0, mode.modeType());
}

TEST(CGNormalMode, ContainsOriginWhenSomeSubModeDoes)
{
    CGNormalMode mode;
    // At x = 0 this region asks for -1 >= 0, which fails. The one added below asks for 0 >= 0,
    // which holds, and one such sub-mode is enough.
    mode.addSubmode(CGSubMode(flow(x, -X), region(X - num(1), RelationType::GE)));
    EXPECT_FALSE(mode.containsOrigin());
    mode.addSubmode(CGSubMode(flow(x, -X), region(X, RelationType::GE)));
    EXPECT_TRUE(mode.containsOrigin());
}

// Clones share the sub-modes and the template record until one of them
// writes; a removal on a clone must not reach the original.
TEST(CGMode, ClonesShareTheirRecordsUntilOneWrites)
{
    const auto original = CGNormalMode::create();
    const CGSubMode first(flow(x, -X), CGRegion());
    const CGSubMode second(flow(y, -Y), CGRegion());
    original->addSubmode(first);
    original->addSubmode(second);
    original->addSelfloop(loop(X));
    original->setLyapunovTemplate(model::LFTemplate(math::ParamPolynomial(X, math::Parameter("V_1", 0))));

    const model::CGModePtr clone = original->clone();
    // The handles differ but the contents compare equal. The writes that follow go through the
    // clone, one kind of record after another, and after each the original is read again.
    EXPECT_NE(original, clone);
    EXPECT_TRUE(*original == *clone);
    EXPECT_EQ(0, clone->modeType());
    EXPECT_EQ(text(original->lyapunovTemplate()), text(clone->lyapunovTemplate()));

    clone->setLyapunovTemplate(model::LFTemplate());
    EXPECT_EQ("+V_1*x", text(original->lyapunovTemplate()));
    clone->convexHull().addCornerPoint(X);
    EXPECT_EQ(0u, original->convexHull().size());

    clone->removeSubmode(first);
    EXPECT_EQ(2u, original->submodes().size());
    ASSERT_EQ(1u, clone->submodes().size());
    EXPECT_TRUE(clone->submodes()[0] == second);
    clone->addSelfloop(loop(Y));
    EXPECT_EQ(1u, original->selfloops().size());

    // The capture must be in place before the call, since the message is written during it.
    // Removing a sub-mode that is already gone is reported on the error stream and leaves the list
    // as it was.
    test_support::CapturedStreams streams;
    clone->removeSubmode(first);
    EXPECT_EQ("There is no such submode to remove \n", streams.err());
    EXPECT_EQ(1u, clone->submodes().size());
}

TEST(CGEdge, ClonesShareSubEdgesUntilOneWritesAndPrintOnePerLine)
{
    const auto a = CGNormalMode::create();
    const auto b = CGNormalMode::create();
    CGEdge edge(a, b);
    EXPECT_EQ("", text(edge));
    edge.addSubedge(loop(X * num(2)));
    CGUpdate none;
    edge.addSubedge(CGSubEdge(math::Decimal(1) / math::Decimal(2), region(X, RelationType::GT), none));
    EXPECT_EQ("(; 1; x := +2*x)\n([+x > 0]; 1/2; )", text(edge));

    // The clone joins the same two mode objects; the ends are not cloned along with the edge.
    const std::shared_ptr<CGEdge> clone = edge.clone();
    EXPECT_EQ(a, clone->from());
    EXPECT_EQ(b, clone->to());
    EXPECT_TRUE(edge == *clone);
    // The argument is built afresh, so the sub-edge to remove is found by its content, not by
    // identity.
    clone->removeSubedge(loop(X * num(2)));
    EXPECT_EQ(2u, edge.subedges().size());
    EXPECT_EQ(1u, clone->subedges().size());
    EXPECT_FALSE(edge == *clone);

    test_support::CapturedStreams streams;
    clone->removeSubedge(loop(Y));
    EXPECT_EQ("There is no such edge to remove \n", streams.err());
}

TEST(CGMergedMode, StandsForItsRepresentative)
{
    const auto a = CGNormalMode::create();
    a->addSubmode(CGSubMode(hsys::HSMode::create("A"), flow(x, -X), CGRegion()));
    a->addSelfloop(loop(X));
    a->setLyapunovTemplate(model::LFTemplate(math::ParamPolynomial(X, math::Parameter("V_1", 0))));
    a->convexHull().addCornerPoint(X * X);
    const auto b = CGNormalMode::create();

    // The merged mode answers for sub-modes and self-loops with those of its representative. The
    // template and the convex hull are its own: both start empty although a has a template and a
    // corner point.
    const auto merged = CGMergedMode::create(a);
    merged->addMergedMode(a);
    merged->addMergedMode(b);
    EXPECT_EQ(1, merged->modeType());
    EXPECT_EQ(a, merged->representative());
    EXPECT_EQ((std::vector<model::CGModePtr>{a, b}), merged->mergedModes());
    EXPECT_EQ(a->submodes(), merged->submodes());
    EXPECT_EQ(1u, merged->selfloops().size());
    EXPECT_EQ("+0", text(merged->lyapunovTemplate()));
    EXPECT_EQ(0u, merged->convexHull().size());

    // A merged mode prints as its representative, through any depth.
    const auto twice = CGMergedMode::create(merged);
    EXPECT_EQ("{ A }", text(static_cast<const CGMode&>(*merged)));
    EXPECT_EQ("{ A }", text(static_cast<const CGMode&>(*twice)));

    const model::CGModePtr clone = merged->clone();
    EXPECT_EQ(1, clone->modeType());
    // The cast relies on the clone really being a merged mode, which is what type 1 says. The
    // clone refers to the same representative object, not to a copy of it.
    EXPECT_EQ(a, std::static_pointer_cast<CGMergedMode>(clone)->representative());
    EXPECT_EQ("{ A }", text(*clone));
}

TEST(CGMode, FillProblemStoresTheTemplateAndAddsTheModesConditions)
{
    optimization::StabilityProblem problem(std::set<math::Symbol>{x, y});
    const auto mode = CGNormalMode::create();
    mode->addSubmode(CGSubMode(flow(x, -X), region(X, RelationType::GE)));
    mode->addSubmode(CGSubMode(flow(x, -X * num(2)), region(-X, RelationType::GE)));
    mode->addSelfloop(loop(X * num(2)));
    mode->fillProblem(problem);

    // Two sub-modes give a TYPE1 and a TYPE2 condition each, in the order they were added, and the
    // self-loop gives the TYPE3 at the end: 2 * 2 + 1 = 5. The lookups by position further down
    // depend on this order.
    const std::vector<StabilityConstraintType> expected = {
        StabilityConstraintType::TYPE1, StabilityConstraintType::TYPE2, StabilityConstraintType::TYPE1,
        StabilityConstraintType::TYPE2, StabilityConstraintType::TYPE3};
    EXPECT_EQ(expected, kinds(problem));
    // The origin lies in the mode's regions: no constant term.
    EXPECT_EQ("+V_5*y^2+V_4*x^2+V_3*x*y+V_2*y+V_1*x", text(mode->lyapunovTemplate()));
    for (const auto& c : problem) {
        EXPECT_EQ(text(mode->lyapunovTemplate()), text(c.lf_template()));
    }
    // A self-loop leaves and enters the same mode, so both templates of the jump condition are
    // that mode's own.
    const auto& jump = problem.constraints().back();
    EXPECT_EQ(text(mode->lyapunovTemplate()), text(jump.toLFTemplate()));
    EXPECT_EQ("x := +2*x", text(jump.update()));
    EXPECT_EQ("-x >= 0", text(problem.constraints()[2].region()));

    // A second fill replaces the template.
    mode->fillProblem(problem);
    EXPECT_EQ("+V_9*x^2+V_8*x*y+V_7*y+V_6*x+V_10*y^2", text(mode->lyapunovTemplate()));
}

TEST(CGMode, TemplateOverFlowVariablesOnlyWhenConfigured)
{
    const auto flowVarsOnly = [](bool on) {
        config::Config::instance().value<bool>("ConstraintGeneration", "LyapunovTemplateHasFlowVarsOnly", on);
    };
    // The configuration is one instance shared by the whole process. The destructor switches the
    // option off however the test is left, an exception included; otherwise later tests would get
    // templates without the variables that have no flow.
    struct Restore {
        std::function<void(bool)> set;
        ~Restore() { set(false); }
    } restore{flowVarsOnly};
    flowVarsOnly(true);

    optimization::StabilityProblem problem(std::set<math::Symbol>{x, y});
    CGNormalMode mode;
    // Only x has a flow. Although y occurs on the right-hand side, it gets no term in the
    // template.
    mode.addSubmode(CGSubMode(flow(x, -X * Y), region(X - num(1), RelationType::GE)));
    // The region misses the origin: the constant term stays.
    EXPECT_EQ("+V_3*x^2+V_2*x+V_1", text(mode.genLyapunovTemplate(problem)));
}

TEST(CGMergedMode, TemplateCombinesTheRepresentativesFunctionsAndAddsNoCondition)
{
    optimization::StabilityProblem problem(std::set<math::Symbol>{x});
    const auto a = CGNormalMode::create();
    a->addSubmode(CGSubMode(flow(x, -X), CGRegion()));
    // The corner points must be there before the template is generated, as each becomes one
    // summand with its own Theta parameter: Theta_1 times x^2 and Theta_2 times 2*x^2.
    a->convexHull().addCornerPoint(X * X);
    a->convexHull().addCornerPoint(X * X * num(2));
    CGMergedMode merged(a);

    const model::LFTemplate t = merged.genLyapunovTemplate(problem);
    EXPECT_EQ("+Theta_2*2*x^2+Theta_1*x^2", text(t));
    // Counted after the template is generated, so that the comparison covers fillProblem alone.
    const std::size_t before = problem.constraints().size();
    merged.fillProblem(problem, t);
    EXPECT_EQ(before, problem.constraints().size());
}

} // namespace
