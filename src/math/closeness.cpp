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
    // The relative test would find an infinity close to every finite value
    // (both sides of it are infinite), so an infinity is close to nothing.
    if (std::isinf(a) || std::isinf(b)) {
        return false;
    }
    // Two finite values near the largest double overflow their sum; halving
    // first keeps the scale finite and, for all other values, gives the same
    // double as halving the sum.
    const double sum = std::fabs(a) + std::fabs(b);
    const double scale = std::isinf(sum) ? std::fabs(a) / 2.0 + std::fabs(b) / 2.0 : sum / 2.0;
    // Comparisons with a NaN are false, so a NaN is close to nothing.
    if (margin > scale) {
        return true;
    }
    return std::fabs(a - b) <= margin * scale;
}

} // namespace number_details
} // namespace math
