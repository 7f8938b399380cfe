#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_files.h"

namespace tarvok {

// The kernel's sensor files found once before a test: only files that could be read then; what
// was missing or could not be read is named once in the notes.
struct TemperatureFile {
    std::string name;            // "coretemp Package id 0", "thermal_zone0 x86_pkg_temp"
    std::string path;            // millidegrees Celsius
    std::optional<double> limitC;
    std::string limitPath;
};

struct PowerFile {
    std::string name;
    std::string path;            // microwatts; empty for a battery read as voltage times current
    std::string voltagePath;     // microvolts
    std::string currentPath;     // microamperes
    std::string statusPath;      // a battery's: read only while "Discharging"
    std::optional<double> limitW;
    std::string limitPath;
};

struct EnergyFile {
    std::string name;
    std::string path;            // microjoules
    std::uint64_t rangeUj = 0;   // where the counter wraps back to 0; 0 when the kernel does not say
};

struct FrequencyFile {
    std::string name;
    std::string path;            // hertz
};

struct SensorMap {
    std::vector<std::string> clockPaths;  // each processor's scaling_cur_freq (kilohertz)
    bool clockFromCpuinfo = false;        // else the "cpu MHz" lines of /proc/cpuinfo
    std::vector<TemperatureFile> temperatures;
    std::vector<PowerFile> powers;        // batteries and the hwmon chips' power
    std::vector<FrequencyFile> graphicsClocks;
    std::vector<EnergyFile> energy;       // the counters summed for the energy figures
    std::optional<double> energyLimitW;   // the long-term power limit of those counters, summed
    std::string energyLimitSource;
    bool processorTimes = false;          // /proc/stat could be read
    std::vector<std::string> notes;

    std::string ClockSource() const;
    std::string EnergySource() const;
};

// Looks for the sensors below the files' root: each processor's clock (cpufreq, else
// /proc/cpuinfo), the hwmon chips' temperatures with their limits, power, energy and the graphics
// card's clock, the thermal zones with their trip points, the powercap energy counters (the
// top-level zones, with the range they wrap at and their power limit) and the batteries.
SensorMap FindSensors(const SystemFiles& files);

}  // namespace tarvok
