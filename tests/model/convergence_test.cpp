#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "model/convergence.h"
#include "model_test_helpers.h"

namespace {

using model::CGDynamic;
using namespace model_test;

const math::Symbol cx("x", true, math::SymbolType::STATE);

CGDynamic flows(std::vector<std::pair<math::Symbol, Polynomial>> entries)
{
    CGDynamic d;
    for (const auto& [s, p] : entries) {
        d.addDynamic(s, p);
    }
    return d;
}

std::set<math::Symbol> convergent(const std::set<math::Symbol>& vars, const std::vector<CGDynamic>& dynamics)
{
    std::set<math::Symbol> out;
    return model::collectConvergentVariables(vars, dynamics, out);
}

TEST(CollectConvergentVariables, OnePassOfPropagationFromTheMarkedVariables)
{
    const Polynomial minusY = Polynomial() - Y;
    // Nothing marked: nothing, whatever the flows.
    EXPECT_TRUE(convergent({x, y}, {flows({{x, minusY}, {y, minusY}})}).empty());
    // x marked, x' = -y: y joins.
    EXPECT_EQ((std::set<math::Symbol>{x, y}), convergent({cx, y}, {flows({{x, minusY}, {y, minusY}})}));
    // x' = -z, z' = -y, y' = -y: the pass visits y before z has joined.
    EXPECT_EQ((std::set<math::Symbol>{x, z}),
              convergent({cx, y, z}, {flows({{x, Polynomial() - Z}}), flows({{z, minusY}, {y, minusY}})}));
    // No dynamics: only the marked ones.
    EXPECT_EQ((std::set<math::Symbol>{x}), convergent({cx, y}, {}));
}

TEST(CollectConvergentVariables, SubModesContributeTheirDynamics)
{
    const std::vector<model::CGSubMode> subModes = {
        model::CGSubMode(flows({{x, Polynomial() - Z}}), model::CGRegion())};
    std::set<math::Symbol> out;
    model::collectConvergentVariables({cx, z}, subModes, out);
    EXPECT_EQ((std::set<math::Symbol>{x, z}), out);
}

} // namespace
