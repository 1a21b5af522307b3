#ifndef KORVANTH_TESTS_SUPPORT_CALL_STACK_H
#define KORVANTH_TESTS_SUPPORT_CALL_STACK_H

#include <string>

namespace test_support {

// The innermost frame line of an error's call-stack text, without its tab.
inline std::string firstFrame(const std::string& where)
{
    const auto start = where.find("\n\t");
    if (start == std::string::npos) {
        return "";
    }
    const auto end = where.find('\n', start + 2);
    return where.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
}

} // namespace test_support

#endif
