// A target that never finishes an input: the replay driver must stop it at
// its time limit and fail, whatever the machine's speed.

#include <unistd.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t)
{
    for (;;) {
        pause();
    }
}
