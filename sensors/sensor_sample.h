#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_files.h"
#include "sensors/sensor_map.h"

namespace tarvok {

// The processor time the kernel counts in /proc/stat, in its ticks.
struct ProcessorTimes {
    std::uint64_t busy = 0;
    std::uint64_t total = 0;
    int processors = 0;
};

// One reading of every file of a sensor map. Values follow the map's order; NaN where there is no
// value (a file that failed, a battery that is charging, a value outside the sensor's range);
// failed names the files that failed, unreadable the values out of range.
struct SensorSample {
    double timeS = 0;
    std::vector<double> clocksMHz;  // each processor read
    std::vector<double> temperaturesC;
    std::vector<double> powersW;
    std::vector<double> graphicsClocksMHz;
    std::vector<std::optional<std::uint64_t>> energyUj;
    std::optional<ProcessorTimes> processorTimes;
    std::vector<std::string> failed;
    std::vector<std::string> unreadable;  // notes on values outside what the sensor can show
    std::vector<bool> devicesAsleep;      // the map's devices that slept: their sensors were not read
};

SensorSample ReadSensors(const SystemFiles& files, const SensorMap& map);

// Only the energy counters: what is read around each workload. A counter of a sleeping device is
// not read and gives no reading.
std::vector<std::optional<std::uint64_t>> ReadEnergy(const SystemFiles& files, const SensorMap& map);

// The joules between two readings of the map's counters, summed; a counter that went back from the
// top quarter of its range to the bottom quarter wrapped once at its range. Nothing without
// counters, when a reading is missing, or when a counter went back otherwise (it was reset).
std::optional<double> EnergyBetween(const SensorMap& map, const std::vector<std::optional<std::uint64_t>>& before,
                                    const std::vector<std::optional<std::uint64_t>>& after);

// The processors kept busy between two readings of /proc/stat (1.0 is one whole processor).
std::optional<double> BusyProcessorsBetween(const std::optional<ProcessorTimes>& before, const std::optional<ProcessorTimes>& after);

}  // namespace tarvok
