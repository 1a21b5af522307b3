#ifndef KORVANTH_UTILS_CONVERT_H
#define KORVANTH_UTILS_CONVERT_H

#include <sstream>
#include <string>

namespace utils {

// Reads one T from the text with its formatted input. The reading is not
// checked: trailing text is ignored, and a text that holds no T gives what
// formatted input leaves (a value-initialised T when nothing is stored).
template<class T>
T convert(const std::string& text)
{
    std::stringstream stream(text, std::ios::in | std::ios::out);
    T value{};
    stream >> value;
    return value;
}

} // namespace utils

#endif
