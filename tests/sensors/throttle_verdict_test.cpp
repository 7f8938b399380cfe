/*
 * Checks the throttling verdict on series made from sensor files rather than on finished numbers.
 * LaptopSeries writes one second's values into a made-up /sys and /proc tree, reads them back with
 * ReadSensors and joins the samples with two workloads through SeriesOfSamples; JudgeThrottling
 * then judges the result. The table of cases varies clock, temperature, load and power limit. The
 * last test builds its series by hand, to leave out the clock or the sensors altogether.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system_files.h"
#include "sensors/sensor_recording.h"
#include "sensors/sensor_sample.h"
#include "sensors/throttle_verdict.h"
#include "sys_tree.h"

namespace tarvok {
namespace {

using testing::SysTree;
using Outcome = ThrottleVerdict::Outcome;

// One second of the laptop: the busiest processor's clock, the package temperature, the busy
// ticks added since the second before (of 200 on two processors) and the package power.
struct Second {
    int mhz;
    int celsius;
    // 100 is half of the two processors' time, such as one processor fully busy; the value must
    // not exceed 200, or the idle count in LaptopSeries would run backwards.
    int busyTicks;
    int watts;
};

// Reads the laptop's files once per given second, as the sampler would, and puts the series
// together with two workloads: "Quicksort" over seconds 0-2 and "ZIP" over seconds 3-7.
SensorSeries LaptopSeries(const std::vector<Second>& seconds, bool withPowerLimit = false)
{
    const SysTree tree;
    tree.Laptop(50000);
    // Processor 0 stays at 800 MHz throughout, so the highest clock of every second is the one
    // written for processor 1.
    tree.Clock(0, 800000);
    tree.Clock(1, seconds.front().mhz * 1000);
    tree.ProcessorTicks(0, 0);
    // FindSensors looks over the tree once, before the loop, so the power zone's files have to be
    // there by then.
    tree.Write("/sys/class/powercap/intel-rapl:0/name", "package-0");
    tree.Write("/sys/class/powercap/intel-rapl:0/energy_uj", "0");
    // The range in microjoules lies far above what a series adds up to: the case with the most
    // power reaches 150 J, or 150000000, so the counter never wraps here.
    tree.Write("/sys/class/powercap/intel-rapl:0/max_energy_range_uj", "262143328850");
    // 15 W in microwatts, the power that the limited seconds of the last case draw.
    if (withPowerLimit) tree.Write("/sys/class/powercap/intel-rapl:0/constraint_0_power_limit_uw", "15000000");
    const RootedSystemFiles files(tree.Root());
    const SensorMap map = FindSensors(files);
    std::vector<SensorSample> samples;
    // Ticks and energy are running totals, as the kernel's counters are, while each Second gives
    // only its own share. Three seconds of 100 busy ticks and 12 W write 100, 200, 300 ticks and
    // 12, 24, 36 million microjoules.
    unsigned long busy = 0;
    unsigned long idle = 0;
    unsigned long long energy = 0;
    for (std::size_t s = 0; s < seconds.size(); ++s) {
        busy += static_cast<unsigned long>(seconds[s].busyTicks);
        idle += static_cast<unsigned long>(200 - seconds[s].busyTicks);
        energy += static_cast<unsigned long long>(seconds[s].watts) * 1000000ull;
        tree.Clock(1, seconds[s].mhz * 1000);
        tree.Write("/sys/class/hwmon/hwmon3/temp1_input", std::to_string(seconds[s].celsius * 1000));
        tree.ProcessorTicks(busy, idle);
        tree.Write("/sys/class/powercap/intel-rapl:0/energy_uj", std::to_string(energy));
        SensorSample sample = ReadSensors(files, map);
        // The sample gets the number of its second as its time, so the series spans whole seconds
        // although the loop runs without waiting.
        sample.timeS = static_cast<double>(s);
        samples.push_back(std::move(sample));
    }
    // The border at 2.5 lies between the samples at 2 and 3, so no sample sits on the edge of two
    // workloads.
    return SeriesOfSamples(map, samples, {{"Quicksort", 0, 2.5, 10.0}, {"ZIP", 2.5, 7.5, 20.0}});
}

struct VerdictCase {
    const char* what;
    std::vector<Second> seconds;
    bool powerLimit;
    Outcome outcome;
    // The workloads in which the throttling is expected to be found; empty when the outcome is
    // NotThrottled.
    std::vector<std::string> workloads;
};

class ThrottleVerdictCases : public ::testing::TestWithParam<VerdictCase> {};

// The cases change one condition at a time. ZIP falling from 3600 to 2700 MHz at up to 95 degrees
// is throttling; the same fall at 64 degrees is not, nor is 3600 to 3400 MHz at 95, nor a fall
// that comes as the busy ticks drop from 100 to 20. With a power limit, a fall at 15 W counts even
// when cool.
TEST_P(ThrottleVerdictCases, JudgesByClockLoadAndLimit)
{
    const VerdictCase& c = GetParam();
    const auto verdict = JudgeThrottling(LaptopSeries(c.seconds, c.powerLimit));
    // The verdict is optional, so the test has to end here before an empty one is read below.
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->outcome, c.outcome);
    EXPECT_EQ(verdict->workloads, c.workloads);
}

// Quicksort in seconds 0-2 stays cool; ZIP in seconds 3-7 heats up.
INSTANTIATE_TEST_SUITE_P(
    Laptop, ThrottleVerdictCases,
    ::testing::Values(
        VerdictCase{"hot and the clock falls under the same load",
                    {{3600, 70, 100, 12}, {3600, 75, 100, 12}, {3600, 80, 100, 12}, {3600, 88, 100, 12}, {3500, 92, 100, 12},
                     {3000, 94, 100, 12}, {2700, 95, 100, 12}, {2700, 95, 100, 12}},
                    false, Outcome::Throttled, {"ZIP"}},
        VerdictCase{"the clock falls but stays cool",
                    {{3600, 60, 100, 12}, {3600, 60, 100, 12}, {3600, 60, 100, 12}, {3600, 62, 100, 12}, {3500, 63, 100, 12},
                     {3000, 64, 100, 12}, {2700, 64, 100, 12}, {2700, 64, 100, 12}},
                    false, Outcome::NotThrottled, {}},
        VerdictCase{"hot but the clock holds",
                    {{3600, 90, 100, 12}, {3600, 93, 100, 12}, {3600, 94, 100, 12}, {3600, 95, 100, 12}, {3550, 95, 100, 12},
                     {3500, 95, 100, 12}, {3450, 95, 100, 12}, {3400, 95, 100, 12}},
                    false, Outcome::NotThrottled, {}},
        VerdictCase{"hot and slower, but the load went away",
                    {{3600, 90, 100, 12}, {3600, 93, 100, 12}, {3600, 94, 100, 12}, {3600, 95, 100, 12}, {3600, 95, 100, 12},
                     {2000, 95, 20, 12}, {1800, 95, 20, 12}, {1800, 95, 20, 12}},
                    false, Outcome::NotThrottled, {}},
        VerdictCase{"cool, the power stays at its limit and the clock falls",
                    {{3600, 60, 100, 25}, {3600, 60, 100, 25}, {3000, 60, 100, 15}, {3600, 62, 100, 25}, {3500, 63, 100, 15},
                     {3000, 64, 100, 15}, {2700, 64, 100, 15}, {2700, 64, 100, 15}},
                    true, Outcome::Throttled, {"Quicksort", "ZIP"}}),
    [](const ::testing::TestParamInfo<VerdictCase>& param) { return "Case" + std::to_string(param.index); });

TEST(ThrottleVerdict, TheLargestFallIsReportedWithTheSensorAtItsLimit)
{
    const auto verdict = JudgeThrottling(LaptopSeries({{3600, 70, 100, 12}, {3600, 75, 100, 12}, {3600, 80, 100, 12}, {3600, 88, 100, 12},
                                                       {3500, 92, 100, 12}, {3000, 94, 100, 12}, {2700, 95, 100, 12}, {2700, 95, 100, 12}}));
    ASSERT_TRUE(verdict);
    // Quicksort holds 3600 MHz, so both ends of the reported fall come from ZIP: 3600 in its first
    // second, 2700 in its last two.
    EXPECT_EQ(verdict->highMHz, 3600);
    EXPECT_EQ(verdict->lowMHz, 2700);
    EXPECT_EQ(verdict->cause, "coretemp Package id 0");
    // The temperature belongs to the slow seconds: at 2700 MHz the package is at 95 degrees, which
    // is also its limit.
    EXPECT_EQ(verdict->causeValue, 95);
    EXPECT_EQ(verdict->causeLimit, 95);
}

TEST(ThrottleVerdict, WithoutSensorsItCannotBeTold)
{
    SensorSeries clockOnly;
    clockOnly.TimeS = {0, 1, 2};
    // The clock halves, which would be a clear fall, but with neither temperatures nor power there
    // is no cause to tie it to; the verdict exists and says so.
    clockOnly.ClockMinMHz = clockOnly.ClockMaxMHz = {3600, 3600, 1800};
    clockOnly.Workloads = {{"ZIP", 0, 3, std::nullopt}};
    ASSERT_TRUE(JudgeThrottling(clockOnly));
    EXPECT_EQ(JudgeThrottling(clockOnly)->outcome, Outcome::NoSensors);

    SensorSeries noClock;
    noClock.TimeS = {0, 1};
    // The reverse: 99 degrees against a limit of 100 is hot, yet without a clock series no fall
    // can be seen.
    noClock.Temperatures = {{"acpitz", "/t", {99, 99}, 100.0, "/l"}};
    noClock.Workloads = {{"ZIP", 0, 2, std::nullopt}};
    EXPECT_EQ(JudgeThrottling(noClock)->outcome, Outcome::NoClock);

    // The disk test marks no workloads: there is no load to judge by.
    noClock.Workloads.clear();
    // Without workloads there is no verdict at all, rather than one with an outcome of its own.
    EXPECT_FALSE(JudgeThrottling(noClock));
}

}  // namespace
}  // namespace tarvok
