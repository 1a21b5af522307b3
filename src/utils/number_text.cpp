#include "utils/number_text.h"

namespace utils {

bool namesNonzero(const std::string& text)
{
    for (const char c : text) {
        if (c == 'e' || c == 'E') {
            return false;
        }
        if (c >= '1' && c <= '9') {
            return true;
        }
    }
    return false;
}

} // namespace utils
