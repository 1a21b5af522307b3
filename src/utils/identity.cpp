#include "utils/identity.h"

namespace utils {

std::uint64_t Identity::next() noexcept
{
    // Starts at 1 so that 0 can stand for a null handle.
    static std::uint64_t counter = 0;
    return ++counter;
}

} // namespace utils
