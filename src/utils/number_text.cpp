/*
 * Tells whether decimal text is nonzero and writes doubles as text that reads back exactly.
 */
#include "utils/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace utils {

bool namesNonzero(const std::string& text)
{
    for (const char c : text) {
        // Exponent digits do not count: 0e5 is zero.
        if (c == 'e' || c == 'E') {
            return false;
        }
        if (c >= '1' && c <= '9') {
            return true;
        }
    }
    return false;
}

std::string exactText(double value)
{
    if (std::isnan(value)) {
        return "nan";
    }
    // "-1.2345678901234567e-308" and the like need 25 characters.
    char text[32];
    // At six digits 1234567 prints as 1.23457e+06, which reads back as 1234570; seven digits pass.
    for (int digits = 6; digits < std::numeric_limits<double>::max_digits10; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) {
            return text;
        }
    }
    // Seventeen digits identify every finite double, so no check is needed.
    std::snprintf(text, sizeof text, "%.*g", std::numeric_limits<double>::max_digits10, value);
    return text;
}

} // namespace utils
