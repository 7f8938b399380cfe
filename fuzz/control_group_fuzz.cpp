// The control group reader and the conditions check's findings of it on a tree of files made from
// the input. Each line is "N:TEXT": the file N of the table below gets TEXT ("\n" in it is a line
// end); "<fifo>", "<ordner>" and "<geraet>" put a FIFO, a folder or a link to /dev/zero in its
// place. Nothing may wait on a file, no limit may come out as a zero or past what a machine has,
// the headroom never exceeds the limit, and no hidden character may reach a finding.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/outside_text.h"
#include "conditions/condition_checks.h"
#include "platform/control_group.h"
#include "platform/system_files.h"
#include "file_tree_lines.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using tarvok::fuzzing::Check;

constexpr std::array<const char*, 18> kFiles = {
    "/proc/self/cgroup",
    "/proc/self/mountinfo",
    "/sys/fs/cgroup/cpu.max",
    "/sys/fs/cgroup/job/cpu.max",
    "/sys/fs/cgroup/job/cpu.stat",
    "/sys/fs/cgroup/job/cpuset.cpus.effective",
    "/sys/fs/cgroup/job/memory.max",
    "/sys/fs/cgroup/job/memory.high",
    "/sys/fs/cgroup/job/memory.current",
    "/sys/fs/cgroup/job/memory.stat",
    "/sys/fs/cgroup/memory.max",
    "/sys/fs/cgroup/cpu/job/cpu.cfs_quota_us",
    "/sys/fs/cgroup/cpu/job/cpu.cfs_period_us",
    "/sys/fs/cgroup/cpu/job/cpu.stat",
    "/sys/fs/cgroup/memory/job/memory.limit_in_bytes",
    "/sys/fs/cgroup/memory/job/memory.usage_in_bytes",
    "/sys/fs/cgroup/cpuset/job/cpuset.cpus",
    "/proc/stat",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const tarvok::testing::ScratchFolder folder("fuzz-cgroup");
    const std::string& root = folder.Path();
    if (root.empty()) std::abort();
    std::error_code ec;
    fs::remove_all(root + "/proc", ec);
    fs::remove_all(root + "/sys", ec);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        tarvok::fuzzing::PutTreeLine(root, input.substr(start, end - start), kFiles);
        start = end + 1;
    }

    const tarvok::RootedSystemFiles files(root);
    const tarvok::ControlGroupLimits limits = tarvok::ReadControlGroupLimits(files);
    if (limits.quotaProcessors) {
        Check(std::isfinite(*limits.quotaProcessors) && *limits.quotaProcessors > 0);
        Check(limits.QuotaWholeProcessors().value_or(0) >= 1);
        Check(!limits.quotaGroup.empty());
    }
    if (limits.cpusetProcessors) Check(*limits.cpusetProcessors >= 1 && *limits.cpusetProcessors <= (1 << 20));
    if (limits.memoryLimitBytes) Check(*limits.memoryLimitBytes < (std::uint64_t{1} << 62));
    if (limits.memoryHeadroomBytes) Check(limits.memoryLimitBytes && *limits.memoryHeadroomBytes <= *limits.memoryLimitBytes);
    (void)tarvok::ReadQuotaThrottledNs(files, limits.quotaGroup);
    std::vector<tarvok::Finding> findings = tarvok::ControlGroupFindings(files, limits);
    if (const auto unreadable = tarvok::UnreadableGroupFinding(limits)) findings.push_back(*unreadable);
    for (const tarvok::Finding& finding : findings) Check(!tarvok::HasHiddenCharacters(finding.text));
    return 0;
}
