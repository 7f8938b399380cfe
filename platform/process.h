#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace tarvok {

// Starts a program from an argument vector (no shell; argv[0] is the program) and does not wait.
// True when the program could be started.
bool RunCommand(const std::vector<std::string>& argv);

// How a program that was waited for ended: not started at all, exited with a status, or ended by
// a signal.
struct ProcessEnd {
    enum class Way { NotStarted, Exited, Signalled };
    Way way = Way::NotStarted;
    int code = 0;  // the exit status, or the number of the signal
    bool operator==(const ProcessEnd&) const = default;
};

// Starts a program from an argument vector at this process's priority, its standard input, output
// and error connected to /dev/null, and blocks until it has ended.
ProcessEnd RunToEnd(const std::vector<std::string>& argv);

// While one of these lives on a thread, RunToEnd on that thread learns how each program ended
// without reaping it: the ended program stays a zombie, and its counters stay readable under
// /proc/<pid> (for example what it waited for a processor) until this object reaps it. So what a
// child did can be read after the clock that timed it has stopped, and nothing is added to the wait.
class EndedChildrenKept {
public:
    EndedChildrenKept();
    ~EndedChildrenKept();
    EndedChildrenKept(const EndedChildrenKept&) = delete;
    EndedChildrenKept& operator=(const EndedChildrenKept&) = delete;

    // The programs that ended while this object lived, not yet reaped.
    const std::vector<pid_t>& Children() const { return children_; }

    // The keeper of the calling thread, nullptr when there is none (used by RunToEnd).
    static EndedChildrenKept* OfThisThread();
    void Keep(pid_t child);

private:
    EndedChildrenKept* previous_;
    std::vector<pid_t> children_;
};

// As RunToEnd, with the exit status as the result, or -1 when the program could not be started or
// was ended by a signal.
int RunAndWait(const std::vector<std::string>& argv);

// The system's description of a signal ("Killed" for 9), or "unbekannt" for a number it does not
// know.
std::string SignalDescription(int signal);

// Full path of this program's executable.
std::string OwnExecutablePath();

}  // namespace tarvok
