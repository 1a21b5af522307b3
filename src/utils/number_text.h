#ifndef KORVANTH_UTILS_NUMBER_TEXT_H
#define KORVANTH_UTILS_NUMBER_TEXT_H

#include <string>

namespace utils {

// Whether a decimal number's text has a digit other than 0 before its
// exponent, that is whether it names a number other than 0. A conversion
// that gives 0 for such a text has lost the number below the type's range.
bool namesNonzero(const std::string& text);

// The double in the general notation with the fewest significant digits, six
// at least, that read back as the same double: what the stream writes by
// default wherever that is exact (1e-09, 0.5, 100000), more digits where six
// would round (1234567, 1.23456789e-10). Not-a-number is "nan", the
// infinities "inf" and "-inf".
std::string exactText(double value);

} // namespace utils

#endif
