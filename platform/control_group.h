#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_files.h"

namespace tarvok {

// The limits the kernel's control groups put on this process (a container's --cpus and --memory,
// a systemd slice's CPUQuota= and MemoryMax=), read below the system root: the process's groups
// from /proc/self/cgroup, the hierarchies' mount points from /proc/self/mountinfo, then the files
// of its group and of every group above it up to the hierarchy's root (the tightest counts).
// cgroup v2: cpu.max, cpuset.cpus.effective, memory.max, memory.high, memory.current, memory.stat,
// cpu.stat; cgroup v1: cpu.cfs_quota_us with cpu.cfs_period_us, cpuset.cpus,
// memory.limit_in_bytes, memory.usage_in_bytes, memory.stat, cpu.stat. A file that is missing or
// cannot be read is no limit, never a zero; one that is there but cannot be read is named once in
// `unreadable`.
struct ControlGroupLimits {
    // The processors the quota allows (quota ÷ period of the tightest group, 0.5 for half a
    // processor) and the folder of that group, whose cpu.stat counts the throttled time.
    std::optional<double> quotaProcessors;
    std::string quotaGroup;
    // How many processors the processor set of the group allows.
    std::optional<int> cpusetProcessors;
    // The tightest memory limit (memory.max, memory.high or memory.limit_in_bytes), and what it
    // still leaves: the smallest of limit less use over the groups with a limit, where the use
    // leaves out the file cache the kernel would drop first (inactive_file of memory.stat).
    std::optional<std::uint64_t> memoryLimitBytes;
    std::optional<std::uint64_t> memoryHeadroomBytes;
    // Files of the groups that are there but could not be read (full paths below the root).
    std::vector<std::string> unreadable;

    // The whole processors the quota allows, rounded up (1 for 0.5); nothing without a quota.
    std::optional<int> QuotaWholeProcessors() const;
};

// Reads the limits of the running process below the given files (the system root's in the program).
ControlGroupLimits ReadControlGroupLimits(const SystemFiles& files);

// The time the kernel held the quota's group back so far (cpu.stat: throttled_usec in cgroup v2,
// throttled_time in nanoseconds in v1), in nanoseconds; nothing when the group or its count
// cannot be read.
std::optional<std::uint64_t> ReadQuotaThrottledNs(const SystemFiles& files, const std::string& quotaGroup);

// The limits below the system root, read once for the whole program (they do not change while it
// runs, their headroom is read anew by ReadMemoryHeadroom).
const ControlGroupLimits& ProcessLimits();
// The memory the tightest group still leaves now, below the system root; nothing without a limit.
std::optional<std::uint64_t> ReadMemoryHeadroom();
// The throttled time of the process's quota group below the system root; nothing without a quota.
std::optional<std::uint64_t> ReadProcessThrottledNs();

// The parsers of the groups' files, for the reader and its fuzz target. Each takes the file's
// text as the kernel (or anyone writing below the root) left it and gives nothing for text that
// is not what the kernel writes.

// One line of /proc/self/cgroup: "4:memory:/docker/abc" or "0::/user.slice" (empty controllers).
struct CgroupMembership {
    std::vector<std::string> controllers;  // empty for the v2 hierarchy; "name=systemd" kept as is
    std::string path;
};
std::vector<CgroupMembership> ParseCgroupMemberships(std::string_view text);

// One control group mount of /proc/self/mountinfo: where it is mounted, the folder of the
// hierarchy it shows ("/" unless a container sees only its own part), v2 or v1 and for v1 the
// controllers its options name.
struct CgroupMount {
    std::string mountPoint;
    std::string root;
    bool unified = false;
    std::vector<std::string> controllers;
};
std::vector<CgroupMount> ParseCgroupMounts(std::string_view mountinfo);

// "50000 100000" or "max 100000" (cpu.max): the processors allowed; nothing for "max".
std::optional<double> ParseCpuMax(std::string_view text);
// v1 cpu.cfs_quota_us and cpu.cfs_period_us: nothing for -1 or a zero period.
std::optional<double> ParseCfsQuota(std::string_view quota, std::string_view period);
// A processor list "0-3,8,10-11": how many it names; nothing for an empty or malformed one.
std::optional<int> CountProcessorList(std::string_view text);
// memory.max, memory.high, memory.limit_in_bytes: nothing for "max" or v1's "no limit" (any value
// of 2^62 bytes or more, the page counter's largest rounded to pages).
std::optional<std::uint64_t> ParseMemoryLimit(std::string_view text);
// A file of one unsigned decimal number (memory.current, memory.usage_in_bytes).
std::optional<std::uint64_t> ParseCount(std::string_view text);
// The value of a "key value" line of a flat keyed file (cpu.stat, memory.stat).
std::optional<std::uint64_t> ParseKeyedValue(std::string_view text, std::string_view key);

}  // namespace tarvok
