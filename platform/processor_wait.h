#pragma once
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_files.h"

namespace tarvok {

// How much of their time threads spent waiting for a processor: the kernel's scheduler statistics
// (/proc/<pid>/task/<tid>/schedstat: time on a processor, time runnable but waiting, in
// nanoseconds), the involuntary context switches of /proc/.../status, and the machine's steal time
// (/proc/stat, time a hypervisor gave this machine's processors to another guest) and its busy time.
// Read outside every timed loop; a reading costs a few file reads per thread.
struct ProcessorWait {
    std::uint64_t runNs = 0;
    std::uint64_t waitNs = 0;
    std::uint64_t involuntarySwitches = 0;
    // Steal of all processors together, in the kernel's clock ticks (USER_HZ, 100 a second).
    std::uint64_t stealTicks = 0;
    // What all processors of the machine spent running anything (user, nice, system, interrupts), in
    // the same ticks. Less this process's own running time, it is what other programs ran: a wait
    // they cannot account for was this process's threads waiting for each other.
    std::uint64_t busyTicks = 0;
    // What all processors spent idle (idle and waiting for the disk), and how many processors the
    // machine has: with the busy and steal ticks they tell how many processors stood idle on
    // average between two readings.
    std::uint64_t idleTicks = 0;
    std::uint32_t processors = 0;
    // What the display server's threads ran: drawing the pictures this process showed is part of
    // the busy time but not other programs' work.
    std::uint64_t displayNs = 0;
    // What the control group's processor quota held the group back so far (cpu.stat's throttled
    // time), when a quota applies: the kernel counts that time as the threads' wait above, so a
    // wait it covers is the quota's, not other programs'.
    std::uint64_t quotaThrottledNs = 0;
    bool quota = false;

    // The share of the time the threads wanted a processor that they had to wait for it, 0..1.
    double WaitShare() const;
    // Of a difference between two readings: how many processors stood idle on average, 0 when the
    // machine's ticks did not move.
    double IdleProcessors() const;
};

// What happened between two readings; a counter that went backwards (a thread that ended between
// them) counts as nothing rather than as a huge number. The number of processors is the later one.
ProcessorWait operator-(const ProcessorWait& after, const ProcessorWait& before);
ProcessorWait& operator+=(ProcessorWait& sum, const ProcessorWait& more);

class ProcessorWaitReader {
public:
    // Reads below the given files; the running system's by default.
    explicit ProcessorWaitReader(const SystemFiles& files);

    // Every thread of this process and of the given child processes (for example the encoder
    // while it runs), and the running time of the display server's threads when one is given.
    // Nothing when the kernel keeps no scheduler statistics (schedstat missing).
    std::optional<ProcessorWait> ReadProcess(const std::vector<pid_t>& children = {},
                                             std::optional<pid_t> displayServer = std::nullopt) const;
    // The throttled time of the process's quota group; nothing without a quota.
    std::optional<std::uint64_t> ReadQuotaThrottledNs() const;
    // The calling thread alone (/proc/thread-self), for a worker thread that reads its own wait.
    std::optional<ProcessorWait> ReadThisThread() const;
    // One process or thread by its folder under /proc ("self", "1234", "self/task/1235").
    std::optional<ProcessorWait> ReadTask(const std::string& procFolder) const;

private:
    std::optional<ProcessorWait> ReadThreadsOf(const std::string& procFolder) const;
    // Fills in the machine's steal, busy and idle ticks and its number of processors.
    void ReadMachineTicks(ProcessorWait& reading) const;

    const SystemFiles& files_;
    // The folder of the group whose quota is the tightest; empty without one.
    std::string quotaGroup_;
};

// The running system's reader.
const ProcessorWaitReader& SystemProcessorWait();

// The display server the program's windows go through, noted once at start when there is one
// (DisplayServerPid); none by default.
void SetDisplayServerProcess(std::optional<pid_t> pid);
std::optional<pid_t> DisplayServerProcess();

}  // namespace tarvok
