#ifndef KORVANTH_UTILS_NUMBER_TEXT_H
#define KORVANTH_UTILS_NUMBER_TEXT_H

#include <string>

namespace utils {

// Whether a decimal number's text has a digit other than 0 before its
// exponent, that is whether it names a number other than 0. A conversion
// that gives 0 for such a text has lost the number below the type's range.
bool namesNonzero(const std::string& text);

} // namespace utils

#endif
