#include "utils/exception.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace utils {

namespace {

// What a frame's name tells about it. A frame the platform cannot name (a
// hidden symbol, a raw line) tells nothing.
enum class FrameKind { CONSTRUCTOR, OTHER, UNKNOWN };

struct Frame {
    std::string name;
    FrameKind kind;
};

// Where the parameter list of a demangled function name starts: the first
// "(" outside template arguments that does not open "(anonymous namespace)".
std::string::size_type parameterListStart(const std::string& name)
{
    static const std::string anonymous = "(anonymous namespace)";
    int angles = 0;
    for (std::string::size_type i = 0; i < name.size(); ++i) {
        if (name[i] == '<') {
            ++angles;
        } else if (name[i] == '>') {
            --angles;
        } else if (name[i] == '(' && angles == 0) {
            if (name.compare(i, anonymous.size(), anonymous) != 0) {
                return i;
            }
            i += anonymous.size() - 1;
        }
    }
    return std::string::npos;
}

// Where the last "::"-separated component of a qualified name starts.
std::string::size_type lastComponent(const std::string& qualified)
{
    int angles = 0;
    for (std::string::size_type i = qualified.size(); i-- > 1;) {
        if (qualified[i] == '>') {
            ++angles;
        } else if (qualified[i] == '<') {
            --angles;
        } else if (angles == 0 && qualified[i] == ':' && qualified[i - 1] == ':') {
            return i + 1;
        }
    }
    return 0;
}

std::string withoutTemplateArguments(const std::string& name)
{
    return name.substr(0, name.find('<'));
}

// A constructor's demangled name reads "a::C<T>::C(...)".
bool isConstructor(const std::string& demangled)
{
    const std::string qualified = demangled.substr(0, parameterListStart(demangled));
    const std::string::size_type function = lastComponent(qualified);
    if (function < 3) {
        return false;
    }
    const std::string scope = qualified.substr(0, function - 2);
    return withoutTemplateArguments(qualified.substr(function)) ==
           withoutTemplateArguments(scope.substr(lastComponent(scope)));
}

// One line of `backtrace_symbols` ("object(symbol+offset) [address]") as the
// call-stack text names it: the demangled name where the demangler takes the
// symbol, otherwise the symbol followed by "()", and the whole line when it
// has no symbol part.
Frame frameOf(const std::string& line)
{
    const std::string::size_type open = line.find('(');
    const std::string::size_type plus = line.find('+');
    if (open == std::string::npos || plus == std::string::npos) {
        return {line, FrameKind::UNKNOWN};
    }
    const std::string symbol = plus > open ? line.substr(open + 1, plus - open - 1) : line.substr(open + 1);

    std::size_t length = 1024;
    char* buffer = static_cast<char*>(std::malloc(length));
    int status = -1;
    char* demangled = abi::__cxa_demangle(symbol.c_str(), buffer, &length, &status);
    if (demangled != nullptr) {
        buffer = demangled;
    }
    Frame frame;
    if (status == 0 && demangled != nullptr) {
        frame.name = demangled;
        frame.kind = isConstructor(frame.name) ? FrameKind::CONSTRUCTOR : FrameKind::OTHER;
    } else {
        frame.name = symbol + "()";
        frame.kind = symbol.empty() ? FrameKind::UNKNOWN : FrameKind::OTHER;
    }
    std::free(buffer);
    return frame;
}

// The return addresses from the function that `caller` returns into outward,
// less the outermost frame. The frames inside the capture are recognised by
// that return address, not counted: a sanitizer's interceptor of `backtrace`
// adds one of its own.
std::vector<void*> captureFrames(const void* caller)
{
    void* addresses[100];
    const int count = backtrace(addresses, 100);
    // The outermost frame is always left out.
    if (count < 2) {
        return {};
    }
    const int last = count - 2;
    int first = 1;
    for (int i = 0; i <= last; ++i) {
        if (addresses[i] == caller) {
            first = i;
            break;
        }
    }
    return std::vector<void*>(addresses + first, addresses + last + 1);
}

// The call-stack text of the frames, less `skip` of them. A constructor may
// take two frames (its complete-object and its base-object variant), which
// count as one. With `constructorsOnly` the skipping stops at the first frame
// that is known to be no constructor, so the text never starts above the
// function that built the exception.
std::string describeFrames(std::vector<void*> addresses, unsigned int skip, bool constructorsOnly)
{
    std::string text = "Call stack:";
    if (addresses.empty()) {
        return text;
    }
    char** lines = backtrace_symbols(addresses.data(), static_cast<int>(addresses.size()));
    if (lines == nullptr) {
        return text;
    }
    std::vector<Frame> frames;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        frames.push_back(frameOf(lines[i]));
    }
    std::free(lines);

    std::size_t at = 0;
    for (unsigned int level = 0; level < skip && at < frames.size(); ++level) {
        const Frame& frame = frames[at];
        if (constructorsOnly && frame.kind == FrameKind::OTHER) {
            break;
        }
        ++at;
        while (frame.kind == FrameKind::CONSTRUCTOR && at < frames.size() && frames[at].name == frame.name) {
            ++at;
        }
    }
    for (; at < frames.size(); ++at) {
        text += "\n\t";
        text += frames[at].name;
    }
    return text;
}

// The frames for an exception's constructor, from the constructor that calls
// this one outward.
__attribute__((noinline)) std::vector<void*> constructorFrames()
{
    return captureFrames(__builtin_return_address(0));
}

} // namespace

__attribute__((noinline)) std::string get_backtrace(unsigned int skip)
{
    return describeFrames(captureFrames(__builtin_return_address(0)), skip, false);
}

__attribute__((noinline)) Exception::Exception(const std::string& message) noexcept
    : message_(message), frames_(constructorFrames()), skip_(1)
{
}

__attribute__((noinline)) Exception::Exception(const std::string& message, unsigned int depth) noexcept
    : message_(message), frames_(constructorFrames()), skip_(depth + 1)
{
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return message_.c_str();
}

const std::string& Exception::where() const noexcept
{
    if (!described_) {
        described_ = true;
        try {
            where_ = describeFrames(frames_, skip_, true);
        } catch (const std::bad_alloc&) {
            // Read where memory ran out: the heading alone, which fits in the
            // string itself.
            where_ = "Call stack:";
        }
    }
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
