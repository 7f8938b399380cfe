/*
 * Lays out made-up copies of the kernel's control group files below a scratch folder and checks
 * the processor and memory limits read from them. A GroupTree writes the files, and its Limits()
 * runs the reader over them as if the scratch folder were the system's root, so the paths in the
 * results come back without that root. The scenarios cover the unified hierarchy, version one, an
 * absent mount table, a container's view and missing or odd files. The last test hands text
 * straight to the parsers, without a tree.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/control_group.h"
#include "scratch_folder.h"

namespace tarvok {
namespace {

constexpr std::uint64_t kMiB = 1048576;

// A tree of the files a process sees of its control groups, below a scratch root.
class GroupTree {
public:
    GroupTree() : root_("cgroup-tree") {}

    void Write(const std::string& path, const std::string& text) const
    {
        // The strings are joined rather than the paths: path's operator/ would drop the scratch
        // root, because the paths given here are absolute.
        const std::filesystem::path file = root_.Path() + path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text << "\n";
    }
    void WriteAll(const std::map<std::string, std::string>& files) const
    {
        for (const auto& [path, text] : files) Write(path, text);
    }
    // A FIFO where the file should be: there, but never read.
    void Fifo(const std::string& path) const
    {
        std::filesystem::create_directories(std::filesystem::path(root_.Path() + path).parent_path());
        ASSERT_EQ(::mkfifo((root_.Path() + path).c_str(), 0600), 0);
    }
    ControlGroupLimits Limits() const { return ReadControlGroupLimits(RootedSystemFiles(root_.Path())); }
    const std::string& Root() const { return root_.Path(); }

private:
    testing::ScratchFolder root_;
};

// A process in /app/job of the unified hierarchy, mounted where systemd mounts it.
constexpr const char* kUnifiedMountinfo =
    "25 1 0:22 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 rw,nsdelegate\n"
    "30 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";

// A process in /job of v1's cpu,cpuacct and memory hierarchies; the cpuset one has it at its root.
constexpr const char* kV1Mountinfo =
    "31 25 0:27 / /sys/fs/cgroup/cpu,cpuacct rw,nosuid shared:9 - cgroup cgroup rw,cpu,cpuacct\n"
    "32 25 0:28 / /sys/fs/cgroup/memory rw,nosuid shared:10 - cgroup cgroup rw,memory\n"
    "33 25 0:29 / /sys/fs/cgroup/cpuset rw,nosuid shared:11 - cgroup cgroup rw,cpuset\n";
// Each hierarchy has its own line and its own path: cpuset is at / while memory and cpu are at
// /job. The systemd line and the 0:: line have no mount in kV1Mountinfo.
constexpr const char* kV1Cgroup = "5:memory:/job\n4:cpuset:/\n3:cpu,cpuacct:/job\n1:name=systemd:/job\n0::/job\n";

TEST(ControlGroup, UnifiedHierarchyTakesTheTightestOfTheGroupAndEveryGroupAboveIt)
{
    const GroupTree tree;
    tree.WriteAll({
        {"/proc/self/cgroup", "0::/app/job"},
        {"/proc/self/mountinfo", kUnifiedMountinfo},
        {"/sys/fs/cgroup/cgroup.controllers", "cpuset cpu memory"},
        // The group's own quota is looser than its parent's: the parent's half processor counts.
        {"/sys/fs/cgroup/app/job/cpu.max", "150000 100000"},
        {"/sys/fs/cgroup/app/cpu.max", "50000 100000"},
        {"/sys/fs/cgroup/cpu.max", "max 100000"},
        {"/sys/fs/cgroup/app/job/cpuset.cpus.effective", "0-1,4"},
        {"/sys/fs/cgroup/app/cpuset.cpus.effective", "0-7"},
        // 900 MiB on the group, 600 MiB high on its parent: 600 MiB is the limit. The parent uses
        // 500 MiB of which 80 MiB are file cache the kernel drops first, the group 300 MiB of its 900.
        {"/sys/fs/cgroup/app/job/memory.max", std::to_string(900 * kMiB)},
        {"/sys/fs/cgroup/app/job/memory.high", "max"},
        {"/sys/fs/cgroup/app/job/memory.current", std::to_string(300 * kMiB)},
        {"/sys/fs/cgroup/app/memory.max", "max"},
        {"/sys/fs/cgroup/app/memory.high", std::to_string(600 * kMiB)},
        {"/sys/fs/cgroup/app/memory.current", std::to_string(500 * kMiB)},
        {"/sys/fs/cgroup/app/memory.stat", "anon 1\ninactive_file " + std::to_string(80 * kMiB) + "\nactive_file 7"},
        {"/sys/fs/cgroup/app/cpu.stat", "usage_usec 100\nthrottled_usec 1500\nnr_throttled 3"},
    });
    const ControlGroupLimits limits = tree.Limits();
    ASSERT_TRUE(limits.quotaProcessors.has_value());
    // 150000 / 100000 is 1.5 processors and 50000 / 100000 is 0.5; the root's max sets no quota,
    // so the smallest is 0.5.
    EXPECT_DOUBLE_EQ(*limits.quotaProcessors, 0.5);
    EXPECT_EQ(limits.quotaGroup, "/sys/fs/cgroup/app");
    // Whole processors are rounded up: 0.5 gives 1 here and 2.5 gives 3 in the version one test.
    EXPECT_EQ(limits.QuotaWholeProcessors(), 1);
    // 0-1,4 names the processors 0, 1 and 4. The group's own list counts, not the parent's wider
    // 0-7.
    EXPECT_EQ(limits.cpusetProcessors, 3);
    EXPECT_EQ(limits.memoryLimitBytes, 600 * kMiB);
    // Headroom is worked out for each group with a limit, and the smallest counts. The group
    // leaves 900 - 300 = 600 MiB. For the parent the cache is first taken off its use, 500 - 80 =
    // 420, which leaves 600 - 420 = 180 MiB.
    EXPECT_EQ(limits.memoryHeadroomBytes, (600 - 420) * kMiB) << "the parent leaves less than the group's own 600 MiB";
    EXPECT_TRUE(limits.unreadable.empty());
    // 1500 microseconds become 1500 * 1000 = 1500000 nanoseconds. quotaGroup leads to the parent's
    // cpu.stat, because the parent is the group whose quota counted.
    EXPECT_EQ(ReadQuotaThrottledNs(RootedSystemFiles(tree.Root()), limits.quotaGroup), 1500000u) << "microseconds in v2";
}

TEST(ControlGroup, VersionOneHierarchiesFromTheMountTableWithTheirNoLimitValue)
{
    const GroupTree tree;
    tree.WriteAll({
        {"/proc/self/cgroup", kV1Cgroup},
        {"/proc/self/mountinfo", kV1Mountinfo},
        {"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "250000"},
        {"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000"},
        {"/sys/fs/cgroup/cpu,cpuacct/job/cpu.stat", "nr_periods 10\nnr_throttled 4\nthrottled_time 48000000"},
        {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1"},
        {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000"},
        {"/sys/fs/cgroup/memory/job/memory.limit_in_bytes", std::to_string(550 * kMiB)},
        {"/sys/fs/cgroup/memory/job/memory.usage_in_bytes", std::to_string(100 * kMiB)},
        {"/sys/fs/cgroup/memory/job/memory.stat", "cache 5\ninactive_file 1\ntotal_inactive_file " + std::to_string(20 * kMiB)},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712"},
        {"/sys/fs/cgroup/memory/memory.usage_in_bytes", std::to_string(9000 * kMiB)},
        {"/sys/fs/cgroup/cpuset/cpuset.cpus", "0-15"},
    });
    const ControlGroupLimits limits = tree.Limits();
    EXPECT_DOUBLE_EQ(limits.quotaProcessors.value_or(0), 2.5);
    EXPECT_EQ(limits.QuotaWholeProcessors(), 3);
    EXPECT_EQ(limits.quotaGroup, "/sys/fs/cgroup/cpu,cpuacct/job");
    EXPECT_EQ(limits.cpusetProcessors, 16);
    EXPECT_EQ(limits.memoryLimitBytes, 550 * kMiB) << "the root's huge value is no limit";
    // The use is 100 - 20 = 80 MiB, so 470 MiB are left. The cache comes from total_inactive_file,
    // which includes the groups below; the plain inactive_file of 1 byte would leave only about
    // 450 MiB.
    EXPECT_EQ(limits.memoryHeadroomBytes, (550 - 80) * kMiB);
    EXPECT_EQ(ReadQuotaThrottledNs(RootedSystemFiles(tree.Root()), limits.quotaGroup), 48000000u) << "nanoseconds in v1";
}

TEST(ControlGroup, WithoutAMountTableTheUsualLayoutAndAContainersViewOfItsOwnPart)
{
    {
        // Without mountinfo each controller is looked for in a folder of its own name below
        // /sys/fs/cgroup.
        const GroupTree tree;
        tree.WriteAll({
            {"/proc/self/cgroup", "4:memory:/job\n1:cpu:/job"},
            {"/sys/fs/cgroup/cpu/job/cpu.cfs_quota_us", "50000"},
            {"/sys/fs/cgroup/cpu/job/cpu.cfs_period_us", "100000"},
            {"/sys/fs/cgroup/memory/job/memory.limit_in_bytes", std::to_string(600 * kMiB)},
        });
        const ControlGroupLimits limits = tree.Limits();
        EXPECT_DOUBLE_EQ(limits.quotaProcessors.value_or(0), 0.5);
        EXPECT_EQ(limits.memoryLimitBytes, 600 * kMiB);
        EXPECT_EQ(limits.memoryHeadroomBytes, 600 * kMiB) << "no use known: the whole limit is left";
    }
    {
        // A container sees its own group mounted as the hierarchy's root.
        const GroupTree tree;
        tree.WriteAll({
            {"/proc/self/cgroup", "0::/docker/abc"},
            {"/proc/self/mountinfo", "40 30 0:30 /docker/abc /sys/fs/cgroup ro,nosuid - cgroup2 cgroup rw"},
            {"/sys/fs/cgroup/cpu.max", "50000 100000"},
            {"/sys/fs/cgroup/memory.max", std::to_string(600 * kMiB)},
            {"/sys/fs/cgroup/memory.current", std::to_string(200 * kMiB)},
        });
        // The mount's root field is /docker/abc, the same as the process's group. Taking it off
        // the group path leaves the mount point itself, so the files are read from /sys/fs/cgroup
        // and not from /sys/fs/cgroup/docker/abc.
        const ControlGroupLimits limits = tree.Limits();
        EXPECT_DOUBLE_EQ(limits.quotaProcessors.value_or(0), 0.5);
        EXPECT_EQ(limits.quotaGroup, "/sys/fs/cgroup");
        EXPECT_EQ(limits.memoryHeadroomBytes, 400 * kMiB);
    }
}

TEST(ControlGroup, MissingGroupsAndFilesAreNoLimitAndAFileThatCannotBeReadIsNamed)
{
    const GroupTree none;
    const ControlGroupLimits nothing = none.Limits();
    EXPECT_FALSE(nothing.quotaProcessors || nothing.cpusetProcessors || nothing.memoryLimitBytes || nothing.memoryHeadroomBytes);
    EXPECT_TRUE(nothing.unreadable.empty());

    const GroupTree tree;
    tree.WriteAll({
        {"/proc/self/cgroup", "0::/job"},
        {"/proc/self/mountinfo", kUnifiedMountinfo},
        {"/sys/fs/cgroup/job/memory.max", "0x100"},  // not the kernel's: no limit, not a zero
        {"/sys/fs/cgroup/memory.max", ""},
    });
    // The FIFO has no writer, so a plain blocking open for reading would wait forever inside
    // Limits().
    tree.Fifo("/sys/fs/cgroup/job/cpu.max");
    const ControlGroupLimits limits = tree.Limits();
    EXPECT_FALSE(limits.quotaProcessors.has_value());
    EXPECT_FALSE(limits.memoryLimitBytes.has_value());
    // Only the FIFO is listed: the two memory.max files could be read and merely hold no usable
    // number.
    EXPECT_EQ(limits.unreadable, std::vector<std::string>{"/sys/fs/cgroup/job/cpu.max"});
    EXPECT_FALSE(ReadQuotaThrottledNs(RootedSystemFiles(tree.Root()), limits.quotaGroup).has_value());

    // A group path that climbs out of the hierarchy is not followed.
    const GroupTree climbing;
    climbing.WriteAll({
        {"/proc/self/cgroup", "0::/../../etc"},
        {"/proc/self/mountinfo", kUnifiedMountinfo},
        {"/etc/cpu.max", "1 100000"},
    });
    EXPECT_FALSE(climbing.Limits().quotaProcessors.has_value());
}

TEST(ControlGroup, ParsersTakeOnlyWhatTheKernelWrites)
{
    struct Quota {
        const char* text;
        std::optional<double> processors;
    };
    // A quota without a period takes the kernel's default of 100000, so 200000 alone gives 2.0. A
    // zero quota or period, a minus sign, an exponent or a third number yields no quota instead of
    // a guessed one.
    for (const Quota& c : {Quota{"50000 100000", 0.5}, Quota{"max 100000", std::nullopt}, Quota{"200000", 2.0}, Quota{"0 100000", std::nullopt},
                           Quota{"50000 0", std::nullopt}, Quota{"-5 100000", std::nullopt}, Quota{"5e4 100000", std::nullopt},
                           Quota{"1 2 3", std::nullopt}, Quota{"", std::nullopt}}) {
        EXPECT_EQ(ParseCpuMax(c.text), c.processors) << c.text;
    }
    EXPECT_EQ(ParseCfsQuota("-1\n", "100000\n"), std::nullopt);
    EXPECT_EQ(ParseCfsQuota("50000\n", "100000\n"), 0.5);
    EXPECT_EQ(ParseCfsQuota("50000", "-1"), std::nullopt);

    struct List {
        const char* text;
        std::optional<int> count;
    };
    // Ranges include both ends: 0-3 is 4, 8 is 1 and 10-11 is 2, together 7. A reversed, open or
    // empty part makes the whole list invalid, and so does a range as large as 0-99999999.
    for (const List& c : {List{"0-3,8,10-11\n", 7}, List{"5", 1}, List{"", std::nullopt}, List{"3-1", std::nullopt}, List{"0-", std::nullopt},
                          List{"0-99999999", std::nullopt}, List{"a", std::nullopt}, List{"0,,1", std::nullopt}}) {
        EXPECT_EQ(CountProcessorList(c.text), c.count) << c.text;
    }
    EXPECT_EQ(ParseMemoryLimit("629145600\n"), 629145600u);
    EXPECT_EQ(ParseMemoryLimit("max\n"), std::nullopt);
    // This number still fits in 64 bits, so it has to be recognised as no limit by its value; the
    // next one overflows.
    EXPECT_EQ(ParseMemoryLimit("9223372036854771712"), std::nullopt);
    EXPECT_EQ(ParseMemoryLimit("99999999999999999999999"), std::nullopt) << "past 64 bits";
    EXPECT_EQ(ParseKeyedValue("nr_periods 3\nthrottled_usec 7\n", "throttled_usec"), 7u);
    // The key has to match up to the space: a longer name that begins with it does not count.
    EXPECT_EQ(ParseKeyedValue("throttled_usec_x 7\n", "throttled_usec"), std::nullopt);

    // The mount table writes a space in a path as \040, which has to be turned back. The tmpfs
    // line is dropped, and rw is kept out of the controllers because it is a mount option.
    const std::vector<CgroupMount> mounts =
        ParseCgroupMounts("1 2 0:1 / /sys/fs/cgroup/my\\040groups rw - cgroup cgroup rw,cpu,cpuacct\n1 2 0:1 / /x rw - tmpfs t rw\n");
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(mounts[0].mountPoint, "/sys/fs/cgroup/my groups");
    EXPECT_EQ(mounts[0].controllers, (std::vector<std::string>{"cpu", "cpuacct"}));
}

}  // namespace
}  // namespace tarvok
