/*
 * Turns the kernel's text counters under /proc into ProcessorWait readings and does the arithmetic
 * on them. ReadTask reads one thread; ReadThreadsOf adds up a process's threads; ReadProcess joins
 * this process, its children and the display server, then puts the machine's ticks and the quota's
 * throttled time on top. The counters are running totals, so a caller takes two readings,
 * subtracts the earlier from the later, and asks the difference for WaitShare or IdleProcessors.
 * The reader's own state, the files and the quota group, is fixed at construction.
 */
#include "platform/processor_wait.h"

#include <sstream>
#include <string>

#include "platform/control_group.h"

namespace tarvok {
namespace {

// Unsigned subtraction would wrap: 5 after 9 gives 0 here, not a number near 2^64.
std::uint64_t Difference(std::uint64_t after, std::uint64_t before) { return after >= before ? after - before : 0; }

// "run_ns wait_ns timeslices" on one line.
bool ParseSchedstat(const std::string& text, ProcessorWait& reading)
{
    // Both numbers are parsed before either is added, so a malformed line leaves the reading as it
    // was. The third field is not needed.
    std::istringstream fields(text);
    std::uint64_t run = 0;
    std::uint64_t wait = 0;
    if (!(fields >> run >> wait)) return false;
    reading.runNs += run;
    reading.waitNs += wait;
    return true;
}

std::uint64_t InvoluntarySwitches(const std::string& status)
{
    // The "voluntary_ctxt_switches:" line cannot match, because the key includes the "non". The
    // number's leading white space is skipped by the stream; a missing key counts as 0 switches.
    static const std::string kKey = "nonvoluntary_ctxt_switches:";
    const std::size_t at = status.find(kKey);
    if (at == std::string::npos) return 0;
    std::istringstream value(status.substr(at + kKey.size()));
    std::uint64_t switches = 0;
    value >> switches;
    return switches;
}

}  // namespace

double ProcessorWait::WaitShare() const
{
    // Running 300 ns and waiting 100 ns gives 100 / 400 = 0.25; threads that wanted no time give 0
    // instead of a division by zero.
    const std::uint64_t wanted = runNs + waitNs;
    return wanted == 0 ? 0.0 : static_cast<double>(waitNs) / static_cast<double>(wanted);
}

double ProcessorWait::IdleProcessors() const
{
    // Every tick of the machine is busy, idle or stolen.
    const std::uint64_t allTicks = busyTicks + idleTicks + stealTicks;
    // With 8 processors, 300 busy, 100 idle and no stolen ticks, 8 * 100 / 400 = 2 processors
    // stood idle.
    return allTicks == 0 ? 0.0 : static_cast<double>(processors) * static_cast<double>(idleTicks) / static_cast<double>(allTicks);
}

ProcessorWait operator-(const ProcessorWait& after, const ProcessorWait& before)
{
    ProcessorWait delta;
    delta.runNs = Difference(after.runNs, before.runNs);
    delta.waitNs = Difference(after.waitNs, before.waitNs);
    delta.involuntarySwitches = Difference(after.involuntarySwitches, before.involuntarySwitches);
    delta.stealTicks = Difference(after.stealTicks, before.stealTicks);
    delta.busyTicks = Difference(after.busyTicks, before.busyTicks);
    delta.idleTicks = Difference(after.idleTicks, before.idleTicks);
    delta.processors = after.processors;
    delta.displayNs = Difference(after.displayNs, before.displayNs);
    // Both readings need the quota: with it in the later one only, the group's whole total so far
    // would pass for time throttled in between.
    delta.quota = after.quota && before.quota;
    delta.quotaThrottledNs = delta.quota ? Difference(after.quotaThrottledNs, before.quotaThrottledNs) : 0;
    return delta;
}

// The number of processors is not added: it describes the machine, and summing it over threads
// would multiply it.
ProcessorWait& operator+=(ProcessorWait& sum, const ProcessorWait& more)
{
    sum.runNs += more.runNs;
    sum.waitNs += more.waitNs;
    sum.involuntarySwitches += more.involuntarySwitches;
    sum.stealTicks += more.stealTicks;
    sum.busyTicks += more.busyTicks;
    sum.idleTicks += more.idleTicks;
    sum.displayNs += more.displayNs;
    sum.quotaThrottledNs += more.quotaThrottledNs;
    sum.quota = sum.quota || more.quota;
    return sum;
}

// Only a reference to the files is kept, so they must outlive the reader. The quota group is
// looked up once, here, and not again for later readings.
ProcessorWaitReader::ProcessorWaitReader(const SystemFiles& files) : files_(files), quotaGroup_(ReadControlGroupLimits(files).quotaGroup) {}

// The qualified name reaches the free function; unqualified, the member would hide it.
std::optional<std::uint64_t> ProcessorWaitReader::ReadQuotaThrottledNs() const { return tarvok::ReadQuotaThrottledNs(files_, quotaGroup_); }

std::optional<ProcessorWait> ProcessorWaitReader::ReadTask(const std::string& procFolder) const
{
    const std::optional<std::string> schedstat = files_.Read("/proc/" + procFolder + "/schedstat");
    ProcessorWait reading;
    if (!schedstat || !ParseSchedstat(*schedstat, reading)) return std::nullopt;
    // A missing status file does not fail the reading; its switches stay 0.
    if (const std::optional<std::string> status = files_.Read("/proc/" + procFolder + "/status")) {
        reading.involuntarySwitches = InvoluntarySwitches(*status);
    }
    return reading;
}

std::optional<ProcessorWait> ProcessorWaitReader::ReadThreadsOf(const std::string& procFolder) const
{
    // A process's own schedstat counts its first thread only: add up every thread.
    std::optional<ProcessorWait> sum;
    for (const std::string& thread : files_.List("/proc/" + procFolder + "/task")) {
        const std::optional<ProcessorWait> one = ReadTask(procFolder + "/task/" + thread);
        if (!one) continue;  // a thread that ended while the folder was read
        // The sum starts with the first readable thread, so a process without any yields nothing
        // rather than zeros.
        if (!sum) sum = ProcessorWait{};
        *sum += *one;
    }
    return sum;
}

void ProcessorWaitReader::ReadMachineTicks(ProcessorWait& reading) const
{
    // First line: "cpu  user nice system idle iowait irq softirq steal guest guest_nice"; the guest
    // columns are already part of user and nice. Then one "cpuN" line per processor.
    const std::optional<std::string> stat = files_.Read("/proc/stat");
    if (!stat) return;
    std::istringstream lines(*stat);
    std::string first;
    std::getline(lines, first);
    std::istringstream line(first);
    std::string label;
    line >> label;
    if (label != "cpu") return;
    std::uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    // The fields are assigned only once all eight have parsed; otherwise the ticks stay 0 and
    // IdleProcessors gives 0.
    if (!(line >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal)) return;
    reading.busyTicks = user + nice + system + irq + softirq;
    reading.stealTicks = steal;
    reading.idleTicks = idle + iowait;
    reading.processors = 0;
    // The processor lines follow the total directly, so counting ends at the first line of another
    // kind.
    for (std::string next; std::getline(lines, next) && next.rfind("cpu", 0) == 0;) {
        if (next.size() > 3 && next[3] >= '0' && next[3] <= '9') ++reading.processors;
    }
}

std::optional<ProcessorWait> ProcessorWaitReader::ReadProcess(const std::vector<pid_t>& children,
                                                              std::optional<pid_t> displayServer) const
{
    std::optional<ProcessorWait> reading = ReadThreadsOf("self");
    // This process's own threads are required; a child or display server that cannot be read is
    // merely left out.
    if (!reading) return std::nullopt;
    for (const pid_t child : children) {
        if (const std::optional<ProcessorWait> more = ReadThreadsOf(std::to_string(child))) *reading += *more;
    }
    if (displayServer) {
        // Kept apart from runNs, so the server's work does not enter WaitShare.
        if (const std::optional<ProcessorWait> server = ReadThreadsOf(std::to_string(*displayServer))) reading->displayNs = server->runNs;
    }
    ReadMachineTicks(*reading);
    if (const std::optional<std::uint64_t> throttled = ReadQuotaThrottledNs()) {
        reading->quotaThrottledNs = *throttled;
        reading->quota = true;
    }
    return reading;
}

std::optional<ProcessorWait> ProcessorWaitReader::ReadThisThread() const
{
    // The kernel resolves thread-self to whichever thread opens it, so the measured thread must
    // make this call itself. Display and quota fields stay unset.
    std::optional<ProcessorWait> reading = ReadTask("thread-self");
    if (reading) ReadMachineTicks(*reading);
    return reading;
}

const ProcessorWaitReader& SystemProcessorWait()
{
    // Declared before the reader, which refers to it: built first, destroyed last.
    static const RootedSystemFiles files("/");
    static const ProcessorWaitReader reader(files);
    return reader;
}

namespace {
// ReadProcess does not look here; its caller passes the pid in.
std::optional<pid_t> displayServerProcess;
}  // namespace

void SetDisplayServerProcess(std::optional<pid_t> pid) { displayServerProcess = pid; }

std::optional<pid_t> DisplayServerProcess() { return displayServerProcess; }

}  // namespace tarvok
