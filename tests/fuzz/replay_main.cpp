// Runs a fuzz target over stored inputs, without the fuzzing engine:
//   <target>_replay [-timeout=SECONDS] PATH...
// where each PATH is an input file or a directory of them (files whose names
// start with "." are left out). A finding ends the process as it would under
// the fuzzer; so does an input that runs longer than the time limit (60
// seconds unless given), and the run fails, too, when no input was found at
// all.

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// An input that once took minutes must not pass again at a little less than
// the test's own timeout, so each input gets a limit of its own. It is a hang
// detector, not a speed test: the limit is far above what any input takes on
// a busy machine under the sanitizers.
const unsigned DEFAULT_TIME_LIMIT = 60;
const char TIME_LIMIT_OPTION[] = "-timeout=";

// The text the alarm writes, prepared before each input: a signal handler may
// only call async-signal-safe functions, so it formats nothing itself.
char overtimeMessage[4096];
std::size_t overtimeLength = 0;

extern "C" void onOvertime(int)
{
    const ssize_t ignored = write(STDERR_FILENO, overtimeMessage, overtimeLength);
    (void)ignored;
    _exit(1);
}

void prepareOvertimeMessage(const std::string& file, unsigned limit)
{
    const std::string text = "fuzz finding, time limit: " + file + " ran longer than " + std::to_string(limit) +
                             " seconds\n";
    overtimeLength = std::min(text.size(), sizeof(overtimeMessage));
    std::memcpy(overtimeMessage, text.data(), overtimeLength);
}

// The seconds of "-timeout=SECONDS", or 0 for anything else.
unsigned timeLimitOf(const std::string& argument)
{
    const std::size_t prefix = sizeof(TIME_LIMIT_OPTION) - 1;
    if (argument.compare(0, prefix, TIME_LIMIT_OPTION) != 0 || argument.size() == prefix ||
        argument.find_first_not_of("0123456789", prefix) != std::string::npos || argument.size() > prefix + 6) {
        return 0;
    }
    return static_cast<unsigned>(std::stoul(argument.substr(prefix)));
}

bool isDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The input files below `path`, in name order so that runs repeat.
std::vector<std::string> inputsOf(const std::string& path)
{
    if (!isDirectory(path)) {
        return {path};
    }
    std::vector<std::string> files;
    if (DIR* directory = opendir(path.c_str())) {
        while (const dirent* entry = readdir(directory)) {
            const std::string name = entry->d_name;
            if (name.empty() || name[0] == '.') {
                continue;
            }
            const std::string child = path + "/" + name;
            if (!isDirectory(child)) {
                files.push_back(child);
            }
        }
        closedir(directory);
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned limit = DEFAULT_TIME_LIMIT;
    int first = 1;
    if (argc > 1 && std::strncmp(argv[1], TIME_LIMIT_OPTION, sizeof(TIME_LIMIT_OPTION) - 1) == 0) {
        limit = timeLimitOf(argv[1]);
        if (limit == 0) {
            std::cerr << "the time limit must be a whole number of seconds from 1 to 999999: " << argv[1]
                      << std::endl;
            return 2;
        }
        first = 2;
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = onOvertime;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);

    std::size_t replayed = 0;
    for (int i = first; i < argc; ++i) {
        for (const std::string& file : inputsOf(argv[i])) {
            std::ifstream stream(file, std::ios::binary);
            if (!stream) {
                std::cerr << "cannot read " << file << std::endl;
                return 1;
            }
            const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
            // Announced first, so that the input of a crash is named above it.
            std::cerr << "replaying " << file << std::endl;
            prepareOvertimeMessage(file, limit);
            alarm(limit);
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            alarm(0);
            ++replayed;
        }
    }
    std::cout << "replayed " << replayed << " inputs" << std::endl;
    return replayed > 0 ? 0 : 1;
}
