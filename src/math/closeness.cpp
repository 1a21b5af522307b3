#include <cmath>

#include "config/config.h"
#include "math/decimal.h"

namespace math {
namespace number_details {

namespace {

// The entry is located once; its value is read on every call, so a change of
// the setting takes effect at once.
const config::ConfigEntry& closeness_margin_entry()
{
    static const config::ConfigEntry& entry =
        utils::Singleton<config::Config>::instance().entry("Numbers", "ClosenessMargin");
    return entry;
}

} // namespace

bool close(double a, double b)
{
    const double margin = closeness_margin_entry().value<double>();
    const double scale = (std::fabs(a) + std::fabs(b)) / 2.0;
    // Comparisons with a NaN are false, so a NaN is close to nothing.
    if (margin > scale) {
        return true;
    }
    return std::fabs(a - b) <= margin * scale;
}

} // namespace number_details
} // namespace math
