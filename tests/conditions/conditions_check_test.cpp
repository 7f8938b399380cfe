/*
 * Feeds invented kernel files to ConditionsCheck and compares the findings it returns. Each table
 * row starts from QuietMachine, applies its own changes, then runs the check with a sleep callback
 * that swaps in the files of the second sample, so no test waits for real time. Findings are
 * flattened to "Severity kind" and compared in order. The tests after the table call Run directly:
 * for missing and garbled files, for the exact wording of group limits, and for what one check
 * remembers from one Run to the next.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "conditions/conditions_check.h"
#include "fixed_system_files.h"
#include "scratch_folder.h"

namespace tarvok::testing {
namespace {

using Files = std::map<std::string, std::string>;

// Declared 64 bits wide, so products such as 600 * kMiB = 629145600 are formed in 64 bits whatever
// the type of the other factor.
constexpr std::uint64_t kMiB = 1u << 20;

const std::string kCpu0 = "/sys/devices/system/cpu/cpu0";
// The first sample, which the later ones are measured against: user 1000, system 500, idle 8000,
// I/O wait 100. Only differences count, so the later strings must never fall below these numbers.
const std::string kStatBefore = "cpu  1000 0 500 8000 100 0 0 0 0 0\ncpu0 500 0 250 4000 50 0 0 0 0 0\n";
// 200 ticks later: 10 working, 190 idle.
const std::string kStatQuiet = "cpu  1005 0 505 8190 100 0 0 0 0 0\ncpu0 503 0 252 4095 50 0 0 0 0 0\n";
// 200 ticks later: 100 working.
const std::string kStatBusy = "cpu  1080 0 520 8100 100 0 0 0 0 0\ncpu0 540 0 260 4050 50 0 0 0 0 0\n";
// The process name holds a space and parentheses of its own, so the fields can be counted only
// from the last ")". User time is 20 ticks and system time 5.
const std::string kSelfStat = "4242 (tarvok (gl)) S 1 4242 4242 0 -1 4194304 100 0 0 0 20 5 0 0 20 0 3 0 100 0 0\n";
// Against kSelfStat this is (110 - 20) + (15 - 5) = 100 ticks, exactly the work kStatBusy adds.
// Taking our own share off leaves nothing for other programs, so that row expects no finding.
const std::string kSelfStatBusy = "4242 (tarvok (gl)) S 1 4242 4242 0 -1 4194304 100 0 0 0 110 15 0 0 20 0 3 0 100 0 0\n";

// An idle laptop on mains, bare hardware, governor "performance", nothing throttled.
Files QuietMachine()
{
    // Some entries are traps that must stay silent. policy0 says "powersave" while cpu0 says
    // "performance"; the throttle counts are above zero but do not rise; MemFree is 1000 kB, yet
    // MemAvailable is 8388608 kB = 8192 MB, so a block of 512 MB fits. The mount on /mnt/nas must
    // not claim /mnt/nasse, which only shares its first letters and belongs to the ext4 root.
    return {
        {"/proc/stat", kStatBefore},
        {"/proc/self/stat", kSelfStat},
        {kCpu0 + "/cpufreq/scaling_governor", "performance\n"},
        {kCpu0 + "/cpufreq/scaling_available_governors", "performance powersave\n"},
        {kCpu0 + "/thermal_throttle/core_throttle_count", "7\n"},
        {kCpu0 + "/thermal_throttle/package_throttle_count", "3\n"},
        {"/sys/devices/system/cpu/cpufreq/policy0/scaling_governor", "powersave\n"},
        {"/sys/class/power_supply/AC/type", "Mains\n"},
        {"/sys/class/power_supply/AC/online", "1\n"},
        {"/sys/class/power_supply/BAT0/type", "Battery\n"},
        {"/sys/class/power_supply/BAT0/status", "Charging\n"},
        {"/proc/cpuinfo", "processor\t: 0\nflags\t\t: fpu vme sse sse2 avx2\n\nprocessor\t: 1\nflags\t\t: fpu vme sse sse2 avx2\n"},
        {"/sys/class/dmi/id/sys_vendor", "LENOVO\n"},
        {"/sys/class/dmi/id/product_name", "20HRCTO1WW\n"},
        {"/proc/self/mountinfo",
         "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
         "23 22 0:21 / /tmp rw,nosuid shared:2 - tmpfs tmpfs rw\n"
         "24 22 0:40 / /mnt/nas rw,relatime shared:3 - nfs4 nas:/export rw\n"
         "25 22 0:41 / /mnt/kiste rw shared:4 - fuse.sshfs kiste: rw\n"},
        {"/proc/meminfo", "MemTotal:       16384000 kB\nMemFree:   1000 kB\nMemAvailable:    8388608 kB\n"},
    };
}

// A container of half a processor and 600 MB in /job of the unified hierarchy, using `usedMiB`.
Files Container(std::uint64_t usedMiB)
{
    // The quota is 50000 / 100000 = 0.5 processors. What is free is 600 - usedMiB: 100 leaves 500
    // MB, 300 leaves 300 MB, too little for a block of 512 MB, and 0 leaves 600 MB, which is
    // enough. The mountinfo here replaces the quiet machine's as a whole, since files are merged
    // by path and not by line.
    return {
        {"/proc/self/cgroup", "0::/job\n"},
        {"/proc/self/mountinfo", "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                                 "30 22 0:26 / /sys/fs/cgroup rw,nosuid shared:5 - cgroup2 cgroup2 rw,nsdelegate\n"},
        {"/sys/fs/cgroup/job/cpu.max", "50000 100000\n"},
        {"/sys/fs/cgroup/job/memory.max", std::to_string(600 * kMiB) + "\n"},
        {"/sys/fs/cgroup/job/memory.current", std::to_string(usedMiB * kMiB) + "\n"},
    };
}

// Takes the first map by value, so the caller's stays as it was. On a path found in both, `more`
// wins.
Files With(Files files, const Files& more)
{
    // An empty text is stored here as an empty file; only the table's apply turns it into a
    // removal.
    for (const auto& [path, text] : more) files[path] = text;
    return files;
}

// Two processors' caches as the kernel lists them: L1 and L2 of each, one L3 of the given size
// ("96M") shared by both.
Files Caches(const std::string& l3)
{
    Files files;
    // The loop variable is a std::string, not a const char*, because the path below is joined with
    // + from a literal.
    for (const std::string cpu : {"0", "1"}) {
        const std::string folder = "/sys/devices/system/cpu/cpu" + cpu + "/cache/";
        // Captures by reference: `files` collects the entries of both processors, while `folder`
        // is the one of the current pass.
        const auto index = [&](const std::string& n, const char* level, const char* type, const std::string& size, const std::string& shared) {
            files[folder + "index" + n + "/level"] = std::string(level) + "\n";
            files[folder + "index" + n + "/type"] = std::string(type) + "\n";
            files[folder + "index" + n + "/size"] = size + "\n";
            files[folder + "index" + n + "/shared_cpu_list"] = shared + "\n";
        };
        index("0", "1", "Data", "48K", cpu);
        index("1", "1", "Instruction", "32K", cpu);
        index("2", "2", "Unified", "1024K", cpu);
        // Both processors list the same L3, as on a real machine. It has to count once: "96M" is
        // expected as 96 MB in the finding, not as 192. Against kRamBuffers, 96 MB holds the 20 MB
        // of copy buffers and the 16 MB ring, 16384K just holds the ring, so an equal size counts
        // as fitting, and 12M holds neither.
        index("3", "3", "Unified", l3, "0-1");
    }
    return files;
}

// What the RAM test asks of the check: its copy buffers and its ring against the caches.
constexpr RamWorkingSet kRamBuffers{20 * kMiB, 16 * kMiB};

// A laptop's processor under the given driver, governor "powersave", with its platform profile and
// energy preference (an empty one is missing).
Files LaptopIn(const std::string& driver, const std::string& profile, const std::string& preference)
{
    // The quiet machine's list of available governors stays in place and still offers
    // "performance". A row that expects no governor finding therefore gets its silence from the
    // driver, not from a lack of choice. Empty texts passed in for profile or preference make
    // apply remove the file.
    return {{kCpu0 + "/cpufreq/scaling_driver", driver},
            {kCpu0 + "/cpufreq/scaling_governor", "powersave"},
            {"/sys/firmware/acpi/platform_profile", profile},
            {kCpu0 + "/cpufreq/energy_performance_preference", preference}};
}

// One case of the table. The members are filled by position, so their order must match the rows;
// textPart has a default and may be left out.
struct Row {
    const char* name;
    Files changes;            // over the quiet machine; an empty text removes the file
    Files afterSample;        // what the files hold once the sample has waited
    // A default request names no renderer, folder, block or RAM buffers, so the findings of such a
    // row come from the machine's files alone.
    ConditionRequest request;
    std::vector<std::string> expected;  // "Severity kind", warnings first
    std::string textPart = {};          // found in the first finding's text
};

const std::vector<Row>& Table()
{
    // Each row states only its difference from the quiet machine, and its expected list is
    // complete: an additional finding fails the row as much as a missing one. Example "busy": the
    // second sample is 200 ticks later, (1080 - 1000) + (520 - 500) = 100 of them working, hence
    // the 50 % in its text. Rows that leave afterSample empty read the same /proc/stat twice; 0
    // ticks have passed, and that must not count as busy.
    static const std::vector<Row> rows = {
        {"quiet", {}, {{"/proc/stat", kStatQuiet}}, {}, {}},
        {"busy", {}, {{"/proc/stat", kStatBusy}}, {}, {"Warnung busy"}, "50 % der Prozessorzeit"},
        {"busy with our own work", {}, {{"/proc/stat", kStatBusy}, {"/proc/self/stat", kSelfStatBusy}}, {}, {}},
        {"governor powersave", {{kCpu0 + "/cpufreq/scaling_governor", "powersave"}}, {}, {}, {"Hinweis governor"},
         "„powersave“ statt „performance“"},
        {"governor without performance on offer",
         {{kCpu0 + "/cpufreq/scaling_governor", "schedutil"}, {kCpu0 + "/cpufreq/scaling_available_governors", "schedutil"}},
         {},
         {},
         {}},
        // Laptops: pstate drivers in their active mode run "powersave" as their normal setting; the
        // platform profile and the energy preference are what slow them.
        {"laptop intel_pstate active balanced", LaptopIn("intel_pstate", "balanced", "balance_performance"), {}, {}, {}},
        {"laptop amd-pstate-epp active balanced", LaptopIn("amd-pstate-epp", "balanced", "balance_performance"), {}, {}, {}},
        {"laptop intel_pstate low-power with preference power", LaptopIn("intel_pstate", "low-power", "power"), {}, {},
         {"Warnung power-profile"}, "Energieprofil low-power: der Prozessor taktet gedrosselt (Energievorgabe der Prozessoren: power)"},
        {"laptop amd-pstate-epp quiet", LaptopIn("amd-pstate-epp", "quiet", "balance_performance"), {}, {}, {"Warnung power-profile"},
         "Energieprofil quiet: der Prozessor taktet gedrosselt, die Ergebnisse"},
        {"laptop performance profile", LaptopIn("intel_pstate", "performance", "performance"), {}, {}, {}},
        {"energy preference power alone", LaptopIn("amd-pstate-epp", "", "power"), {}, {}, {"Warnung power-profile"},
         "Energievorgabe power: der Prozessor taktet gedrosselt"},
        {"energy preference balance_power alone", LaptopIn("intel_pstate", "", "balance_power"), {}, {}, {"Hinweis power-profile"}},
        {"intel_pstate says active", {{"/sys/devices/system/cpu/intel_pstate/status", "active"}, {kCpu0 + "/cpufreq/scaling_governor", "powersave"}},
         {}, {}, {}},
        {"amd_pstate says active", {{"/sys/devices/system/cpu/amd_pstate/status", "active"}, {kCpu0 + "/cpufreq/scaling_governor", "powersave"}},
         {}, {}, {}},
        {"amd_pstate guided", {{"/sys/devices/system/cpu/amd_pstate/status", "guided"}, {kCpu0 + "/cpufreq/scaling_governor", "powersave"}},
         {}, {}, {"Hinweis governor"}},
        {"a profile of another name is not named", LaptopIn("intel_pstate", "custom", "balance_performance"), {}, {}, {}},
        // Other drivers follow the governor: "powersave" holds the lowest clock.
        {"acpi-cpufreq powersave", LaptopIn("acpi-cpufreq", "", ""), {}, {}, {"Hinweis governor"}, "bei seinem niedrigsten Takt"},
        {"intel_pstate passive powersave", LaptopIn("intel_cpufreq", "balanced", ""), {}, {}, {"Hinweis governor"}},
        {"acpi-cpufreq schedutil", {{kCpu0 + "/cpufreq/scaling_driver", "acpi-cpufreq"}, {kCpu0 + "/cpufreq/scaling_governor", "schedutil"}},
         {}, {}, {"Hinweis governor"}, "erst unter Last"},
        {"boost off", {{"/sys/devices/system/cpu/cpufreq/boost", "0"}}, {}, {}, {"Warnung boost-off"}},
        {"boost on", {{"/sys/devices/system/cpu/cpufreq/boost", "1"}, {"/sys/devices/system/cpu/intel_pstate/no_turbo", "0"}}, {}, {}, {}},
        {"turbo off", {{"/sys/devices/system/cpu/intel_pstate/no_turbo", "1"}}, {}, {}, {"Warnung boost-off"}},
        {"boost off in one policy", {{"/sys/devices/system/cpu/cpufreq/policy0/boost", "0"}}, {}, {}, {"Warnung boost-off"}},
        {"throttle rising", {}, {{kCpu0 + "/thermal_throttle/core_throttle_count", "9"}}, {}, {"Warnung throttle"}},
        {"throttle standing", {}, {{kCpu0 + "/thermal_throttle/core_throttle_count", "7"}}, {}, {}},
        {"on battery", {{"/sys/class/power_supply/AC/online", "0"}, {"/sys/class/power_supply/BAT0/status", "Discharging"}},
         {}, {}, {"Warnung battery"}},
        {"mains offline, battery reports no status", {{"/sys/class/power_supply/AC/online", "0"}, {"/sys/class/power_supply/BAT0/status", ""}},
         {}, {}, {"Warnung battery"}},
        {"mouse battery discharging on mains",
         {{"/sys/class/power_supply/hidpp_battery_0/type", "Battery"},
          {"/sys/class/power_supply/hidpp_battery_0/scope", "Device"},
          {"/sys/class/power_supply/hidpp_battery_0/status", "Discharging"}},
         {}, {}, {}},
        {"software renderer llvmpipe", {}, {}, {.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)"}, {"Warnung software-renderer"},
         "„llvmpipe (LLVM 15.0.6, 256 bits)“"},
        {"software renderer softpipe", {}, {}, {.renderer = "softpipe"}, {"Warnung software-renderer"}},
        {"software rasterizer", {}, {}, {.renderer = "Software Rasterizer"}, {"Warnung software-renderer"}},
        {"hardware renderer", {}, {}, {.renderer = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}, {}},
        {"hardware renderer of a virtual card", {}, {}, {.renderer = "SVGA3D; build: RELEASE; LLVM;"}, {}},
        {"hypervisor flag", {{"/proc/cpuinfo", "processor\t: 0\nflags\t\t: fpu sse2 hypervisor avx2\n"}}, {}, {},
         {"Hinweis virtual-machine"}, "virtuelle Maschine (LENOVO 20HRCTO1WW)"},
        {"virtual machine by its firmware",
         {{"/sys/class/dmi/id/sys_vendor", "QEMU"}, {"/sys/class/dmi/id/product_name", "Standard PC (Q35 + ICH9, 2009)"}},
         {}, {}, {"Hinweis virtual-machine"}, "(QEMU Standard PC (Q35 + ICH9, 2009))"},
        {"virtual machine by the kernel's word",
         {{"/sys/hypervisor/type", "xen"}, {"/sys/class/dmi/id/sys_vendor", ""}, {"/sys/class/dmi/id/product_name", ""}},
         {}, {}, {"Hinweis virtual-machine"}, "(xen)"},
        {"tmpfs volume", {}, {}, {.diskFolder = "/tmp"}, {"Warnung ram-volume"}, "„/tmp“ (tmpfs)"},
        {"nfs volume", {}, {}, {.diskFolder = "/mnt/nas/messung"}, {"Warnung network-volume"}, "(nfs4)"},
        {"sshfs volume", {}, {}, {.diskFolder = "/mnt/kiste"}, {"Warnung network-volume"}},
        {"ext4 volume", {}, {}, {.diskFolder = "/mnt/nasse"}, {}},
        // The disk test refuses a drive without room for its file itself; the check says nothing of it.
        {"little free space is the disk test's own concern", {}, {}, {.diskFolder = "/home/anna"}, {}},
        {"memory short", {{"/proc/meminfo", "MemTotal: 1024000 kB\nMemAvailable:  307200 kB\n"}}, {},
         {.memoryBlockBytes = 512 * kMiB}, {"Warnung memory"}, "nur 300 MB Arbeitsspeicher verfügbar, er belegt einen Block von 512 MB"},
        {"memory enough", {}, {}, {.memoryBlockBytes = 512 * kMiB}, {}},
        {"container's quota and memory limit", Container(100), {}, {}, {"Warnung group-quota", "Hinweis group-memory"},
         "Dieser Prozess darf höchstens 0,5 Prozessoren nutzen (Kontingent seiner Kontrollgruppe)"},
        {"container's memory limit leaves less than the host", Container(300), {}, {.memoryBlockBytes = 512 * kMiB},
         {"Warnung group-quota", "Warnung memory", "Hinweis group-memory"}},
        {"container with room for the block", Container(0), {}, {.memoryBlockBytes = 512 * kMiB},
         {"Warnung group-quota", "Hinweis group-memory"}},
        {"processor set smaller than the machine",
         With(Container(0), {{"/sys/fs/cgroup/job/cpuset.cpus.effective", "1\n"}, {"/proc/stat", kStatBefore + "cpu1 1 0 1 1 0 0 0 0 0 0\n"}}),
         {{"/proc/stat", kStatQuiet + "cpu1 1 0 1 1 0 0 0 0 0 0\n"}}, {},
         {"Warnung group-quota", "Warnung group-cpuset", "Hinweis group-memory"}},
        {"a 96 MB cache holds the RAM test's buffers", Caches("96M"), {}, {.ramBuffers = kRamBuffers}, {"Hinweis ram-cache"},
         "Der größte Cache des Prozessors (L3, 96 MB) fasst die Puffer des RAM-Tests (2 × 10 MB beim Kopieren, 16 MB Ring für die "
         "Zugriffszeit): Durchsatz und Zugriffszeit messen den Cache, nicht den Arbeitsspeicher."},
        {"a 16 MB cache holds the ring alone", Caches("16384K"), {}, {.ramBuffers = kRamBuffers}, {"Hinweis ram-cache"},
         "(L3, 16 MB) fasst den 16 MB Ring für die Zugriffszeit des RAM-Tests: die Zugriffszeit misst zum Teil den Cache"},
        {"a 12 MB cache holds neither", Caches("12M"), {}, {.ramBuffers = kRamBuffers}, {}},
        {"the caches matter only to the RAM test", Caches("96M"), {}, {.renderer = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}, {}},
        {"a cache size beyond any processor's is none", Caches("99999999G"), {}, {.ramBuffers = kRamBuffers}, {}},
        {"several at once, warnings first",
         {{"/proc/cpuinfo", "flags : hypervisor\n"}, {kCpu0 + "/cpufreq/scaling_governor", "powersave"}},
         {{"/proc/stat", kStatBusy}},
         {.renderer = "llvmpipe"},
         {"Warnung busy", "Warnung software-renderer", "Hinweis governor", "Hinweis virtual-machine"}},
    };
    return rows;
}

class ConditionsTable : public ::testing::TestWithParam<Row> {};

TEST_P(ConditionsTable, GivesTheExpectedFindings)
{
    const Row& row = GetParam();
    // Declared before the check and outlives it, because the check goes on reading from this
    // object while the sleep callback changes it.
    FixedSystemFiles machine;
    machine.files = QuietMachine();
    // Used for both stages, so a row can also remove a file during the sample by giving it an
    // empty text.
    const auto apply = [&machine](const Files& changes) {
        for (const auto& [path, text] : changes) {
            if (text.empty()) {
                machine.files.erase(path);
            } else {
                machine.files[path] = text;
            }
        }
    };
    // Must come before the check is built and run, so that the first sample already sees the row's
    // machine.
    apply(row.changes);
    std::vector<std::chrono::milliseconds> slept;
    // Stands in for the wait between the two samples. Files changed here are seen only by reads
    // made after the sleep, which is how a counter can rise within a single Run, such as the core
    // throttle count from 7 to 9.
    ConditionsCheck check(machine, [&](std::chrono::milliseconds time) {
        slept.push_back(time);
        apply(row.afterSample);
    });

    const std::vector<Finding> findings = check.Run(row.request);

    std::vector<std::string> got;
    for (const Finding& finding : findings) got.push_back(std::string(SeverityName(finding.severity)) + " " + finding.kind);
    // Compares the order too, which is what holds the check to putting warnings before hints.
    EXPECT_EQ(got, row.expected);
    // EXPECT_EQ above does not end the test, so an empty result gets this far, and front() on an
    // empty vector is undefined.
    if (!row.textPart.empty() && !findings.empty()) {
        EXPECT_NE(findings.front().text.find(row.textPart), std::string::npos) << findings.front().text;
    }
    // Exactly one wait of 200 ms in every row, whatever the files say; a second sample or a
    // skipped one fails here.
    EXPECT_EQ(slept, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(200)});
}

INSTANTIATE_TEST_SUITE_P(Machines, ConditionsTable, ::testing::ValuesIn(Table()), [](const auto& row) {
    std::string name;
    // GoogleTest allows only letters, digits and underscores in these names and wants them unique,
    // so two rows must differ in more than punctuation: "boost on" becomes "boost_on". The cast is
    // needed because isalnum is undefined for negative char values, which bytes outside ASCII may
    // have.
    for (const char c : std::string(row.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

ConditionRequest EverythingRequested()
{
    // Fills each field, so the checks that depend on the request run as well. The renderer is a
    // hardware one and gives no finding by itself.
    return {.renderer = "AMD Radeon RX 6600 (radeonsi, navi23)", .diskFolder = "/home/anna", .memoryBlockBytes = 512 * kMiB,
            .ramBuffers = kRamBuffers};
}

TEST(ConditionsCheck, MissingFilesGiveNoFinding)
{
    const FixedSystemFiles nothing;
    // A missing file has to mean "unknown", not zero: available memory taken as 0 would warn about
    // the 512 MB block.
    EXPECT_TRUE(ConditionsCheck(nothing, [](auto) {}).Run(EverythingRequested()).empty());
}

TEST(ConditionsCheck, FilesThatSayNothingUsefulGiveNoFinding)
{
    FixedSystemFiles garbled;
    // Every path still exists, but its text has a control character, a lone ")" and no number
    // where one is expected.
    for (const auto& [path, text] : QuietMachine()) garbled.files[path] = "\x01 ) kaputt -";
    // Replaces the garbled text with a line that has the right label but too few numbers, so it
    // gets past a check of the label alone.
    garbled.files["/proc/stat"] = "cpu 1 2\n";
    EXPECT_TRUE(ConditionsCheck(garbled, [](auto) {}).Run(EverythingRequested()).empty());
}

TEST(ConditionsCheck, AMissingRootFolderGivesNoFinding)
{
    // The same expectation through RootedSystemFiles, which reads real files below a root; nothing
    // here creates that folder.
    const RootedSystemFiles missing((std::filesystem::temp_directory_path() / "tarvok-gibt-es-nicht").string());
    EXPECT_TRUE(ConditionsCheck(missing, [](auto) {}).Run(EverythingRequested()).empty());
}

TEST(ConditionsCheck, TheGroupsLimitsAreNamedInProcessorsAndMegabytes)
{
    FixedSystemFiles machine;
    // The group files join the host's, whose meminfo still reports 8 GB available. The smaller of
    // the two, 600 - 300 = 300 MB, must decide.
    machine.files = With(QuietMachine(), Container(300));
    const std::vector<Finding> findings = ConditionsCheck(machine, [](auto) {}).Run({.memoryBlockBytes = 512 * kMiB});
    // An assertion that ends the test, because the lines below index the findings. Index 0 is the
    // quota warning, and the hint about the group's memory comes last.
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[1].text, "Für den RAM-Stabilitätstest lässt die Grenze der Kontrollgruppe dieses Prozesses nur 300 MB Arbeitsspeicher "
                                "frei, er belegt einen Block von 512 MB: Der Stabilitätstest wird ausgelassen.")
        << "the group's headroom, not the host's 8 GB available";
    EXPECT_EQ(findings[2].text, "Dieser Prozess darf höchstens 600 MB Speicher belegen (Grenze seiner Kontrollgruppe), davon sind noch 300 MB frei.");
}

TEST(ConditionsCheck, AGroupFileThatCannotBeReadIsNamedBeforeTheFirstTestOnly)
{
    // Real files are needed here: FixedSystemFiles knows only present and missing, not present but
    // unreadable.
    const ScratchFolder root("cgroup-unreadable");
    std::filesystem::create_directories(root.Path() + "/proc/self");
    std::filesystem::create_directories(root.Path() + "/sys/fs/cgroup/job");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the check reads it.
    std::ofstream(root.Path() + "/proc/self/cgroup") << "0::/job\n";
    std::ofstream(root.Path() + "/proc/self/mountinfo") << "30 22 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";
    // A named pipe exists but is no regular file. An ordinary blocking open for reading would wait
    // for a writer that never comes, so this also shows that the reader does not hang.
    ASSERT_EQ(::mkfifo((root.Path() + "/sys/fs/cgroup/job/memory.max").c_str(), 0600), 0);
    const RootedSystemFiles files(root.Path());
    ConditionsCheck check(files, [](auto) {});
    const std::vector<Finding> first = check.Run({});
    // Only the pipe is reported. The other files absent from this root, cpu.max among them, stay
    // silent as missing.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].kind, "group-unreadable");
    EXPECT_NE(first[0].text.find("/sys/fs/cgroup/job/memory.max"), std::string::npos) << first[0].text;
    // The same check object has to be asked again, since it is what remembers that the file was
    // already named.
    EXPECT_TRUE(check.Run({}).empty()) << "said once";
}

TEST(ConditionsCheck, ThrottlingSinceTheCheckBeforeIsNamed)
{
    FixedSystemFiles machine;
    machine.files = QuietMachine();
    ConditionsCheck check(machine, [](auto) {});
    // The first Run has nothing earlier to compare with, so counts standing at 7 and 3 are merely
    // its starting point.
    EXPECT_TRUE(check.Run({}).empty());
    // During the test between the two checks.
    machine.files[kCpu0 + "/thermal_throttle/package_throttle_count"] = "4";
    // Both samples of this Run read 4, so the rise from 3 can only be seen against the count kept
    // from the Run before.
    const std::vector<Finding> findings = check.Run({});
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].kind, "throttle");
    // The kept count has moved on to 4, so the same rise is not reported twice.
    EXPECT_TRUE(check.Run({}).empty());
}

}  // namespace
}  // namespace tarvok::testing
