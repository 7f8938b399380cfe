#pragma once
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvok {

// Equal values, a second without a reading (NaN) equal to another such second.
inline bool SameReadings(const std::vector<double>& a, const std::vector<double>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); });
}

// One sensor's readings over a test, a value per sample; NaN where its file could not be read in
// that second (never 0).
struct SensorLine {
    std::string Name;            // e.g. "coretemp Package id 0"
    std::string Source;          // the file read, e.g. "/sys/class/hwmon/hwmon2/temp1_input"
    std::vector<double> Values;  // degrees Celsius, watts or megahertz
    std::optional<double> Limit; // the temperature limit or the power limit, where the kernel names one
    std::string LimitSource;

    bool operator==(const SensorLine& other) const
    {
        return Name == other.Name && Source == other.Source && SameReadings(Values, other.Values) && Limit == other.Limit &&
               LimitSource == other.LimitSource;
    }
};

// The energy one timed workload used, read just before and just after it.
struct WorkloadEnergy {
    std::string Name;               // as the report names the workload
    double StartS = 0;              // seconds since the test's first sample
    double EndS = 0;
    std::optional<double> Joules;   // none when no energy counter could be read

    bool operator==(const WorkloadEnergy&) const = default;
};

// What the sensors showed during one test: a sample about once a second. Nothing here is read by
// a score or the text report.
struct SensorSeries {
    std::vector<double> TimeS;         // each sample's time, seconds since the test began
    std::vector<double> ClockMinMHz;   // the slowest and the fastest processor in each sample;
    std::vector<double> ClockMaxMHz;   // empty when no clock could be read
    std::string ClockSource;
    std::vector<double> BusyProcessors;  // processors kept busy since the sample before; empty without /proc/stat
    std::vector<SensorLine> Temperatures;  // degrees Celsius
    std::vector<SensorLine> Powers;        // watts
    std::vector<SensorLine> GraphicsClocks;  // megahertz
    std::optional<double> TestJoules;  // the energy of the whole test
    std::string EnergySource;          // the counters summed for the energy figures
    std::vector<WorkloadEnergy> Workloads;
    std::vector<std::string> Notes;    // each reading that could not be taken, named once

    bool operator==(const SensorSeries& other) const
    {
        return SameReadings(TimeS, other.TimeS) && SameReadings(ClockMinMHz, other.ClockMinMHz) &&
               SameReadings(ClockMaxMHz, other.ClockMaxMHz) && ClockSource == other.ClockSource &&
               SameReadings(BusyProcessors, other.BusyProcessors) && Temperatures == other.Temperatures && Powers == other.Powers &&
               GraphicsClocks == other.GraphicsClocks && TestJoules == other.TestJoules && EnergySource == other.EnergySource &&
               Workloads == other.Workloads && Notes == other.Notes;
    }
};

// The sensor series of each test, by the test's name as --run takes it ("cpu", "gpu", "ram", "disk").
using SensorsByTest = std::map<std::string, SensorSeries>;

}  // namespace tarvok
