#ifndef KORVANTH_UTILS_STRING_JOIN_H
#define KORVANTH_UTILS_STRING_JOIN_H

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>

namespace utils {

// Nothing to join: writes nothing.
template<std::size_t N>
void streamJoin(const char (&)[N], std::ostream&)
{
}

// Writes the parts with their own stream operators, the separator between
// neighbours only: none before the first part, none after the last.
template<std::size_t N, class First, class... Rest>
void streamJoin(const char (&separator)[N], std::ostream& out, const First& first,
                const Rest&... rest)
{
    out << first;
    if constexpr (sizeof...(rest) > 0) {
        out << separator;
        streamJoin(separator, out, rest...);
    }
}

// The joined parts as a string, formatted by a stream in its default state.
template<std::size_t N, class First, class... Rest>
std::string stringJoin(const char (&separator)[N], const First& first, const Rest&... rest)
{
    std::ostringstream out;
    streamJoin(separator, out, first, rest...);
    return out.str();
}

// Writes the elements of a range with their stream operators, the separator
// between neighbours only; returns the stream.
template<class Stream, class Range>
Stream& writeJoined(Stream& out, const Range& range, const char* separator)
{
    const char* before = "";
    for (const auto& element : range) {
        out << before << element;
        before = separator;
    }
    return out;
}

} // namespace utils

#endif
