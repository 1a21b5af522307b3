#include "utils/out_of_memory.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>

#include "utils/write_all.h"

namespace utils {

const char* const OUT_OF_MEMORY = "Out of memory: the run could not allocate the memory it needed";

void endOutOfMemory()
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const char* parts[] = {OUT_OF_MEMORY, "\n"};
    for (const char* part : parts) {
        // Nothing is left to do about a write that fails here.
        static_cast<void>(writeAll(STDERR_FILENO, part, std::strlen(part)));
    }
    ::_exit(1);
}

} // namespace utils
