#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/system_files.h"

namespace tarvok {

// One processor the kernel numbers (a hardware thread) and where it sits.
struct LogicalProcessor {
    int number = 0;
    int package = 0;
    int core = 0;  // the kernel's core number, unique within a package
    // How fast the core is against the others: the kernel's capacity (1024 the fastest) on
    // processors that tell it, 1024 for the performance and 512 for the efficiency cores of a
    // hybrid processor that lists them apart; else from the firmware's CPPC performance, the
    // processors grouped by it (preferred cores a few percent apart stay one group) and each group
    // at its share of 1024; 1024 for all on a machine that tells none of these.
    int capacity = 1024;
    bool operator==(const LogicalProcessor&) const = default;
};

// A list of processor numbers as the kernel writes it ("0-3,8,10-11"); nothing when malformed.
std::optional<std::vector<int>> ParseProcessorList(const std::string& text);

// The given processors (those the process may use) with their package, core and capacity from
// /sys/devices/system/cpu/cpuN/topology and cpu_capacity, the hybrid lists
// /sys/devices/cpu_core/cpus and /sys/devices/cpu_atom/cpus, and cpuN/acpi_cppc/highest_perf or
// cpuN/cpufreq/amd_pstate_prefcore_ranking. A processor whose topology cannot be read counts as a
// core of its own.
std::vector<LogicalProcessor> ReadProcessorTopology(const SystemFiles& files, const std::vector<int>& processors);

}  // namespace tarvok
