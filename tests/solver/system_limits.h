#ifndef KORVANTH_TESTS_SOLVER_SYSTEM_LIMITS_H
#define KORVANTH_TESTS_SOLVER_SYSTEM_LIMITS_H

#include <dirent.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace solver_test {

// The state and parent of a process as /proc tells them; false when it is
// gone.
inline bool processStatus(pid_t pid, char& state, pid_t& parent)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(file, text)) {
        return false;
    }
    // The command name in parentheses may hold anything.
    std::istringstream rest(text.substr(text.rfind(')') + 1));
    return static_cast<bool>(rest >> state >> parent);
}

// Gone, or ended and waiting to be reaped.
inline bool ended(pid_t pid)
{
    char state = 0;
    pid_t parent = 0;
    return !processStatus(pid, state, parent) || state == 'Z' || state == 'X';
}

// Polls until `done` or `seconds` have passed; whether it was done. The
// bounds are generous: only a fault goes past them, however busy the
// machine.
inline bool within(int seconds, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The address space a process has mapped, in bytes.
inline rlim_t addressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmSize:") {
            rlim_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

// Whether a process runs with `uid` as its real user id.
inline bool someProcessRunsAs(uid_t uid)
{
    struct Closing {
        void operator()(DIR* directory) const { ::closedir(directory); }
    };
    const std::unique_ptr<DIR, Closing> proc(::opendir("/proc"));
    if (!proc) {
        return true;
    }
    while (const dirent* entry = ::readdir(proc.get())) {
        std::ifstream status(std::string("/proc/") + entry->d_name + "/status");
        std::string word;
        while (status >> word && word != "Uid:") {
        }
        uid_t real = 0;
        if (status >> real && real == uid) {
            return true;
        }
    }
    return false;
}

// Whether this process can start exactly `more` further processes: that
// many forks (each child kept until all are made) succeed and one more is
// refused for the limit of processes.
inline bool mayStartExactly(int more)
{
    std::vector<pid_t> held;
    bool exact = true;
    for (int i = 0; i <= more; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::pause();
            ::_exit(0);
        }
        if (child < 0) {
            exact = i == more && errno == EAGAIN;
            break;
        }
        held.push_back(child);
        exact = i < more;
    }
    for (const pid_t child : held) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return exact;
}

// What runUnderTaskLimit returns when the limit cannot be set up; no body
// ends with it.
const int NOT_ARRANGED = 77;

// Runs `body` in a process of its own whose user may run `tasks` processes
// and threads together (ulimit -u), all of them its own, and returns the
// status the process ends with: body's result (ended with _exit), or -1
// where it did not end normally. Root, which the limit spares, takes a user id that runs
// nothing else; another user must be limited below what it runs already,
// so it can only be refused its first task. NOT_ARRANGED when the limit
// cannot be set up so that exactly `tasks - 1` further tasks may start.
inline int runUnderTaskLimit(rlim_t tasks, const std::function<int()>& body)
{
    const bool root = ::geteuid() == 0;
    if (!root && tasks != 1) {
        return NOT_ARRANGED;
    }
    // Below 65534, nobody, for the user namespaces that map 65536 ids.
    uid_t user = 30000 + static_cast<uid_t>(::getpid() % 35000);
    while (root && someProcessRunsAs(user) && user < 65533) {
        ++user;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)) {
            ::_exit(NOT_ARRANGED);
        }
        // Set after the change of user, which clears it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = tasks;
        if (::setrlimit(RLIMIT_NPROC, &limit) != 0 || !mayStartExactly(static_cast<int>(tasks) - 1)) {
            ::_exit(NOT_ARRANGED);
        }
        ::_exit(body());
    }
    if (child < 0) {
        return NOT_ARRANGED;
    }
    // The bound only catches a fault.
    if (!within(600, [&] { return ended(child); })) {
        ADD_FAILURE() << "the limited process did not end";
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace solver_test

#endif
