/*
 * Ends a process that has run out of memory and probes for address space beforehand. One
 * process-wide flag, set in a forked worker, turns the message and status 1 into a silent exit.
 */
#include "utils/out_of_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include "utils/write_all.h"

namespace utils {

const char* const OUT_OF_MEMORY = "Out of memory: the run could not allocate the memory it needed";

const int WORKER_OUT_OF_MEMORY_STATUS = 3;

namespace {

bool inWorker = false;

[[noreturn]] void workerOutOfMemory()
{
    ::_exit(WORKER_OUT_OF_MEMORY_STATUS);
}

} // namespace

void endOutOfMemory()
{
    if (inWorker) {
        workerOutOfMemory();
    }
    // Pending output goes first, because _exit flushes no stream.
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

void leaveOutOfMemoryToParent()
{
    inWorker = true;
    // The handler never returns, so a failing new neither retries nor throws.
    std::set_new_handler(workerOutOfMemory);
}

bool addressSpaceHasRoomFor(std::size_t bytes)
{
    // The pages are never touched, so the probe takes address space but no memory; zero bytes fail
    // and give false.
    void* probe = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) {
        return false;
    }
    ::munmap(probe, bytes);
    return true;
}

} // namespace utils
