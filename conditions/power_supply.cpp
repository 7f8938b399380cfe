// Running on battery, by the kernel's power supplies.
#include "conditions/condition_checks.h"
#include "conditions/kernel_text.h"

namespace tarvok {

// Either of two signs is enough: a system battery that reports discharging, or a battery beside
// mains supplies of which none is online. Supplies of other types, or with no readable type, are
// passed over.
std::optional<Finding> BatteryFinding(const SystemFiles& files)
{
    const std::string base = "/sys/class/power_supply/";
    bool discharging = false;
    bool battery = false;
    bool mains = false;
    bool mainsOnline = false;
    for (const std::string& name : files.List(base)) {
        const std::string folder = base + name;
        const auto type = ReadTrimmed(files, folder + "/type");
        if (!type) continue;
        if (*type == "Battery") {
            // Batteries of mice and keyboards say "Device"; the system's own say "System" or nothing.
            if (ReadTrimmed(files, folder + "/scope").value_or("System") == "Device") continue;
            battery = true;
            discharging = discharging || ReadTrimmed(files, folder + "/status") == "Discharging";
        } else if (*type == "Mains") {
            const auto online = ReadTrimmed(files, folder + "/online");
            // Mains with no readable online value must not set mains, or a machine with a battery
            // would count as unplugged.
            if (!online) continue;
            mains = true;
            mainsOnline = mainsOnline || *online == "1";
        }
    }
    // The second case catches a battery whose status is missing or says something else while the
    // mains is off. With no mains entry the status alone decides.
    if (!discharging && !(battery && mains && !mainsOnline)) return std::nullopt;
    return Finding{"battery", Severity::Warning,
                   "Der Rechner läuft auf Akku: Viele Rechner drosseln dann Prozessor und Grafik, die Ergebnisse "
                   "fallen niedriger aus."};
}

}  // namespace tarvok
