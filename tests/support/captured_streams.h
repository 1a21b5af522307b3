/*
 * Swaps the buffers of std::cout and std::cerr for in-memory ones and puts the saved ones back on
 * destruction, so nested captures must end in reverse order.
 */
#ifndef KORVANTH_TESTS_SUPPORT_CAPTURED_STREAMS_H
#define KORVANTH_TESTS_SUPPORT_CAPTURED_STREAMS_H

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

namespace test_support {

// Redirects standard output and error into strings for the lifetime of the
// object.
class CapturedStreams {
public:
    CapturedStreams() : out_(std::cout.rdbuf(outText_.rdbuf())), err_(std::cerr.rdbuf(errText_.rdbuf())) {}
    ~CapturedStreams()
    {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }
    CapturedStreams(const CapturedStreams&) = delete;
    CapturedStreams& operator=(const CapturedStreams&) = delete;

    std::string out() const { return outText_.str(); }
    std::string err() const { return errText_.str(); }

private:
    // Declared before the saved pointers, so these buffers already exist when the constructor's
    // initializers install them.
    std::ostringstream outText_, errText_;
    std::streambuf* out_;
    std::streambuf* err_;
};

} // namespace test_support

#endif
