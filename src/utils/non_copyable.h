#ifndef KORVANTH_UTILS_NON_COPYABLE_H
#define KORVANTH_UTILS_NON_COPYABLE_H

namespace utils {

// Base that makes a class neither copyable nor assignable. Each user passes
// its own class, so that every user has a distinct base.
template<class T>
class NonCopyable {
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};

} // namespace utils

#endif
