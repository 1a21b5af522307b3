/*
 * Checks which mode three selectors pick, judged by the numbers of edges into and out of the
 * graph's modes. The fixture turns a list of degree pairs into a graph, and the first test runs a
 * table of such lists through chooseModeToSplit, comparing positions in the list. The other two
 * tests call selectMode instead, on views that leave edges out and on a graph whose degree
 * products no longer fit in 32 bits.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graph/subgraph.h"
#include "methods/vertex_selector.h"
#include "model/cg_mode.h"
#include "model/constraint_graph.h"

namespace {

using model::CGModePtr;
using model::CGNormalMode;
using model::ConstraintGraph;
using model::ConstraintGraphView;

using Degrees = std::vector<std::pair<int, int>>;

// A graph whose first modes have the given (in, out) degrees, in this order;
// each of their edges leads from or to a helper mode of its own, made later,
// which has one edge only and so never qualifies.
struct Fixture {
    // The listed modes go in before any edge is made, so they precede the helpers in node order
    // and a rule that prefers the later of two equals can be checked by position. getEdge itself
    // adds the helper to the graph. For {1, 4} the mode gets one helper in front of it and four
    // behind it.
    explicit Fixture(const Degrees& degrees)
    {
        for (std::size_t i = 0; i < degrees.size(); ++i) {
            modes.push_back(CGNormalMode::create());
            graph.addNode(modes.back());
        }
        for (std::size_t i = 0; i < degrees.size(); ++i) {
            for (int k = 0; k < degrees[i].first; ++k) {
                graph.getEdge(CGNormalMode::create(), modes[i]);
            }
            for (int k = 0; k < degrees[i].second; ++k) {
                graph.getEdge(modes[i], CGNormalMode::create());
            }
        }
    }

    // The position of the chosen mode among the first modes, or -1.
    int chosen(const methods::VertexSelector& selector) const
    {
        const CGModePtr& mode = selector.chooseModeToSplit(graph);
        for (std::size_t i = 0; i < modes.size(); ++i) {
            if (modes[i] == mode) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    ConstraintGraph graph;
    std::vector<CGModePtr> modes;
};

// degrees holds (in, out) pairs; the three numbers are the positions in that list which the
// selectors must choose.
struct Case {
    const char* name;
    Degrees degrees;
    int product;
    int pairwise;
    int zipper;
};

TEST(VertexSelectors, ChooseByTheirRules)
{
    // In the second row {2, 2} and {1, 4} both have product 4, so the product rule takes the later
    // one, while the pairwise rule stays at 0 because 4 exceeds 2. In the row {2, 2}, {1, 5} the
    // product rule keeps 4 over 5, but the zipper rule moves to the fork, which has a single edge
    // in.
    const std::vector<Case> cases = {
        {"none qualifies: the first node", {{1, 1}, {0, 1}, {1, 0}}, 0, 0, 0},
        {"equal products: the later node", {{2, 2}, {1, 4}}, 1, 0, 1},
        {"in-degree 0 gives product 0", {{2, 2}, {0, 3}, {2, 1}}, 1, 2, 2},
        {"pairwise passes over nodes better in one degree only", {{2, 2}, {1, 3}, {3, 1}}, 2, 0, 2},
        {"both degrees lower", {{3, 3}, {2, 2}}, 1, 1, 1},
        {"fork replaces a product choice, a smaller fork replaces it", {{2, 2}, {1, 3}, {1, 2}}, 2, 2, 2},
        {"after a fork, products are ignored", {{1, 3}, {2, 2}}, 0, 0, 0},
        {"a fork beats a smaller product", {{2, 2}, {1, 5}}, 0, 0, 1},
        {"no edges out: product 0", {{2, 2}, {2, 0}}, 1, 1, 1},
        {"a join and a fork share one minimum", {{3, 1}, {1, 3}, {2, 1}, {4, 4}}, 2, 2, 2},
    };
    const auto product = methods::VertexProductSelector::create();
    const auto pairwise = methods::VertexMinDegreesSelector::create();
    const auto zipper = methods::VertexZipperSelector::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fixture f(c.degrees);
        EXPECT_EQ(c.product, f.chosen(*product));
        EXPECT_EQ(c.pairwise, f.chosen(*pairwise));
        EXPECT_EQ(c.zipper, f.chosen(*zipper));
    }
}

// Degrees count the view's own edges; an empty view yields a null handle.
TEST(VertexSelectors, LookOnlyAtTheView)
{
    // All edges of these two modes lead to helpers outside the view, so inside it both have degree
    // 0, none qualifies and the first mode is returned. Counted on the whole graph, modes[1] would
    // win with product 4 against 9.
    const Fixture f({{3, 3}, {2, 2}});
    const ConstraintGraphView view(
        graph::Subgraph<model::CGMode, model::CGEdge>::create(f.graph.graph(), {f.modes[0], f.modes[1]}),
        f.graph.data());
    const ConstraintGraphView empty(graph::Subgraph<model::CGMode, model::CGEdge>::create(f.graph.graph(), {}),
                                    f.graph.data());
    const std::vector<std::shared_ptr<methods::VertexSelector>> selectors = {
        methods::VertexProductSelector::create(), methods::VertexMinDegreesSelector::create(),
        methods::VertexZipperSelector::create()};
    for (const auto& selector : selectors) {
        EXPECT_EQ(f.modes[0], selector->selectMode(view));
        EXPECT_EQ(nullptr, selector->selectMode(empty));
    }
}

// Degrees of 65536 each way multiply to 2^32, which a 32-bit product would
// wrap to 0 and prefer to everything.
TEST(VertexSelectors, ProductsDoNotWrapAt32Bits)
{
    ConstraintGraph graph;
    std::vector<CGModePtr> modes;
    for (int i = 0; i < 4; ++i) {
        modes.push_back(CGNormalMode::create());
        graph.addNode(modes.back());
    }
    const auto link = [&graph](const CGModePtr& a, const CGModePtr& b, int times) {
        for (int k = 0; k < times; ++k) {
            graph.getEdge(a, b);
            graph.getEdge(b, a);
        }
    };
    // Both ends of a linked pair get the same degrees, here 2 in and 2 out. Their products tie at
    // 4, and the later one, modes[1], is expected.
    link(modes[0], modes[1], 2);
    link(modes[2], modes[3], 65536);
    EXPECT_EQ(modes[1], methods::VertexProductSelector::create()->selectMode(graph));
    EXPECT_EQ(modes[1], methods::VertexZipperSelector::create()->selectMode(graph));
}

} // namespace
