// The processor's frequency governor and its heat-throttle counters.
#include <algorithm>

#include "conditions/condition_checks.h"
#include "conditions/kernel_text.h"

namespace tarvok {

std::optional<Finding> GovernorFinding(const SystemFiles& files)
{
    for (const std::string& folder : ProcessorFolders(files)) {
        const auto governor = ReadTrimmed(files, folder + "/cpufreq/scaling_governor");
        const auto offered = ReadTrimmed(files, folder + "/cpufreq/scaling_available_governors");
        if (!governor || !offered || *governor == "performance") continue;
        const std::vector<std::string_view> choices = WordsOf(*offered);
        if (std::find(choices.begin(), choices.end(), "performance") == choices.end()) continue;
        return Finding{"governor", Severity::Hint,
                       "Die Taktregelung des Prozessors steht auf „" + *governor +
                           "“ statt „performance“: Der Takt steigt erst unter Last, "
                           "kurze Messungen fallen niedriger aus."};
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
