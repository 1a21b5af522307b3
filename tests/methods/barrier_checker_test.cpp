#include <gtest/gtest.h>

#include <string>

#include "math/decimal.h"
#include "math/relation_type.h"
#include "math/symbol.h"
#include "methods/barrier_checker.h"
#include "methods/method_factory.h"
#include "model/cg_mode.h"
#include "model/dynamic.h"
#include "model/region.h"
#include "model/sub_edge.h"
#include "model/sub_mode.h"
#include "model/update.h"
#include "solver/solver_test_helpers.h"
#include "support/captured_streams.h"
#include "support/error_message.h"
#include "support/stream_text.h"
#include "utils/exception.h"

namespace {

using methods::MethodAnswer;
using math::Polynomial;
using test_support::text;

const math::Symbol x("x", false, math::SymbolType::STATE);
const Polynomial X(x, 1, math::Decimal(1));

// lower <= x <= upper; a missing bound is left out.
model::CGRegion interval(const Polynomial* lower, const Polynomial* upper)
{
    model::CGRegion region;
    if (lower != nullptr) {
        region.addConstraint(X - *lower, math::RelationType::GE);
    }
    if (upper != nullptr) {
        region.addConstraint(*upper - X, math::RelationType::GE);
    }
    return region;
}

// x' = -x everywhere: |x| only shrinks.
std::shared_ptr<model::CGNormalMode> decay()
{
    model::CGDynamic flow;
    flow.addDynamic(x, Polynomial() - X);
    const auto mode = model::CGNormalMode::create();
    mode->addSubmode(model::CGSubMode(flow, model::CGRegion()));
    return mode;
}

MethodAnswer reachable(const model::CGRegion& from, const model::CGMode& mode, const model::CGRegion& to)
{
    // The chain reports on standard error as it solves.
    test_support::CapturedStreams streams;
    return methods::MethodFactory::newBarrierChecker()->reachable(from, mode, to);
}

TEST(BarrierChecker, SeparatedRegionsAreNotReachable)
{
    const Polynomial one(math::Decimal(1)), two(math::Decimal(2)), three(math::Decimal(3));
    const model::CGRegion low = interval(&one, &two);
    const model::CGRegion high = interval(&three, nullptr);
    const auto mode = decay();

    // From [1, 2] the state shrinks and never reaches [3, oo): x^2 separates.
    EXPECT_EQ(reachable(low, *mode, high), MethodAnswer::IS_FALSE);
    // From [3, oo) it passes [1, 2] on its way to 0: no barrier exists.
    EXPECT_EQ(reachable(high, *mode, low), MethodAnswer::UNKNOWN);

    // A self-loop that quadruples the state on [1, 2] carries it into
    // [3, oo): the search follows it.
    model::CGUpdate quadruple;
    quadruple.addUpdate(x, X * math::Decimal(4));
    mode->addSelfloop(model::CGSubEdge(math::Decimal(1), low, quadruple));
    EXPECT_EQ(reachable(low, *mode, high), MethodAnswer::UNKNOWN);
}

TEST(BarrierChecker, AnswersPrintAsWords)
{
    EXPECT_EQ(text(MethodAnswer::IS_TRUE), "true");
    EXPECT_EQ(text(MethodAnswer::IS_FALSE), "false");
    EXPECT_EQ(text(MethodAnswer::UNKNOWN), "unknown");
    EXPECT_EQ(text(static_cast<MethodAnswer>(3)), "");
    EXPECT_TRUE(methods::isFalse(MethodAnswer::IS_FALSE));
    EXPECT_FALSE(methods::isFalse(MethodAnswer::UNKNOWN));

    const model::CGRegion everywhere;
    EXPECT_EQ(test_support::messageOf<utils::NotYetImplementedException>([&] {
                  methods::MethodFactory::newBarrierChecker()->backwardReachable(everywhere, *decay(), everywhere);
              }),
              "NotYetImplemented");
}

} // namespace
