// The control group reader and the conditions check's findings of it on a tree of files made from
// the input. Each line is "N:TEXT": the file N of the table below gets TEXT ("\n" in it is a line
// end); "<fifo>" and "<ordner>" put a FIFO or a folder in its place. Nothing may wait on a file, no
// limit may come out as a zero or past what a machine has, the headroom never exceeds the limit,
// and no hidden character may reach a finding.
#include <sys/stat.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/outside_text.h"
#include "conditions/condition_checks.h"
#include "platform/control_group.h"
#include "platform/system_files.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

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

// Writes one line's file below the root; the path comes from the table only.
void Put(const std::string& root, std::string_view line)
{
    const std::size_t colon = line.find(':');
    std::size_t index = 0;
    if (colon == std::string_view::npos || std::from_chars(line.data(), line.data() + colon, index).ptr != line.data() + colon) return;
    if (index >= kFiles.size()) return;
    const fs::path file = root + kFiles[index];
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::remove_all(file, ec);
    const std::string_view text = line.substr(colon + 1);
    if (text == "<fifo>") {
        ::mkfifo(file.c_str(), 0600);
    } else if (text == "<ordner>") {
        fs::create_directory(file, ec);
    } else {
        std::string content;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text.substr(i, 2) == "\\n") {
                content += '\n';
                ++i;
            } else {
                content += text[i];
            }
        }
        std::ofstream(file, std::ios::binary) << content;
    }
}

void Check(bool holds)
{
    if (!holds) std::abort();
}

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
        Put(root, input.substr(start, end - start));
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
