// The processor's frequency governor and its heat-throttle counters.
#include <algorithm>
#include <iterator>
#include <string_view>

#include "conditions/condition_checks.h"
#include "conditions/kernel_text.h"

namespace tarvok {

namespace {

// Drivers in their active mode: the processor picks its clock itself, by its energy preference,
// whatever the governor's name; "powersave" is their usual setting, not a slow one.
constexpr std::string_view kActiveModeDrivers[] = {"intel_pstate", "amd-pstate-epp"};

bool ActiveModeDriver(const std::optional<std::string>& driver)
{
    return driver && std::find(std::begin(kActiveModeDrivers), std::end(kActiveModeDrivers), *driver) != std::end(kActiveModeDrivers);
}

// The drivers' own word on their mode, for all processors at once.
bool DriverSaysActive(const SystemFiles& files)
{
    return ReadTrimmed(files, "/sys/devices/system/cpu/intel_pstate/status") == "active" ||
           ReadTrimmed(files, "/sys/devices/system/cpu/amd_pstate/status") == "active";
}

}  // namespace

std::optional<Finding> GovernorFinding(const SystemFiles& files)
{
    if (DriverSaysActive(files)) return std::nullopt;
    for (const std::string& folder : ProcessorFolders(files)) {
        if (ActiveModeDriver(ReadTrimmed(files, folder + "/cpufreq/scaling_driver"))) continue;
        const auto governor = ReadTrimmed(files, folder + "/cpufreq/scaling_governor");
        const auto offered = ReadTrimmed(files, folder + "/cpufreq/scaling_available_governors");
        if (!governor || !offered || *governor == "performance") continue;
        const std::vector<std::string_view> choices = WordsOf(*offered);
        if (std::find(choices.begin(), choices.end(), "performance") == choices.end()) continue;
        // Under any other driver "powersave" holds the lowest clock, under load too.
        const std::string outcome = *governor == "powersave" ? "Der Prozessor bleibt bei seinem niedrigsten Takt, "
                                                               "die Messungen fallen niedriger aus."
                                                             : "Der Takt steigt erst unter Last, kurze Messungen fallen niedriger aus.";
        return Finding{"governor", Severity::Hint,
                       "Die Taktregelung des Prozessors steht auf „" + *governor + "“ statt „performance“: " + outcome};
    }
    return std::nullopt;
}

std::optional<std::uint64_t> ThrottleCount(const SystemFiles& files)
{
    std::optional<std::uint64_t> sum;
    for (const std::string& folder : ProcessorFolders(files)) {
        for (const char* counter : {"core_throttle_count", "package_throttle_count"}) {
            const auto text = ReadTrimmed(files, folder + "/thermal_throttle/" + counter);
            if (!text) continue;
            if (const auto count = UnsignedOf(*text)) sum = sum.value_or(0) + *count;
        }
    }
    return sum;
}

std::optional<Finding> ThrottleFinding(std::optional<std::uint64_t> earlier, std::optional<std::uint64_t> now)
{
    if (!earlier || !now || *now <= *earlier) return std::nullopt;
    return Finding{"throttle", Severity::Warning,
                   "Der Prozessor wird wegen Hitze gedrosselt (die Drosselzähler des Kernels steigen): "
                   "Die Ergebnisse fallen niedriger aus."};
}

}  // namespace tarvok
