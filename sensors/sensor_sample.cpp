#include "sensors/sensor_sample.h"

#include <cmath>
#include <limits>

#include "conditions/kernel_text.h"
#include "sensors/sensor_ranges.h"

namespace tarvok {
namespace {

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

std::optional<double> ReadNumber(const SystemFiles& files, const std::string& path)
{
    const auto text = ReadTrimmed(files, path);
    return text ? KernelNumber(*text) : std::nullopt;
}

// A file's number times the scale, or NaN: with the file named among the failed when it could not
// be read, and as unreadable when the value lies outside what the sensor can show.
double Scaled(const SystemFiles& files, const std::string& path, double scale, const SensorRange& range, SensorSample& sample)
{
    const auto value = ReadNumber(files, path);
    // A temperature of exactly 0 is a sensor with nothing to say, not a reading.
    if (!value || (range.zeroIsNoReading && *value == 0)) {
        sample.failed.push_back(path);
        return kNoValue;
    }
    const double scaled = *value * scale;
    if (!range.Holds(scaled)) {
        sample.unreadable.push_back(OutOfRangeNote(range, path));
        return kNoValue;
    }
    return scaled;
}

// The voltage and current of a battery are only checked as the power they give.
constexpr SensorRange kAnyValue{"", -1e300, 1e300, ""};

void ReadClocks(const SystemFiles& files, const SensorMap& map, SensorSample& sample)
{
    for (const std::string& path : map.clockPaths) {
        const double mhz = Scaled(files, path, 0.001, kClockRange, sample);
        if (!std::isnan(mhz)) sample.clocksMHz.push_back(mhz);
    }
    if (!map.clockFromCpuinfo) return;
    const auto cpuinfo = files.Read("/proc/cpuinfo");
    if (!cpuinfo) {
        sample.failed.push_back("/proc/cpuinfo");
        return;
    }
    std::size_t pos = 0;
    while ((pos = cpuinfo->find("cpu MHz", pos)) != std::string::npos) {
        const std::size_t colon = cpuinfo->find(':', pos);
        const std::size_t end = cpuinfo->find('\n', pos);
        if (colon == std::string::npos || colon > end) break;
        if (const auto mhz = KernelNumber(Trimmed(std::string_view(*cpuinfo).substr(colon + 1, end - colon - 1)))) {
            if (kClockRange.Holds(*mhz)) {
                sample.clocksMHz.push_back(*mhz);
            } else {
                sample.unreadable.push_back(OutOfRangeNote(kClockRange, "/proc/cpuinfo"));
            }
        }
        pos = end;
    }
}

double ReadPower(const SystemFiles& files, const PowerFile& power, SensorSample& sample)
{
    if (!power.statusPath.empty() && ReadTrimmed(files, power.statusPath) != "Discharging") return kNoValue;
    if (!power.path.empty()) return Scaled(files, power.path, 1e-6, kPowerRange, sample);
    const double volts = Scaled(files, power.voltagePath, 1e-6, kAnyValue, sample);
    const double amperes = Scaled(files, power.currentPath, 1e-6, kAnyValue, sample);
    const double watts = std::abs(volts * amperes);
    if (!std::isnan(watts) && !kPowerRange.Holds(watts)) {
        sample.unreadable.push_back(OutOfRangeNote(kPowerRange, power.voltagePath + " × " + power.currentPath));
        return kNoValue;
    }
    return watts;
}

// Whether a sensor of that device sleeps in this sample.
bool Asleep(int device, const std::vector<bool>& devicesAsleep)
{
    return device != kAlwaysAwake && devicesAsleep[static_cast<std::size_t>(device)];
}

std::vector<std::optional<std::uint64_t>> ReadAwakeEnergy(const SystemFiles& files, const SensorMap& map, const std::vector<bool>& devicesAsleep)
{
    std::vector<std::optional<std::uint64_t>> readings;
    for (const EnergyFile& counter : map.energy) {
        if (Asleep(counter.device, devicesAsleep)) {
            readings.emplace_back();
            continue;
        }
        const auto text = ReadTrimmed(files, counter.path);
        const auto microjoules = text ? UnsignedOf(*text) : std::nullopt;
        // A counter beyond the range it wraps at is no reading.
        readings.push_back(microjoules && (counter.rangeUj == 0 || *microjoules <= counter.rangeUj) ? microjoules : std::nullopt);
    }
    return readings;
}

std::optional<ProcessorTimes> ReadProcessorTimes(const SystemFiles& files)
{
    const auto stat = files.Read("/proc/stat");
    if (!stat) return std::nullopt;
    ProcessorTimes times;
    std::size_t start = 0;
    while (start < stat->size()) {
        std::size_t end = stat->find('\n', start);
        if (end == std::string::npos) end = stat->size();
        const std::vector<std::string_view> words = WordsOf(std::string_view(*stat).substr(start, end - start));
        start = end + 1;
        if (words.empty() || !words[0].starts_with("cpu")) continue;
        if (words[0] != "cpu") {
            ++times.processors;
            continue;
        }
        // user nice system idle iowait irq softirq steal: idle and waiting for the disk are not busy.
        for (std::size_t i = 1; i < words.size() && i <= 8; ++i) {
            const auto ticks = UnsignedOf(words[i]);
            if (!ticks) return std::nullopt;
            times.total += *ticks;
            if (i != 4 && i != 5) times.busy += *ticks;
        }
    }
    if (times.total == 0 || times.processors == 0) return std::nullopt;
    return times;
}

}  // namespace

std::vector<std::optional<std::uint64_t>> ReadEnergy(const SystemFiles& files, const SensorMap& map)
{
    return ReadAwakeEnergy(files, map, DevicesAsleep(files, map));
}

SensorSample ReadSensors(const SystemFiles& files, const SensorMap& map)
{
    SensorSample sample;
    sample.devicesAsleep = DevicesAsleep(files, map);
    const auto asleep = [&sample](int device) { return Asleep(device, sample.devicesAsleep); };
    ReadClocks(files, map, sample);
    for (const TemperatureFile& temperature : map.temperatures) {
        sample.temperaturesC.push_back(asleep(temperature.device) ? kNoValue : Scaled(files, temperature.path, 0.001, kTemperatureRange, sample));
    }
    for (const PowerFile& power : map.powers) sample.powersW.push_back(asleep(power.device) ? kNoValue : ReadPower(files, power, sample));
    for (const FrequencyFile& clock : map.graphicsClocks) {
        sample.graphicsClocksMHz.push_back(asleep(clock.device) ? kNoValue : Scaled(files, clock.path, 1e-6, kGraphicsClockRange, sample));
    }
    sample.energyUj = ReadAwakeEnergy(files, map, sample.devicesAsleep);
    for (std::size_t i = 0; i < map.energy.size(); ++i) {
        if (!sample.energyUj[i] && !asleep(map.energy[i].device)) sample.failed.push_back(map.energy[i].path);
    }
    if (map.processorTimes) {
        sample.processorTimes = ReadProcessorTimes(files);
        if (!sample.processorTimes) sample.failed.push_back("/proc/stat");
    }
    return sample;
}

std::optional<double> EnergyBetween(const SensorMap& map, const std::vector<std::optional<std::uint64_t>>& before,
                                    const std::vector<std::optional<std::uint64_t>>& after)
{
    if (map.energy.empty() || before.size() != map.energy.size() || after.size() != map.energy.size()) return std::nullopt;
    double joules = 0;
    for (std::size_t i = 0; i < map.energy.size(); ++i) {
        if (!before[i] || !after[i]) return std::nullopt;
        std::uint64_t microjoules = *after[i] - *before[i];
        if (*after[i] < *before[i]) {
            // A counter that went back passed the top of its range and began again at 0 only when
            // it was in the top quarter of its range and is now in the bottom quarter: between two
            // readings it then moved by less than half its range. Anything else that goes back
            // (by a step of any size, or with no range known) is a counter that was reset, by a
            // driver reloaded or a machine resumed, and the energy in between is unknown. (A range
            // is tens of kilojoules and more, hours of a desktop's work; the readings are seconds
            // apart.)
            const std::uint64_t range = map.energy[i].rangeUj;
            const std::uint64_t quarter = range / 4;
            const bool wrapped = range > 0 && *before[i] <= range && *before[i] >= range - quarter && *after[i] < quarter;
            if (!wrapped) return std::nullopt;
            microjoules = range - *before[i] + *after[i];
        }
        joules += static_cast<double>(microjoules) / 1e6;
    }
    return joules;
}

std::optional<double> BusyProcessorsBetween(const std::optional<ProcessorTimes>& before, const std::optional<ProcessorTimes>& after)
{
    if (!before || !after || after->total <= before->total || after->busy < before->busy) return std::nullopt;
    const double share = static_cast<double>(after->busy - before->busy) / static_cast<double>(after->total - before->total);
    return share * after->processors;
}

}  // namespace tarvok
