#ifndef KORVANTH_TESTS_SOLVER_STDOUT_CAPTURE_H
#define KORVANTH_TESTS_SOLVER_STDOUT_CAPTURE_H

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

extern "C" void _gfortran_flush_i4(int* unit) __attribute__((weak));

namespace solver_test {

// Everything that reaches file descriptor 1 while the object lives, from any
// writer (C stdio, iostreams, the Fortran runtime), read back by text().
class StdoutCapture {
public:
    StdoutCapture() : file_(std::tmpfile()), saved_(-1)
    {
        flush();
        saved_ = ::dup(1);
        ::dup2(::fileno(file_), 1);
    }
    ~StdoutCapture() { stop(); std::fclose(file_); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Stops capturing and returns what came.
    std::string text()
    {
        stop();
        std::string out;
        std::rewind(file_);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
            out.append(buffer, n);
        }
        return out;
    }

private:
    static void flush()
    {
        std::cout.flush();
        std::fflush(nullptr);
        if (_gfortran_flush_i4 != nullptr) {
            _gfortran_flush_i4(nullptr);
        }
    }

    void stop()
    {
        if (saved_ >= 0) {
            flush();
            ::dup2(saved_, 1);
            ::close(saved_);
            saved_ = -1;
        }
    }

    std::FILE* file_;
    int saved_;
};

} // namespace solver_test

#endif
