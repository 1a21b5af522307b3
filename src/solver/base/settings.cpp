/*
 * Reads typed values from the process-wide configuration, refuses doubles that are not finite, and
 * derives the replacement for small positive parameters from two such checked doubles.
 */
#include "solver/base/settings.h"

#include <cmath>
#include <sstream>

#include "config/config.h"
#include "solver/base/solver_exception.h"

namespace solver {

namespace {

const config::Config& settings()
{
    return utils::Singleton<config::Config>::instance();
}

} // namespace

bool boolSetting(const std::string& section, const std::string& key)
{
    return settings().value<bool>(section, key);
}

int intSetting(const std::string& section, const std::string& key)
{
    return settings().value<int>(section, key);
}

double finiteSetting(const std::string& section, const std::string& key)
{
    const double value = settings().value<double>(section, key);
    if (!std::isfinite(value)) {
        std::ostringstream message;
        message << "[" << section << "] " << key << " must be a finite number, not " << value;
        throw SolverException(message.str());
    }
    return value;
}

math::Decimal strictlyPositiveReplacement()
{
    const math::Decimal smallPositive(finiteSetting("Solver", "SmallPositiveValue"));
    // Doubled after the conversion to Decimal, because doubling a double near its maximum would
    // give infinity. With a threshold of 0.5, a small value of 0.75 gives 1, while a small value
    // of 3 stays 3.
    const math::Decimal twiceThreshold =
        math::Decimal(2) * math::Decimal(finiteSetting("ParameterValidator", "StrictlyPositiveThreshold"));
    return smallPositive < twiceThreshold ? twiceThreshold : smallPositive;
}

} // namespace solver
