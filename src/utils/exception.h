#ifndef KORVANTH_UTILS_EXCEPTION_H
#define KORVANTH_UTILS_EXCEPTION_H

#include <exception>
#include <string>
#include <vector>

namespace utils {

// Call-stack text of the calling thread: "Call stack:" and, per frame from
// the caller of this function outward, leaving out `skip` callers and the
// outermost frame, a newline, a tab and the demangled name.
std::string get_backtrace(unsigned int skip);

// Root of every error the system raises. The call stack is captured when the
// object is built; `depth` counts the constructors of derived classes that
// lie between the thrower and this constructor, so that the text starts at
// the function that raised the error. Frames are left out by what they are,
// not by position: only constructors are skipped, so a constructor that was
// inlined, or a sanitizer's frame inside the capture, moves nothing. The
// frames are named on the first call of where(), not when the object is
// built: naming them takes milliseconds, and most errors are caught and
// answered without their call stack being read (the reader asks the
// translation about every division). One thread at a time may read it.
class Exception : public std::exception {
public:
    __attribute__((noinline)) explicit Exception(const std::string& message) noexcept;
    __attribute__((noinline)) Exception(const std::string& message, unsigned int depth) noexcept;
    ~Exception() override;

    const char* what() const noexcept override;
    const std::string& where() const noexcept;

private:
    std::string message_;
    std::vector<void*> frames_;
    unsigned int skip_;
    mutable bool described_ = false;
    mutable std::string where_;
};

// A state that cannot occur, above all an enumeration value outside its table.
class InternalError : public Exception {
public:
    __attribute__((noinline)) explicit InternalError(const std::string& message) noexcept;
    ~InternalError() override;
};

// A null object where one is required.
class NullPointerException : public Exception {
public:
    __attribute__((noinline)) explicit NullPointerException(const std::string& message) noexcept;
    ~NullPointerException() override;
};

// An operation or input form that is not supported.
class NotYetImplementedException : public Exception {
public:
    __attribute__((noinline)) explicit NotYetImplementedException(const std::string& message) noexcept;
    ~NotYetImplementedException() override;
};

// A wrong request or wrong input: unknown configuration key, wrong value type,
// a word outside an enumeration's list.
class WrongUsage : public Exception {
public:
    __attribute__((noinline)) explicit WrongUsage(const std::string& message) noexcept;
    ~WrongUsage() override;
};

} // namespace utils

#endif
