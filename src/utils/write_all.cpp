/*
 * Loops over write(2), moving data and size past each accepted part until nothing is left.
 */
#include "utils/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace utils {

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure, since repeating it could loop forever.
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace utils
