#include "sensors/sensor_map.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <cctype>
#include <set>
#include <string_view>

#include "common/outside_text.h"
#include "conditions/kernel_text.h"
#include "sensors/sensor_ranges.h"

namespace tarvok {
namespace {

constexpr const char* kHwmon = "/sys/class/hwmon";
constexpr const char* kThermal = "/sys/class/thermal";
constexpr const char* kPowercap = "/sys/class/powercap";
constexpr const char* kPowerSupply = "/sys/class/power_supply";

// hwmon chips of graphics cards, by the driver's name.
constexpr std::array<std::string_view, 5> kGraphicsChips = {"amdgpu", "radeon", "nouveau", "i915", "xe"};

std::optional<std::uint64_t> ReadUnsigned(const SystemFiles& files, const std::string& path)
{
    const auto text = ReadTrimmed(files, path);
    return text ? UnsignedOf(*text) : std::nullopt;
}

// "temp3_input" with prefix "temp" and suffix "_input" gives "3"; empty for any other name.
std::string NumberBetween(const std::string& name, std::string_view prefix, std::string_view suffix)
{
    if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() <= prefix.size() + suffix.size()) return {};
    const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::all_of(number.begin(), number.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })
               ? number
               : std::string();
}

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::binary_search(names.begin(), names.end(), name);
}

// Files that are there but could not be read, named once per kind with how many more there are:
// files that failed, a FIFO, device or socket in a sensor file's place (passed over unread), and
// values outside what the sensor can show.
class Unreadable {
public:
    explicit Unreadable(const SystemFiles& files) : files_(files) {}

    void Add(const std::string& kind, const std::string& path)
    {
        if (const std::string special = files_.SpecialKind(path); !special.empty()) {
            special_[kind].push_back({path, special});
        } else {
            paths_[kind].push_back(path);
        }
    }
    void OutOfRange(const SensorRange& range, const std::string& path) { outOfRange_[range.kind].push_back({path, &range}); }
    void NoReading(const std::string& kind, const std::string& path) { noReading_[kind].push_back(path); }

    void NoteInto(std::vector<std::string>& notes) const
    {
        const auto more = [](std::size_t count) { return count > 1 ? " und " + std::to_string(count - 1) + " weitere" : std::string(); };
        for (const auto& [kind, paths] : paths_) {
            // Energy counters are readable by root alone on current kernels.
            const bool rootOnly = kind == "Energie" && ::geteuid() != 0;
            notes.push_back(kind + (rootOnly ? ": nur mit Root-Rechten lesbar (" : ": nicht lesbar (") + paths.front() + more(paths.size()) + ")");
        }
        for (const auto& [kind, files] : special_) {
            notes.push_back(kind + ": übergangen, keine gewöhnliche Datei (" + files.front().first + " ist " + files.front().second +
                            more(files.size()) + ")");
        }
        for (const auto& [kind, files] : outOfRange_) notes.push_back(OutOfRangeNote(*files.front().second, files.front().first, files.size() - 1));
        for (const auto& [kind, paths] : noReading_) notes.push_back(kind + ": kein Messwert, der Sensor zeigt 0 (" + paths.front() + more(paths.size()) + ")");
    }

private:
    const SystemFiles& files_;
    std::map<std::string, std::vector<std::string>> paths_;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> special_;
    std::map<std::string, std::vector<std::pair<std::string, const SensorRange*>>> outOfRange_;
    std::map<std::string, std::vector<std::string>> noReading_;
};

// A name or label from the kernel's files as it may be shown: without control, format and
// bidirectional characters, and no longer than a chip's name and label ever are.
constexpr std::size_t kMostNameCharacters = 48;

std::string ShownName(std::string_view text) { return CleanOutsideText(text, kMostNameCharacters); }

// Whether a reading taken at the search can be shown; files out of range or showing no value are
// named and not taken.
bool Usable(const std::optional<double>& value, const SensorRange& range, const std::string& path, Unreadable& unreadable)
{
    if (!value) return false;
    if (range.zeroIsNoReading && *value == 0) {
        unreadable.NoReading(range.kind, path);
        return false;
    }
    if (!range.Holds(*value)) {
        unreadable.OutOfRange(range, path);
        return false;
    }
    return true;
}

// The entries of one of the kernel's class folders. The kernel names them plainly ("hwmon3", "BAT0",
// "intel-rapl:0"); one with hidden characters or a long name is no kernel's and is passed over, as
// the names make the sensors' names and paths shown on the terminal and the page.
std::vector<std::string> PlainEntries(const SystemFiles& files, const std::string& folder)
{
    std::vector<std::string> names = files.List(folder);
    std::erase_if(names, [](const std::string& name) { return name.size() > 64 || HasHiddenCharacters(name); });
    return names;
}

std::optional<double> ReadNumber(const SystemFiles& files, const std::string& path, double scale)
{
    const auto text = ReadTrimmed(files, path);
    const auto value = text ? KernelNumber(*text) : std::nullopt;
    return value ? std::optional<double>(*value * scale) : std::nullopt;
}

void FindClocks(const SystemFiles& files, SensorMap& map, Unreadable& unreadable)
{
    for (const std::string& folder : ProcessorFolders(files)) {
        const std::string path = folder + "/cpufreq/scaling_cur_freq";
        if (const auto mhz = ReadNumber(files, path, 0.001)) {
            if (Usable(mhz, kClockRange, path, unreadable)) map.clockPaths.push_back(path);
        } else if (Has(files.List(folder + "/cpufreq"), "scaling_cur_freq")) {
            unreadable.Add("Takt", path);
        }
    }
    if (!map.clockPaths.empty()) return;
    const auto cpuinfo = files.Read("/proc/cpuinfo");
    map.clockFromCpuinfo = cpuinfo && cpuinfo->find("cpu MHz") != std::string::npos;
    if (map.clockFromCpuinfo) return;
    if (const std::string special = files.SpecialKind("/proc/cpuinfo"); !special.empty()) {
        map.notes.push_back("Takt: übergangen, keine gewöhnliche Datei (/proc/cpuinfo ist " + special + ")");
    } else {
        map.notes.push_back("Takt: nicht lesbar (cpufreq/scaling_cur_freq, /proc/cpuinfo)");
    }
}

// The lower of a limit the kernel names for a temperature, in degrees; 0 and below count as none.
void LowerLimit(const SystemFiles& files, const std::string& path, double scale, TemperatureFile& temperature)
{
    const auto text = ReadTrimmed(files, path);
    if (!text) return;
    const bool negative = text->starts_with('-');
    const auto value = UnsignedOf(negative ? std::string_view(*text).substr(1) : std::string_view(*text));
    if (!value || negative || *value == 0) return;
    const double limit = static_cast<double>(*value) * scale;
    // A limit beyond what a sensor can show is none the kernel means.
    if (!kTemperatureRange.Holds(limit)) return;
    if (!temperature.limitC || limit < *temperature.limitC) {
        temperature.limitC = limit;
        temperature.limitPath = path;
    }
}

// The chip's device that can sleep, named among the map's devices: the chip's own status and that
// of the device its "device" link points to. A chip whose status files are missing or say
// "unsupported" never sleeps and is read at every sample.
int SleepingDeviceOf(const SystemFiles& files, const std::string& folder, const std::string& shownName, SensorMap& map)
{
    std::vector<std::string> statusPaths;
    for (const char* status : {"/power/runtime_status", "/device/power/runtime_status"}) {
        const auto text = ReadTrimmed(files, folder + status);
        if (text && *text != "unsupported") statusPaths.push_back(folder + status);
    }
    if (statusPaths.empty()) return kAlwaysAwake;
    map.devices.push_back({shownName, std::move(statusPaths)});
    return static_cast<int>(map.devices.size() - 1);
}

// "power3_average" and "power3_input" give "3": a chip's power reading.
std::string PowerNumber(const std::string& name)
{
    const std::string average = NumberBetween(name, "power", "_average");
    return average.empty() ? NumberBetween(name, "power", "_input") : average;
}

void FindHwmon(const SystemFiles& files, SensorMap& map, Unreadable& unreadable, std::vector<EnergyFile>& hwmonEnergy)
{
    for (const std::string& chip : PlainEntries(files, kHwmon)) {
        const std::string folder = std::string(kHwmon) + "/" + chip;
        const std::string chipName = ShownName(ReadTrimmed(files, folder + "/name").value_or(chip));
        const bool graphics = std::find(kGraphicsChips.begin(), kGraphicsChips.end(), chipName) != kGraphicsChips.end();
        const int device = SleepingDeviceOf(files, folder, chipName + " (" + chip + ")", map);
        // A sleeping chip's sensors are taken by their names alone: any reading would wake it. Its
        // names and labels are fixed texts of the driver, which no device is woken for.
        const bool asleep = device != kAlwaysAwake && DevicesAsleep(files, map)[static_cast<std::size_t>(device)];
        const std::vector<std::string> names = PlainEntries(files, folder);
        const auto label = [&](const std::string& kind, const std::string& number) {
            return chipName + " " + ShownName(ReadTrimmed(files, folder + "/" + kind + number + "_label").value_or(kind + number));
        };
        for (const std::string& name : names) {
            const std::string path = folder + "/" + name;
            if (const std::string n = NumberBetween(name, "temp", "_input"); !n.empty()) {
                if (asleep) {
                    map.temperatures.push_back({label("temp", n), path, std::nullopt, {}, device});
                    continue;
                }
                const auto celsius = ReadNumber(files, path, 0.001);
                if (!celsius) {
                    unreadable.Add("Temperatur", path);
                    continue;
                }
                if (!Usable(celsius, kTemperatureRange, path, unreadable)) continue;
                TemperatureFile temperature{label("temp", n), path, std::nullopt, {}, device};
                LowerLimit(files, folder + "/temp" + n + "_max", 0.001, temperature);
                LowerLimit(files, folder + "/temp" + n + "_crit", 0.001, temperature);
                map.temperatures.push_back(std::move(temperature));
            } else if (const std::string e = NumberBetween(name, "energy", "_input"); !e.empty()) {
                if (asleep || ReadUnsigned(files, path)) {
                    hwmonEnergy.push_back({label("energy", e), path, 0, device});
                } else {
                    unreadable.Add("Energie", path);
                }
            } else if (const std::string f = NumberBetween(name, "freq", "_input"); !f.empty() && graphics) {
                if (asleep || Usable(ReadNumber(files, path, 1e-6), kGraphicsClockRange, path, unreadable)) {
                    map.graphicsClocks.push_back({label("freq", f), path, device});
                }
            } else if (const std::string p = PowerNumber(name); !p.empty()) {
                // A chip that offers both an average and a momentary reading is read once, averaged.
                if (name.ends_with("_input") && Has(names, "power" + p + "_average")) continue;
                if (asleep) {
                    map.powers.push_back({label("power", p), path, {}, {}, {}, std::nullopt, {}, device});
                    continue;
                }
                const auto watts = ReadNumber(files, path, 1e-6);
                if (!watts) {
                    unreadable.Add("Leistung", path);
                    continue;
                }
                if (!Usable(watts, kPowerRange, path, unreadable)) continue;
                PowerFile power{label("power", p), path, {}, {}, {}, std::nullopt, {}, device};
                if (const auto cap = ReadUnsigned(files, folder + "/power" + p + "_cap"); cap && *cap > 0 && kPowerRange.Holds(static_cast<double>(*cap) / 1e6)) {
                    power.limitW = static_cast<double>(*cap) / 1e6;
                    power.limitPath = folder + "/power" + p + "_cap";
                }
                map.powers.push_back(std::move(power));
            }
        }
    }
}

void FindThermalZones(const SystemFiles& files, SensorMap& map, Unreadable& unreadable)
{
    for (const std::string& zone : PlainEntries(files, kThermal)) {
        if (!zone.starts_with("thermal_zone")) continue;
        const std::string folder = std::string(kThermal) + "/" + zone;
        const auto celsius = ReadNumber(files, folder + "/temp", 0.001);
        if (!celsius) {
            if (Has(files.List(folder), "temp")) unreadable.Add("Temperatur", folder + "/temp");
            continue;
        }
        if (!Usable(celsius, kTemperatureRange, folder + "/temp", unreadable)) continue;
        TemperatureFile temperature{zone + " " + ShownName(ReadTrimmed(files, folder + "/type").value_or("?")), folder + "/temp", std::nullopt, {}};
        // The lowest trip point at which the kernel cools by slowing down or shuts down.
        for (const std::string& name : PlainEntries(files, folder)) {
            const std::string n = NumberBetween(name, "trip_point_", "_type");
            if (n.empty()) continue;
            const auto type = ReadTrimmed(files, folder + "/" + name);
            if (type == "passive" || type == "hot" || type == "critical") {
                LowerLimit(files, folder + "/trip_point_" + n + "_temp", 0.001, temperature);
            }
        }
        map.temperatures.push_back(std::move(temperature));
    }
}

// The top-level powercap zones ("intel-rapl:0", not its parts "intel-rapl:0:0", which the zone
// already counts); the platform's own zone ("psys") holds the packages, so it is taken alone or
// not at all.
void FindPowercap(const SystemFiles& files, SensorMap& map, Unreadable& unreadable)
{
    std::vector<EnergyFile> zones;
    std::vector<EnergyFile> platform;
    std::vector<std::string> limitPaths;
    std::vector<double> limits;
    for (const std::string& zone : PlainEntries(files, kPowercap)) {
        if (std::count(zone.begin(), zone.end(), ':') != 1) continue;
        const std::string folder = std::string(kPowercap) + "/" + zone;
        const std::string path = folder + "/energy_uj";
        if (!ReadUnsigned(files, path)) {
            if (Has(files.List(folder), "energy_uj")) unreadable.Add("Energie", path);
            continue;
        }
        const std::string name = ShownName(ReadTrimmed(files, folder + "/name").value_or(zone));
        EnergyFile counter{zone + " " + name, path, ReadUnsigned(files, folder + "/max_energy_range_uj").value_or(0)};
        if (name == "psys") {
            platform.push_back(std::move(counter));
            continue;
        }
        zones.push_back(std::move(counter));
        if (const auto limit = ReadUnsigned(files, folder + "/constraint_0_power_limit_uw");
            limit && *limit > 0 && kPowerRange.Holds(static_cast<double>(*limit) / 1e6)) {
            limits.push_back(static_cast<double>(*limit) / 1e6);
            limitPaths.push_back(folder + "/constraint_0_power_limit_uw");
        }
    }
    map.energy = zones.empty() ? std::move(platform) : std::move(zones);
    // A limit for the sum only when every counter summed has one.
    if (!limits.empty() && limits.size() == map.energy.size()) {
        double sum = 0;
        for (const double limit : limits) sum += limit;
        map.energyLimitW = sum;
        map.energyLimitSource = limitPaths.front() + (limitPaths.size() > 1 ? " und " + std::to_string(limitPaths.size() - 1) + " weitere" : "");
    }
}

void FindBatteries(const SystemFiles& files, SensorMap& map, Unreadable& unreadable)
{
    for (const std::string& supply : PlainEntries(files, kPowerSupply)) {
        const std::string folder = std::string(kPowerSupply) + "/" + supply;
        if (ReadTrimmed(files, folder + "/type") != "Battery") continue;
        if (ReadTrimmed(files, folder + "/scope").value_or("System") == "Device") continue;
        PowerFile power{"Akku " + supply, {}, {}, {}, folder + "/status", std::nullopt, {}};
        if (const auto watts = ReadNumber(files, folder + "/power_now", 1e-6)) {
            if (!Usable(watts, kPowerRange, folder + "/power_now", unreadable)) continue;
            power.path = folder + "/power_now";
        } else if (ReadUnsigned(files, folder + "/voltage_now") && ReadUnsigned(files, folder + "/current_now")) {
            power.voltagePath = folder + "/voltage_now";
            power.currentPath = folder + "/current_now";
        } else {
            unreadable.Add("Leistung", folder + "/power_now");
            continue;
        }
        map.powers.push_back(std::move(power));
    }
}

}  // namespace

std::string SensorMap::ClockSource() const
{
    if (clockFromCpuinfo) return "/proc/cpuinfo";
    if (clockPaths.empty()) return {};
    return clockPaths.size() == 1 ? clockPaths.front() : "/sys/devices/system/cpu/cpu*/cpufreq/scaling_cur_freq";
}

std::string SensorMap::EnergySource() const
{
    std::string source;
    for (const EnergyFile& counter : energy) source += (source.empty() ? "" : ", ") + counter.path;
    return source;
}

std::vector<bool> DevicesAsleep(const SystemFiles& files, const SensorMap& map)
{
    std::vector<bool> asleep;
    for (const SleepingDevice& device : map.devices) {
        asleep.push_back(std::any_of(device.statusPaths.begin(), device.statusPaths.end(),
                                     [&files](const std::string& path) { return ReadTrimmed(files, path) == "suspended"; }));
    }
    return asleep;
}

SensorMap FindSensors(const SystemFiles& files)
{
    SensorMap map;
    Unreadable unreadable(files);
    std::vector<EnergyFile> hwmonEnergy;
    FindClocks(files, map, unreadable);
    FindHwmon(files, map, unreadable, hwmonEnergy);
    FindThermalZones(files, map, unreadable);
    FindPowercap(files, map, unreadable);
    FindBatteries(files, map, unreadable);
    if (map.energy.empty() && !hwmonEnergy.empty()) {
        // Chips that count each core and the whole socket: the sockets alone, else every counter.
        std::vector<EnergyFile> sockets;
        for (const EnergyFile& counter : hwmonEnergy) {
            if (counter.name.find("Esocket") != std::string::npos) sockets.push_back(counter);
        }
        map.energy = sockets.empty() ? hwmonEnergy : sockets;
    }
    map.processorTimes = files.Read("/proc/stat").has_value();

    unreadable.NoteInto(map.notes);
    const auto named = [&map](std::string_view kind) {
        return std::any_of(map.notes.begin(), map.notes.end(), [kind](const std::string& note) { return note.starts_with(kind); });
    };
    if (map.temperatures.empty() && !named("Temperatur")) map.notes.push_back("Temperatur: keine Sensoren (/sys/class/hwmon, /sys/class/thermal)");
    if (map.energy.empty() && !named("Energie")) map.notes.push_back("Energie: keine Zähler (/sys/class/powercap, /sys/class/hwmon)");
    if (map.powers.empty() && map.energy.empty() && !named("Leistung")) map.notes.push_back("Leistung: keine Sensoren (/sys/class/power_supply, /sys/class/hwmon)");
    if (!map.processorTimes) {
        const std::string special = files.SpecialKind("/proc/stat");
        map.notes.push_back(special.empty() ? "Last: /proc/stat nicht lesbar"
                                            : "Last: übergangen, keine gewöhnliche Datei (/proc/stat ist " + special + ")");
    }
    return map;
}

}  // namespace tarvok
