#include "platform/process.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

extern char** environ;

namespace tarvok {
namespace {

std::vector<char*> ArgvPointers(const std::vector<std::string>& argv)
{
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Spawns argv[0] (looked up in PATH when it has no slash). Returns the child's pid or -1.
pid_t Spawn(const std::vector<std::string>& argv, bool quiet)
{
    if (argv.empty() || argv[0].empty()) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    auto pointers = ArgvPointers(argv);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

thread_local EndedChildrenKept* keeperOfThisThread = nullptr;

// Waits until the child has ended but leaves it unreaped, for a keeper that reads it first.
ProcessEnd WaitForEndKeeping(pid_t pid, EndedChildrenKept& keeper)
{
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0) {
        if (errno != EINTR) return {};
    }
    keeper.Keep(pid);
    if (info.si_code == CLD_EXITED) return {ProcessEnd::Way::Exited, info.si_status};
    return {ProcessEnd::Way::Signalled, info.si_status};
}

void Reap(pid_t pid)
{
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

ProcessEnd WaitForEnd(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return {};
    }
    if (WIFSIGNALED(status)) return {ProcessEnd::Way::Signalled, WTERMSIG(status)};
    return {ProcessEnd::Way::Exited, WEXITSTATUS(status)};
}

int ExitStatus(const ProcessEnd& end) { return end.way == ProcessEnd::Way::Exited ? end.code : -1; }

}  // namespace

bool RunCommand(const std::vector<std::string>& argv)
{
    if (argv.empty() || argv[0].empty()) return false;
    // A short-lived middle process starts the program in a session of its own and exits at once,
    // so the program is not our child and leaves no zombie behind when it ends.
    const pid_t middle = fork();
    if (middle < 0) return false;
    if (middle == 0) {
        setsid();
        _exit(Spawn(argv, false) > 0 ? 0 : 1);
    }
    return ExitStatus(WaitForEnd(middle)) == 0;
}

EndedChildrenKept::EndedChildrenKept() : previous_(keeperOfThisThread)
{
    children_.reserve(4);  // keeping a child while a workload is timed allocates nothing
    keeperOfThisThread = this;
}

EndedChildrenKept::~EndedChildrenKept()
{
    for (const pid_t child : children_) Reap(child);
    keeperOfThisThread = previous_;
}

EndedChildrenKept* EndedChildrenKept::OfThisThread() { return keeperOfThisThread; }

void EndedChildrenKept::Keep(pid_t child) { children_.push_back(child); }

ProcessEnd RunToEnd(const std::vector<std::string>& argv)
{
    const pid_t pid = Spawn(argv, true);
    if (pid <= 0) return {};
    if (EndedChildrenKept* keeper = EndedChildrenKept::OfThisThread()) return WaitForEndKeeping(pid, *keeper);
    return WaitForEnd(pid);
}

int RunAndWait(const std::vector<std::string>& argv) { return ExitStatus(RunToEnd(argv)); }

std::string SignalDescription(int signal)
{
    // Unlike strsignal, the same English text in every locale and safe in any thread.
    const char* description = sigdescr_np(signal);
    return description != nullptr ? description : "unbekannt";
}

std::string OwnExecutablePath()
{
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

}  // namespace tarvok
