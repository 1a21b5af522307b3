#include "utils/exception.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <cstring>

namespace utils {

// Kept out of line: the frame-skip counts assume one frame per constructor.
__attribute__((noinline)) std::string get_backtrace(unsigned int skip)
{
    void* addresses[100];
    const int captured = backtrace(addresses, 100);
    const unsigned int count = captured > 0 ? static_cast<unsigned int>(captured) : 0u;

    std::string text = "Call stack:";
    // The outermost frame is always left out; with fewer than two frames, or
    // when everything inside it is skipped, there is nothing to name.
    if (count < 2 || skip >= count - 2) {
        return text;
    }
    char** lines = backtrace_symbols(addresses, captured);
    if (lines == nullptr) {
        return text;
    }
    for (unsigned int i = skip + 1; i <= count - 2; ++i) {
        text += "\n\t";
        const std::string line = lines[i];
        const std::string::size_type open = line.find('(');
        const std::string::size_type plus = line.find('+');
        if (open == std::string::npos || plus == std::string::npos) {
            text += line;
            continue;
        }
        const std::string symbol =
            plus > open ? line.substr(open + 1, plus - open - 1) : line.substr(open + 1);

        std::size_t length = 1024;
        char* buffer = static_cast<char*>(std::malloc(length));
        int status = -1;
        char* demangled = abi::__cxa_demangle(symbol.c_str(), buffer, &length, &status);
        if (demangled != nullptr) {
            buffer = demangled;
        }
        if (status == 0 && demangled != nullptr) {
            text += demangled;
        } else {
            text += symbol;
            text += "()";
        }
        std::free(buffer);
    }
    std::free(lines);
    return text;
}

__attribute__((noinline)) Exception::Exception(const std::string& message) noexcept
    : message_(message), where_(get_backtrace(1))
{
}

__attribute__((noinline)) Exception::Exception(const std::string& message, unsigned int depth) noexcept
    : message_(message), where_(get_backtrace(depth + 1))
{
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return message_.c_str();
}

const std::string& Exception::where() const noexcept
{
    return where_;
}

__attribute__((noinline)) InternalError::InternalError(const std::string& message) noexcept
    : Exception(message, 1)
{
}
InternalError::~InternalError() = default;

__attribute__((noinline)) NullPointerException::NullPointerException(const std::string& message) noexcept
    : Exception(message, 1)
{
}
NullPointerException::~NullPointerException() = default;

__attribute__((noinline)) NotYetImplementedException::NotYetImplementedException(const std::string& message) noexcept
    : Exception(message, 1)
{
}
NotYetImplementedException::~NotYetImplementedException() = default;

__attribute__((noinline)) WrongUsage::WrongUsage(const std::string& message) noexcept
    : Exception(message, 1)
{
}
WrongUsage::~WrongUsage() = default;

} // namespace utils
