#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/core_scaling.h"
#include "common/measurement_series.h"
#include "common/sensor_series.h"
#include "cpu/cores_figures.h"
#include "cpu/cores_workloads.h"

namespace tarvok::testing {

// A thread-scaling result as a run on four processors (two cores with second threads) gives it:
// every workload's copies curve in the test's order, the shared curves, and the totals worked out
// by the test's own formulas. The 4-thread step of Quicksort waited long enough to be disturbed.
inline CoreScaling ConsistentCores()
{
    CoreScaling scaling;
    scaling.measured = true;
    scaling.processors = 4;
    scaling.cores = 2;
    scaling.secondThreadsFrom = 3;
    scaling.threadCounts = {1, 2, 4};
    std::vector<std::uint32_t> singleScores;
    std::vector<std::uint32_t> weights;
    const std::vector<ScalingFormula>& formulas = ScalingFormulas();
    for (const CoreModel model : {CoreModel::Copies, CoreModel::Shared}) {
        for (std::size_t w = 0; w < formulas.size(); ++w) {
            if (model == CoreModel::Shared && !formulas[w].shared) continue;
            CoreCurve curve{formulas[w].name, model, {}};
            const double single = 40.0 + 10.0 * static_cast<double>(w);
            for (const int threads : scaling.threadCounts) {
                CoreStepFigures step;
                step.threads = threads;
                step.unitsPerSecond = single * (threads == 4 ? 2.5 : threads * 0.98 + 0.02);
                step.waitShare = w == 5 ? -1 : (w == 0 && threads == 4 ? 0.4 : 0.01);
                step.disturbed = step.waitShare >= kDisturbedWaitShare;
                step.involuntarySwitches = static_cast<std::uint64_t>(threads) * 3;
                step.referenceBeforeUs = 3012.5;
                step.referenceAfterUs = 3020.25;
                curve.steps.push_back(step);
            }
            ComputeSpeedUps(curve);
            if (model == CoreModel::Copies) {
                singleScores.push_back(formulas[w].score(curve.steps.front().unitsPerSecond));
                weights.push_back(formulas[w].weight);
            }
            scaling.curves.push_back(std::move(curve));
        }
    }
    ComputeCorePoints(scaling, singleScores, weights);
    return scaling;
}

// A processor test's sensors as a run records them: five samples a second apart, one of them
// without a clock, two temperature sensors with a limit, the energy counter's power, two workloads.
inline SensorSeries ConsistentSensors()
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    SensorSeries series;
    series.TimeS = {0, 1, 2, 3, 4};
    series.ClockMinMHz = {800, 3400, none, 3300, 800};
    series.ClockMaxMHz = {3600, 3600, none, 3500, 3600};
    series.ClockSource = "/sys/devices/system/cpu/cpu*/cpufreq/scaling_cur_freq";
    series.BusyProcessors = {none, 4, 4, 3.9, 0.2};
    series.Temperatures = {{"coretemp Package id 0", "/sys/class/hwmon/hwmon2/temp1_input", {45, 80, 91, 94, 60}, 95.0,
                            "/sys/class/hwmon/hwmon2/temp1_crit"},
                           {"acpitz", "/sys/class/thermal/thermal_zone0/temp", {40, 41, 42, 43, 41}, std::nullopt, ""}};
    series.Powers = {{"Energiezähler", "/sys/class/powercap/intel-rapl:0/energy_uj", {none, 45.5, 60.25, 58, 12}, 65.0,
                      "/sys/class/powercap/intel-rapl:0/constraint_0_power_limit_uw"}};
    series.TestJoules = 175.75;
    series.EnergySource = "/sys/class/powercap/intel-rapl:0/energy_uj";
    series.Workloads = {{"Quicksort", 0.5, 2.0, 80.0}, {"ZIP", 2.0, 3.5, std::nullopt}};
    series.Notes = {"Leistung: keine Sensoren (/sys/class/power_supply, /sys/class/hwmon)"};
    return series;
}

// A hybrid machine's classes as the processor test records them: performance cores 2-3, efficiency
// cores 0-1, the test bound to the first, every processor read once.
inline void AddConsistentProcessorClasses(MeasurementSeries& series)
{
    series.ProcessorClasses = {{1024, {2, 3}}, {512, {0, 1}}};
    series.CpuBoundProcessors = {2, 3};
    series.SpeedReferenceProcessorsUs = {1810, 1820, 1000, 1004};
    series.SpeedReferenceProcessorNumbers = {0, 1, 2, 3};
}

}  // namespace tarvok::testing
