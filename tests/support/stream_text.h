#ifndef KORVANTH_TESTS_SUPPORT_STREAM_TEXT_H
#define KORVANTH_TESTS_SUPPORT_STREAM_TEXT_H

#include <sstream>
#include <string>

namespace test_support {

// The stream text of a value, written by a stream in its default state.
template<class T>
std::string text(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace test_support

#endif
