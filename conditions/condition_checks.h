#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conditions/conditions_check.h"
#include "conditions/finding.h"
#include "platform/control_group.h"
#include "platform/system_files.h"

namespace tarvok {

// The single checks of the measuring conditions, each over the kernel's files. A file that is
// missing or cannot be read gives no finding.

// Processor time over a short sample, from /proc/stat and our own process's /proc/self/stat, in
// the kernel's clock ticks.
struct LoadSample {
    std::uint64_t busy = 0;   // all processors, working (idle, waiting and stolen time left out)
    std::uint64_t total = 0;  // all processors, every kind of time
    std::uint64_t own = 0;    // our own process, all its threads
};
std::optional<LoadSample> SampleLoad(const SystemFiles& files);
// Other processes keeping the processor busy between the two samples.
std::optional<Finding> BusyFinding(const LoadSample& before, const LoadSample& after);

// The frequency governor of a processor not set to "performance" where the kernel offers it and the
// governor sets the clock itself: intel_pstate and amd-pstate-epp in their active mode offer
// "powersave" as their normal setting and let the processor choose its clock by the energy
// preference (PowerProfileFinding), so they give no finding (by the processor's scaling_driver, or
// intel_pstate/status or amd_pstate/status "active").
std::optional<Finding> GovernorFinding(const SystemFiles& files);

// A platform profile that lowers the power limits ("low-power", "quiet", "cool",
// /sys/firmware/acpi/platform_profile) or a processor's energy preference "power" or
// "balance_power" (cpufreq/energy_performance_preference), named: "Energieprofil low-power: der
// Prozessor taktet gedrosselt, ...".
std::optional<Finding> PowerProfileFinding(const SystemFiles& files);

// The turbo clock switched off: intel_pstate/no_turbo 1, or cpufreq's boost 0 (for all processors
// or a policy's).
std::optional<Finding> BoostOffFinding(const SystemFiles& files);

// The sum of the kernel's heat-throttle counters over all processors; nothing without any.
std::optional<std::uint64_t> ThrottleCount(const SystemFiles& files);
// The processor throttled by heat: the counters went up from the earlier reading.
std::optional<Finding> ThrottleFinding(std::optional<std::uint64_t> earlier, std::optional<std::uint64_t> now);

// Running on battery (a system battery discharging, or mains adapters all offline).
std::optional<Finding> BatteryFinding(const SystemFiles& files);

// A virtual machine: the processor's hypervisor flag, the kernel's hypervisor type or the
// firmware's maker and model.
std::optional<Finding> VirtualMachineFinding(const SystemFiles& files);

// A software OpenGL renderer by the name the driver gives.
std::optional<Finding> SoftwareRendererFinding(const std::string& renderer);

// The folder of the disk test's file on a RAM-backed or network file system (by the mount table).
std::optional<Finding> VolumeKindFinding(const SystemFiles& files, const std::string& folder);

// Less available memory than a block of the given size: the machine's available memory, or what
// the control group's memory limit still leaves when that is less.
std::optional<Finding> MemoryFinding(const SystemFiles& files, std::uint64_t blockBytes, std::optional<std::uint64_t> groupHeadroom = std::nullopt);

// The kind of the finding that names the control group's processor quota.
inline constexpr const char* kGroupQuotaKind = "group-quota";
// The control group's limits in processors and MB: its quota ("Dieser Prozess darf höchstens 0,5
// Prozessoren nutzen"), a processor set smaller than the machine's processors (by /proc/stat), and
// its memory limit with what is still free of it.
std::vector<Finding> ControlGroupFindings(const SystemFiles& files, const ControlGroupLimits& limits);
// The files of the groups that are there but could not be read, named as a hint.
std::optional<Finding> UnreadableGroupFinding(const ControlGroupLimits& limits);

// The processor's largest cache holds the RAM test's latency ring, or its ring and its copy
// buffers: those figures then measure the cache ("ram-cache", a hint naming both sizes).
inline constexpr const char* kRamCacheKind = "ram-cache";
std::optional<Finding> RamCacheFinding(const SystemFiles& files, const RamWorkingSet& buffers);

}  // namespace tarvok
