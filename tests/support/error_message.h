#ifndef KORVANTH_TESTS_SUPPORT_ERROR_MESSAGE_H
#define KORVANTH_TESTS_SUPPORT_ERROR_MESSAGE_H

#include <string>

namespace test_support {

// The message of the Error that f raises, or "no error"; an error of another
// class passes through and fails the test.
template<class Error, class F>
std::string messageOf(F f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

} // namespace test_support

#endif
