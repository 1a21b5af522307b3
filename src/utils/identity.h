#ifndef KORVANTH_UTILS_IDENTITY_H
#define KORVANTH_UTILS_IDENTITY_H

#include <cstdint>
#include <memory>

namespace utils {

// Mix-in for objects with identity: each object gets a serial number at
// construction, so that sets and maps of them iterate in creation order and
// the same input gives the same output on every run.
class Identity {
public:
    Identity() noexcept : serial_(next()) {}
    // A copy is a new object and gets a serial of its own.
    Identity(const Identity&) noexcept : serial_(next()) {}
    Identity& operator=(const Identity&) noexcept { return *this; }

    std::uint64_t serial() const noexcept { return serial_; }

private:
    static std::uint64_t next() noexcept;
    std::uint64_t serial_;
};

// Orders handles of objects with identity by creation; a null handle comes
// first.
struct IdentityLess {
    using is_transparent = void;

    template<class A, class B>
    bool operator()(const std::shared_ptr<A>& a, const std::shared_ptr<B>& b) const noexcept
    {
        return serialOf(a.get()) < serialOf(b.get());
    }
    template<class A, class B>
    bool operator()(const A* a, const B* b) const noexcept
    {
        return serialOf(a) < serialOf(b);
    }

private:
    template<class T>
    static std::uint64_t serialOf(const T* p) noexcept
    {
        return p == nullptr ? 0 : static_cast<const Identity*>(p)->serial();
    }
};

} // namespace utils

#endif
