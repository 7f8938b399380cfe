#include "platform/processor_topology.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <set>

namespace tarvok {
namespace {

constexpr int kFullCapacity = 1024;
constexpr int kEfficiencyCapacity = 512;

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

std::optional<int> ReadNumber(const SystemFiles& files, const std::string& path)
{
    const std::optional<std::string> text = files.Read(path);
    if (!text) return std::nullopt;
    const std::string number = Trimmed(*text);
    int value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || number.empty()) return std::nullopt;
    return value;
}

std::set<int> ReadList(const SystemFiles& files, const std::string& path)
{
    const std::optional<std::string> text = files.Read(path);
    if (!text) return {};
    const std::optional<std::vector<int>> list = ParseProcessorList(*text);
    return list ? std::set<int>(list->begin(), list->end()) : std::set<int>{};
}

}  // namespace

std::optional<std::vector<int>> ParseProcessorList(const std::string& text)
{
    const std::string list = Trimmed(text);
    std::vector<int> numbers;
    if (list.empty()) return numbers;
    std::size_t at = 0;
    while (at <= list.size()) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string item = list.substr(at, comma - at);
        const std::size_t dash = item.find('-');
        int first = 0;
        int last = 0;
        const auto parse = [](const std::string& digits, int& value) {
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            return !digits.empty() && error == std::errc() && end == digits.data() + digits.size() && value >= 0;
        };
        if (dash == std::string::npos) {
            if (!parse(item, first)) return std::nullopt;
            last = first;
        } else if (!parse(item.substr(0, dash), first) || !parse(item.substr(dash + 1), last) || last < first || last - first > 65536) {
            return std::nullopt;
        }
        for (int number = first; number <= last; ++number) numbers.push_back(number);
        at = comma + 1;
    }
    return numbers;
}

namespace {

// Preferred-core rankings differ by a few percent between equal cores (the firmware's pick of its
// best few), and by a third or more between a processor's full and its dense cores: a value this
// far below the fastest of its group starts a group of its own.
constexpr double kSameClassShare = 0.85;

// The firmware's performance of each processor (CPPC): the abstract highest performance, else
// AMD's preferred-core ranking. Nothing unless every processor tells one above 0.
std::optional<std::vector<int>> ReadCppcPerformance(const SystemFiles& files, const std::vector<int>& processors)
{
    for (const char* file : {"/acpi_cppc/highest_perf", "/cpufreq/amd_pstate_prefcore_ranking"}) {
        std::vector<int> values;
        for (const int number : processors) {
            const std::optional<int> value = ReadNumber(files, "/sys/devices/system/cpu/cpu" + std::to_string(number) + file);
            if (!value || *value <= 0) break;
            values.push_back(*value);
        }
        if (values.size() == processors.size() && !values.empty()) return values;
    }
    return std::nullopt;
}

// Each processor's capacity from its CPPC performance: the processors grouped (see
// kSameClassShare), a group at its fastest member's share of the fastest processor's 1024.
std::vector<int> CapacitiesOfCppc(const std::vector<int>& performance)
{
    std::vector<int> descending = performance;
    std::sort(descending.begin(), descending.end(), std::greater<>());
    const double fastest = descending.front();
    std::vector<int> groupTops;  // the fastest value of each group, fastest group first
    for (const int value : descending) {
        if (groupTops.empty() || value < kSameClassShare * groupTops.back()) groupTops.push_back(value);
    }
    std::vector<int> capacities;
    for (const int value : performance) {
        // The group is the last whose top the value reaches within the share.
        int top = groupTops.front();
        for (const int candidate : groupTops) {
            if (value <= candidate) top = candidate;
        }
        capacities.push_back(std::max(1, static_cast<int>(std::lround(kFullCapacity * top / fastest))));
    }
    return capacities;
}

}  // namespace

std::vector<LogicalProcessor> ReadProcessorTopology(const SystemFiles& files, const std::vector<int>& processors)
{
    const std::set<int> performance = ReadList(files, "/sys/devices/cpu_core/cpus");
    const std::set<int> efficiency = ReadList(files, "/sys/devices/cpu_atom/cpus");
    // The kernel's capacities and the hybrid lists name the core types themselves; the firmware's
    // rankings are read only where neither tells the cores apart.
    const bool listed = !performance.empty() && !efficiency.empty();
    std::vector<LogicalProcessor> found;
    for (const int number : processors) {
        const std::string folder = "/sys/devices/system/cpu/cpu" + std::to_string(number);
        LogicalProcessor processor;
        processor.number = number;
        const std::optional<int> package = ReadNumber(files, folder + "/topology/physical_package_id");
        const std::optional<int> core = ReadNumber(files, folder + "/topology/core_id");
        if (package && core) {
            processor.package = *package;
            processor.core = *core;
        } else {
            // Unknown: a core of its own, numbered apart from every core the kernel names.
            processor.package = -1;
            processor.core = number;
        }
        if (const std::optional<int> capacity = ReadNumber(files, folder + "/cpu_capacity"); capacity && *capacity > 0) {
            processor.capacity = std::min(*capacity, kFullCapacity);
        } else if (efficiency.contains(number) && !performance.empty()) {
            processor.capacity = kEfficiencyCapacity;
        } else {
            processor.capacity = kFullCapacity;
        }
        found.push_back(processor);
    }
    const bool told = listed || std::any_of(found.begin(), found.end(), [&](const LogicalProcessor& p) { return p.capacity != found.front().capacity; });
    if (told) return found;
    if (const std::optional<std::vector<int>> cppc = ReadCppcPerformance(files, processors)) {
        const std::vector<int> capacities = CapacitiesOfCppc(*cppc);
        for (std::size_t i = 0; i < found.size(); ++i) found[i].capacity = capacities[i];
    }
    return found;
}

}  // namespace tarvok
