#include "sensors/sensor_sample.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "conditions/kernel_text.h"

namespace tarvok {
namespace {

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// A decimal number as the kernel writes it, with an optional sign ("-5000", "1995.312").
std::optional<double> NumberOf(std::string_view text)
{
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> ReadNumber(const SystemFiles& files, const std::string& path)
{
    const auto text = ReadTrimmed(files, path);
    return text ? NumberOf(*text) : std::nullopt;
}

// A file's number times the scale, or NaN with the file named among the failed.
double Scaled(const SystemFiles& files, const std::string& path, double scale, SensorSample& sample)
{
    const auto value = ReadNumber(files, path);
    if (!value) {
        sample.failed.push_back(path);
        return kNoValue;
    }
    return *value * scale;
}

void ReadClocks(const SystemFiles& files, const SensorMap& map, SensorSample& sample)
{
    for (const std::string& path : map.clockPaths) {
        const double mhz = Scaled(files, path, 0.001, sample);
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
        if (const auto mhz = NumberOf(Trimmed(std::string_view(*cpuinfo).substr(colon + 1, end - colon - 1)))) sample.clocksMHz.push_back(*mhz);
        pos = end;
    }
}

double ReadPower(const SystemFiles& files, const PowerFile& power, SensorSample& sample)
{
    if (!power.statusPath.empty() && ReadTrimmed(files, power.statusPath) != "Discharging") return kNoValue;
    if (!power.path.empty()) return Scaled(files, power.path, 1e-6, sample);
    const double volts = Scaled(files, power.voltagePath, 1e-6, sample);
    const double amperes = Scaled(files, power.currentPath, 1e-6, sample);
    return std::abs(volts * amperes);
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
    std::vector<std::optional<std::uint64_t>> readings;
    for (const EnergyFile& counter : map.energy) {
        const auto text = ReadTrimmed(files, counter.path);
        readings.push_back(text ? UnsignedOf(*text) : std::nullopt);
    }
    return readings;
}

SensorSample ReadSensors(const SystemFiles& files, const SensorMap& map)
{
    SensorSample sample;
    ReadClocks(files, map, sample);
    for (const TemperatureFile& temperature : map.temperatures) sample.temperaturesC.push_back(Scaled(files, temperature.path, 0.001, sample));
    for (const PowerFile& power : map.powers) sample.powersW.push_back(ReadPower(files, power, sample));
    for (const FrequencyFile& clock : map.graphicsClocks) sample.graphicsClocksMHz.push_back(Scaled(files, clock.path, 1e-6, sample));
    sample.energyUj = ReadEnergy(files, map);
    for (std::size_t i = 0; i < map.energy.size(); ++i) {
        if (!sample.energyUj[i]) sample.failed.push_back(map.energy[i].path);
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
            // The counter passed its range and began again at 0.
            const std::uint64_t range = map.energy[i].rangeUj;
            if (range == 0 || *before[i] > range) return std::nullopt;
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
