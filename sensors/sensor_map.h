#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_files.h"

namespace tarvok {

// A device behind a hwmon chip that the kernel may put to sleep (runtime power management, e.g. a
// discrete graphics card): reading its sensors while it sleeps would wake it, costing power and
// time and disturbing the test beside which it is read. Its sensors are read only while none of
// its status files says "suspended".
struct SleepingDevice {
    std::string name;                      // "amdgpu (hwmon3)"
    std::vector<std::string> statusPaths;  // the chip's and its device's power/runtime_status
};

// A sensor's device in the map's devices, or kAlwaysAwake for a sensor read at every sample.
inline constexpr int kAlwaysAwake = -1;

// The kernel's sensor files found once before a test: only files that could be read then; what
// was missing or could not be read is named once in the notes. The sensors of a device asleep at
// the search are taken unread (their limits unknown) and read once it is awake.
struct TemperatureFile {
    std::string name;            // "coretemp Package id 0", "thermal_zone0 x86_pkg_temp"
    std::string path;            // millidegrees Celsius
    std::optional<double> limitC;
    std::string limitPath;
    int device = kAlwaysAwake;
};

struct PowerFile {
    std::string name;
    std::string path;            // microwatts; empty for a battery read as voltage times current
    std::string voltagePath;     // microvolts
    std::string currentPath;     // microamperes
    std::string statusPath;      // a battery's: read only while "Discharging"
    std::optional<double> limitW;
    std::string limitPath;
    int device = kAlwaysAwake;
};

struct EnergyFile {
    std::string name;
    std::string path;            // microjoules
    std::uint64_t rangeUj = 0;   // where the counter wraps back to 0; 0 when the kernel does not say
    int device = kAlwaysAwake;
};

struct FrequencyFile {
    std::string name;
    std::string path;            // hertz
    int device = kAlwaysAwake;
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
    std::vector<SleepingDevice> devices;  // the hwmon chips' devices that can sleep
    std::vector<std::string> notes;

    std::string ClockSource() const;
    std::string EnergySource() const;
};

// Looks for the sensors below the files' root: each processor's clock (cpufreq, else
// /proc/cpuinfo), the hwmon chips' temperatures with their limits, power, energy and the graphics
// card's clock, the thermal zones with their trip points, the powercap energy counters (the
// top-level zones, with the range they wrap at and their power limit) and the batteries. A hwmon
// chip whose device can sleep is named among the devices, with its sensors.
SensorMap FindSensors(const SystemFiles& files);

// Which of the map's devices sleep now, by the map's order: reads only their status files.
std::vector<bool> DevicesAsleep(const SystemFiles& files, const SensorMap& map);

}  // namespace tarvok
