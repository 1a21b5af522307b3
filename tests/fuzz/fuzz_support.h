#ifndef KORVANTH_TESTS_FUZZ_FUZZ_SUPPORT_H
#define KORVANTH_TESTS_FUZZ_FUZZ_SUPPORT_H

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "config/config.h"
#include "config/config_entry.h"
#include "utils/exception.h"
#include "utils/singleton.h"

// Helpers of the fuzz targets. A target takes one input per call of
// LLVMFuzzerTestOneInput, in one process, so everything the program keeps in
// process-wide state is put back before each input.
namespace fuzz_support {

// Swallows all text: the program's messages would only slow the fuzzer.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// Sends standard output and error to a NullBuffer while it lives.
class SilentStreams {
public:
    SilentStreams() : out_(std::cout.rdbuf(&null_)), err_(std::cerr.rdbuf(&null_)) {}
    ~SilentStreams()
    {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }
    SilentStreams(const SilentStreams&) = delete;
    SilentStreams& operator=(const SilentStreams&) = delete;

private:
    NullBuffer null_;
    std::streambuf* out_;
    std::streambuf* err_;
};

// One temporary file that holds the current input, for readers that take a
// file name; removed when the process ends normally.
class InputFile {
public:
    InputFile()
    {
        const char* directory = std::getenv("TMPDIR");
        std::string pattern = std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") +
                              "/korvanth_fuzz_XXXXXX";
        fd_ = mkstemp(&pattern[0]);
        if (fd_ < 0) {
            throw std::runtime_error("cannot create a temporary file in " + pattern);
        }
        path_ = pattern;
    }
    ~InputFile()
    {
        close(fd_);
        unlink(path_.c_str());
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Replaces the file's content with the input and returns its name.
    const std::string& hold(const std::uint8_t* data, std::size_t size)
    {
        if (ftruncate(fd_, 0) != 0) {
            throw std::runtime_error("cannot empty " + path_);
        }
        std::size_t written = 0;
        while (written < size) {
            const ssize_t n = pwrite(fd_, data + written, size - written, static_cast<off_t>(written));
            if (n <= 0) {
                throw std::runtime_error("cannot write " + path_);
            }
            written += static_cast<std::size_t>(n);
        }
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

// Ends the process as a finding unless the error is a refusal of the input:
// an internal error or a null object means our own code went wrong, whatever
// the input was.
inline void requireRefusal(const utils::Exception& error)
{
    const char* kind = dynamic_cast<const utils::InternalError*>(&error) != nullptr ? "internal error"
                       : dynamic_cast<const utils::NullPointerException*>(&error) != nullptr ? "null pointer"
                                                                                               : nullptr;
    if (kind != nullptr) {
        std::fprintf(stderr, "fuzz finding, %s: %s\n%s\n", kind, error.what(), error.where().c_str());
        std::abort();
    }
}

namespace detail {

template<class T>
bool restore(config::ConfigEntry& entry, const config::ConfigEntry& registered)
{
    if (!registered.isValueType<T>()) {
        return false;
    }
    entry.value(registered.value<T>());
    return true;
}

} // namespace detail

// Gives every entry of the configuration store a fresh copy of its
// registered value, and forgets the automaton file name. Copies of an entry
// share the value that reading changes in place, so a store never read
// from still shares the registered table's values: restoring before each
// input keeps that table untouched.
inline void restoreConfig()
{
    config::Config& store = utils::Singleton<config::Config>::instance();
    for (std::size_t i = 0; i < config::ENTRY_COUNT; ++i) {
        const config::ConfigEntry& registered = config::ENTRIES[i];
        config::ConfigEntry& entry = store.entry(registered.section(), registered.key());
        using namespace config;
        const bool restored = detail::restore<bool>(entry, registered) || detail::restore<int>(entry, registered) ||
                              detail::restore<unsigned int>(entry, registered) ||
                              detail::restore<double>(entry, registered) ||
                              detail::restore<StabilityMethod>(entry, registered) ||
                              detail::restore<SplitHeuristic>(entry, registered) ||
                              detail::restore<SDPSolver>(entry, registered) ||
                              detail::restore<LPSolver>(entry, registered) ||
                              detail::restore<LMISolver>(entry, registered) ||
                              detail::restore<SOSSolver>(entry, registered) ||
                              detail::restore<EigenvalueBackend>(entry, registered);
        if (!restored) {
            throw std::logic_error("configuration entry of an unknown type: " + registered.key());
        }
    }
    config::Config::filename("");
}

} // namespace fuzz_support

#endif
