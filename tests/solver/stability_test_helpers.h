#ifndef KORVANTH_TESTS_SOLVER_STABILITY_TEST_HELPERS_H
#define KORVANTH_TESTS_SOLVER_STABILITY_TEST_HELPERS_H

#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "math/decimal.h"
#include "math/symbol.h"
#include "model/algebra.h"
#include "model/dynamic.h"
#include "model/lf_template.h"
#include "model/model_test_helpers.h"
#include "model/region.h"
#include "model/update.h"
#include "optimization/constraint_system.h"
#include "optimization/stability_problem.h"

namespace stability_test {

using math::Polynomial;
using model_test::var;
using model_test::x;
using model_test::X;
using model_test::y;
using model_test::Y;
using model_test::z;
using model_test::Z;

// A constant; unlike model_test::num, also a fraction.
inline Polynomial num(const math::Decimal& value)
{
    return Polynomial(value);
}

inline model::CGDynamic flow(std::initializer_list<std::pair<math::Symbol, Polynomial>> flows)
{
    model::CGDynamic dynamic;
    for (const auto& [symbol, p] : flows) {
        dynamic.addDynamic(symbol, p);
    }
    return dynamic;
}

inline model::CGUpdate reset(std::initializer_list<std::pair<math::Symbol, Polynomial>> resets)
{
    model::CGUpdate update;
    for (const auto& [symbol, p] : resets) {
        update.addUpdate(symbol, p);
    }
    return update;
}

inline model::CGRegion region(std::initializer_list<std::pair<Polynomial, math::RelationType>> relations)
{
    model::CGRegion result;
    for (const auto& [p, type] : relations) {
        result.addConstraint(p, type);
    }
    return result;
}

// One constraint per line.
inline std::string lines(const optimization::ConstraintSystem<>& system)
{
    std::ostringstream out;
    for (const auto& c : system.constraints()) {
        out << c << "\n";
    }
    return out.str();
}

// Every occurrence of `from` in `text` replaced by `to`.
inline std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The exact text of the double a configuration value converts to.
inline std::string exact(double value)
{
    std::ostringstream out;
    out << math::Decimal(value);
    return out.str();
}

// The stability problem of two modes over x and y, both required to
// converge, each with a quadratic template without constant and linear
// terms: mode A (x' = -x, y' = -y, anywhere) and mode B (x' = -y, y' = x - y,
// where x >= 0), and a jump from A to B where x - 1 >= 0 that resets y to 0.
struct TwoModes {
    TwoModes()
        : problem({x, y}),
          a(problem.generateLyapunovTemplate({x, y}, 2, 2, 0.0)),
          b(problem.generateLyapunovTemplate({x, y}, 2, 2, 0.0))
    {
        const std::set<math::Symbol> vars{x, y};
        problem.addConstraints(a, {}, {flow({{x, -X}, {y, -Y}})}, vars);
        problem.addConstraints(b, {region({{X, math::RelationType::GE}})}, {flow({{x, -Y}, {y, X - Y}})}, vars);
        problem.addConstraints(a, {region({{X - num(1), math::RelationType::GE}})}, reset({{y, num(0)}}), b, vars);
    }

    optimization::StabilityProblem problem;
    model::LFTemplate a;
    model::LFTemplate b;
};

} // namespace stability_test

#endif
