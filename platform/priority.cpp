/*
 * Reads and changes nice values, where a lower number means a higher priority. Refusals are
 * swallowed, so a caller that needs the outcome reads the value back.
 */
#include "platform/priority.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarvok {
namespace {

id_t ThreadId() { return static_cast<id_t>(syscall(SYS_gettid)); }

int NiceOf(int which, id_t who)
{
    // -1 is also a valid nice value, so only errno, cleared beforehand, tells a failure.
    errno = 0;
    const int value = getpriority(which, who);
    return errno == 0 ? value : 0;
}

// Lowers the nice value step by step toward -20 and keeps the lowest one granted.
void RaiseAsFarAsGranted(int which, id_t who)
{
    const int start = NiceOf(which, who);
    // Tries the best value first and stops at the first one granted: from 0 with a limit of -5,
    // -20 to -6 are refused and -5 stays. Ending below start means the priority is never lowered.
    for (int nice = -20; nice < start; ++nice) {
        if (setpriority(which, who, nice) == 0) return;
    }
}

}  // namespace

void RaiseProcessPriority()
{
    RaiseAsFarAsGranted(PRIO_PROCESS, 0);
}

void RaiseThreadPriority()
{
    RaiseAsFarAsGranted(PRIO_PROCESS, ThreadId());
}

int CurrentThreadNice() { return NiceOf(PRIO_PROCESS, ThreadId()); }

void SetThreadNice(int nice) { setpriority(PRIO_PROCESS, ThreadId(), nice); }

int CurrentProcessNice() { return NiceOf(PRIO_PROCESS, static_cast<id_t>(getpid())); }

}  // namespace tarvok
