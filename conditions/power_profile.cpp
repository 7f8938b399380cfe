// The power settings that hold a laptop's processor back: the firmware's platform profile, the
// processors' energy preference and a turbo clock switched off.
#include <algorithm>
#include <array>
#include <string_view>

#include "conditions/condition_checks.h"
#include "conditions/kernel_text.h"

namespace tarvok {
namespace {

// Platform profiles that lower the power limits ("balanced" and the faster ones do not); only these
// known words are ever named, so nothing from the file is shown unchecked.
constexpr std::array<std::string_view, 3> kSlowProfiles = {"low-power", "quiet", "cool"};
// Energy preferences of intel_pstate and amd-pstate-epp that keep the clock low; "balance_power"
// less so than "power".
constexpr std::string_view kPowerPreference = "power";
constexpr std::string_view kLeaningPowerPreference = "balance_power";

std::optional<std::string> SlowProfile(const SystemFiles& files)
{
    const auto profile = ReadTrimmed(files, "/sys/firmware/acpi/platform_profile");
    if (!profile || std::find(kSlowProfiles.begin(), kSlowProfiles.end(), *profile) == kSlowProfiles.end()) return std::nullopt;
    return profile;
}

// The slowest energy preference any processor holds: "power" before "balance_power".
std::optional<std::string> SlowPreference(const SystemFiles& files)
{
    std::optional<std::string> slowest;
    for (const std::string& folder : ProcessorFolders(files)) {
        const auto preference = ReadTrimmed(files, folder + "/cpufreq/energy_performance_preference");
        if (preference == kPowerPreference) return std::string(kPowerPreference);
        if (preference == kLeaningPowerPreference) slowest = std::string(kLeaningPowerPreference);
    }
    return slowest;
}

}  // namespace

std::optional<Finding> PowerProfileFinding(const SystemFiles& files)
{
    const std::optional<std::string> profile = SlowProfile(files);
    const std::optional<std::string> preference = SlowPreference(files);
    if (!profile && !preference) return std::nullopt;
    const std::string throttled = ": der Prozessor taktet gedrosselt";
    const std::string outcome = ", die Ergebnisse fallen niedriger aus.";
    if (profile) {
        return Finding{"power-profile", Severity::Warning,
                       "Energieprofil " + *profile + throttled + (preference ? " (Energievorgabe der Prozessoren: " + *preference + ")" : "") +
                           outcome};
    }
    return Finding{"power-profile", *preference == kPowerPreference ? Severity::Warning : Severity::Hint,
                   "Energievorgabe " + *preference + throttled + outcome};
}

std::optional<Finding> BoostOffFinding(const SystemFiles& files)
{
    const std::string base = "/sys/devices/system/cpu";
    bool off = ReadTrimmed(files, base + "/intel_pstate/no_turbo") == "1" || ReadTrimmed(files, base + "/cpufreq/boost") == "0";
    // Newer kernels switch it per policy.
    for (const std::string& name : files.List(base + "/cpufreq")) {
        if (name.starts_with("policy")) off = off || ReadTrimmed(files, base + "/cpufreq/" + name + "/boost") == "0";
    }
    if (!off) return std::nullopt;
    return Finding{"boost-off", Severity::Warning,
                   "Der Turbo-Takt (Boost) des Prozessors ist abgeschaltet: Er rechnet höchstens mit seinem Grundtakt, die "
                   "Ergebnisse fallen niedriger aus."};
}

}  // namespace tarvok
