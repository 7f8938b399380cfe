// The sensor readers and the caches' reader on a tree of the kernel's files made from the input. Each line is
// "N:TEXT": the file N of the table below gets TEXT ("\n" in it is a line end); "<fifo>",
// "<ordner>" and "<geraet>" put a FIFO, a folder or a link to /dev/zero in its place. A line "---"
// ends the tree as the sensors are looked for; the lines after it change files before the second
// reading, as a driver or another program might while a test runs. Nothing may wait on a file,
// and no reading out of its sensor's range, no hidden character in a name or note and no energy a
// machine cannot draw may come out.
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/outside_text.h"
#include "platform/processor_caches.h"
#include "platform/system_files.h"
#include "platform/system_root.h"
#include "file_tree_lines.h"
#include "scratch_folder.h"
#include "sensors/sensor_map.h"
#include "sensors/sensor_ranges.h"
#include "sensors/sensor_recording.h"
#include "sensors/sensor_sample.h"

namespace {

namespace fs = std::filesystem;
using tarvok::fuzzing::Check;

constexpr std::array<const char*, 35> kFiles = {
    "/proc/stat",
    "/proc/cpuinfo",
    "/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq",
    "/sys/devices/system/cpu/cpu1/cpufreq/scaling_cur_freq",
    "/sys/class/hwmon/hwmon0/name",
    "/sys/class/hwmon/hwmon0/temp1_input",
    "/sys/class/hwmon/hwmon0/temp1_label",
    "/sys/class/hwmon/hwmon0/temp1_max",
    "/sys/class/hwmon/hwmon0/temp1_crit",
    "/sys/class/hwmon/hwmon0/power1_average",
    "/sys/class/hwmon/hwmon0/power1_input",
    "/sys/class/hwmon/hwmon0/power1_cap",
    "/sys/class/hwmon/hwmon0/energy1_input",
    "/sys/class/hwmon/hwmon0/energy1_label",
    "/sys/class/hwmon/hwmon0/freq1_input",
    "/sys/class/thermal/thermal_zone0/type",
    "/sys/class/thermal/thermal_zone0/temp",
    "/sys/class/thermal/thermal_zone0/trip_point_0_type",
    "/sys/class/thermal/thermal_zone0/trip_point_0_temp",
    "/sys/class/powercap/intel-rapl:0/name",
    "/sys/class/powercap/intel-rapl:0/energy_uj",
    "/sys/class/powercap/intel-rapl:0/max_energy_range_uj",
    "/sys/class/powercap/intel-rapl:0/constraint_0_power_limit_uw",
    "/sys/class/power_supply/BAT0/type",
    "/sys/class/power_supply/BAT0/status",
    "/sys/class/power_supply/BAT0/power_now",
    "/sys/class/power_supply/BAT0/voltage_now",
    "/sys/class/power_supply/BAT0/current_now",
    "/sys/class/hwmon/hwmon\xE2\x80\xAE" "1/name",
    "/sys/class/hwmon/hwmon0/power/runtime_status",
    "/sys/class/hwmon/hwmon0/device/power/runtime_status",
    "/sys/devices/system/cpu/cpu0/cache/index0/level",
    "/sys/devices/system/cpu/cpu0/cache/index0/type",
    "/sys/devices/system/cpu/cpu0/cache/index0/size",
    "/sys/devices/system/cpu/cpu0/cache/index0/shared_cpu_list",
};

bool Shown(const std::string& text) { return !tarvok::HasHiddenCharacters(text) && text.size() < 1024; }

void CheckValues(const std::vector<double>& values, const tarvok::SensorRange& range)
{
    for (const double value : values) Check(std::isnan(value) || (range.Holds(value) && !(range.zeroIsNoReading && value == 0)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const tarvok::testing::ScratchFolder folder("fuzz-sensors");
    static const bool rooted = [] { return ::setenv("TARVOK_SYS_ROOT", folder.Path().c_str(), 1) == 0; }();
    if (!rooted) std::abort();
    const std::string root = tarvok::SystemRoot();
    std::error_code ec;
    fs::remove_all(root + "/proc", ec);
    fs::remove_all(root + "/sys", ec);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    bool changing = false;
    std::vector<std::string_view> changes;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        if (line == "---") {
            changing = true;
        } else if (changing) {
            changes.push_back(line);
        } else {
            tarvok::fuzzing::PutTreeLine(root, line, kFiles);
        }
    }

    const tarvok::RootedSystemFiles files(root);
    const tarvok::SensorMap map = tarvok::FindSensors(files);
    tarvok::SensorSample first = tarvok::ReadSensors(files, map);
    first.timeS = 0;
    for (const std::string_view line : changes) tarvok::fuzzing::PutTreeLine(root, line, kFiles);
    tarvok::SensorSample second = tarvok::ReadSensors(files, map);
    second.timeS = 1;
    const tarvok::SensorSeries series = tarvok::SeriesOfSamples(map, {first, second}, {});

    CheckValues(series.ClockMinMHz, tarvok::kClockRange);
    CheckValues(series.ClockMaxMHz, tarvok::kClockRange);
    for (const auto& line : series.Temperatures) {
        CheckValues(line.Values, tarvok::kTemperatureRange);
        Check(!line.Limit || tarvok::kTemperatureRange.Holds(*line.Limit));
    }
    for (const auto& line : series.Powers) CheckValues(line.Values, tarvok::kPowerRange);
    for (const auto& line : series.GraphicsClocks) CheckValues(line.Values, tarvok::kGraphicsClockRange);
    Check(!series.TestJoules || (*series.TestJoules >= 0 && *series.TestJoules <= tarvok::kEnergyPowerRange.high));
    for (const auto* lines : {&series.Temperatures, &series.Powers, &series.GraphicsClocks}) {
        for (const auto& line : *lines) Check(Shown(line.Name) && Shown(line.Source));
    }
    for (const std::string& note : series.Notes) Check(Shown(note));
    for (const tarvok::ProcessorCache& cache : tarvok::ReadProcessorCaches(files)) {
        Check(cache.level >= 1 && cache.level <= 8 && cache.bytes > 0 && cache.bytes <= tarvok::kMostCacheBytes && Shown(cache.sharedBy));
        Check(cache.type == "Data" || cache.type == "Instruction" || cache.type == "Unified");
    }
    return 0;
}
