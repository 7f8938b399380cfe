#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <string>

#include "binary_dir.h"
#include "platform/system_files.h"
#include "sensors/sensor_map.h"
#include "sensors/sensor_recording.h"
#include "sensors/sensor_sample.h"
#include "sys_tree.h"

namespace tarvok {
namespace {

using testing::SysTree;

bool NoteStartsWith(const SensorMap& map, const std::string& start)
{
    for (const std::string& note : map.notes) {
        if (note.starts_with(start)) return true;
    }
    return false;
}

// A desktop with two hwmon chips (the processor's and a graphics card's) and a package energy
// counter near the end of its range.
void WriteDesktop(const SysTree& tree)
{
    tree.Clock(0, 4200000);
    tree.Clock(1, 3900000);
    tree.Write("/sys/class/hwmon/hwmon0/name", "k10temp");
    tree.Write("/sys/class/hwmon/hwmon0/temp1_label", "Tctl");
    tree.Write("/sys/class/hwmon/hwmon0/temp1_input", "71250");
    tree.Write("/sys/class/hwmon/hwmon1/name", "amdgpu");
    tree.Write("/sys/class/hwmon/hwmon1/temp1_label", "edge");
    tree.Write("/sys/class/hwmon/hwmon1/temp1_input", "58000");
    tree.Write("/sys/class/hwmon/hwmon1/temp1_crit", "100000");
    tree.Write("/sys/class/hwmon/hwmon1/power1_average", "145000000");
    tree.Write("/sys/class/hwmon/hwmon1/power1_input", "150000000");
    tree.Write("/sys/class/hwmon/hwmon1/power1_cap", "180000000");
    tree.Write("/sys/class/hwmon/hwmon1/freq1_label", "sclk");
    tree.Write("/sys/class/hwmon/hwmon1/freq1_input", "2400000000");
    tree.Write("/sys/class/powercap/intel-rapl/enabled", "1");
    tree.Write("/sys/class/powercap/intel-rapl:0/name", "package-0");
    tree.Write("/sys/class/powercap/intel-rapl:0/energy_uj", "261814478850");
    tree.Write("/sys/class/powercap/intel-rapl:0/max_energy_range_uj", "262143328850");
    tree.Write("/sys/class/powercap/intel-rapl:0/constraint_0_power_limit_uw", "125000000");
    tree.Write("/sys/class/powercap/intel-rapl:0:0/name", "core");
    tree.Write("/sys/class/powercap/intel-rapl:0:0/energy_uj", "5");
    tree.ProcessorTicks(100, 100);
}

TEST(SensorMap, FindsTwoChipsTheirLimitsTheGraphicsCardAndThePackageCounter)
{
    const SysTree tree;
    WriteDesktop(tree);
    const RootedSystemFiles files(tree.Root());
    const SensorMap map = FindSensors(files);

    EXPECT_EQ(map.clockPaths.size(), 2u);
    ASSERT_EQ(map.temperatures.size(), 2u);
    EXPECT_EQ(map.temperatures[0].name, "k10temp Tctl");
    EXPECT_FALSE(map.temperatures[0].limitC);
    EXPECT_EQ(map.temperatures[1].name, "amdgpu edge");
    EXPECT_EQ(map.temperatures[1].limitC, 100.0);
    // The average, not also the momentary reading, with the card's cap as its limit.
    ASSERT_EQ(map.powers.size(), 1u);
    EXPECT_EQ(map.powers[0].path, "/sys/class/hwmon/hwmon1/power1_average");
    EXPECT_EQ(map.powers[0].limitW, 180.0);
    ASSERT_EQ(map.graphicsClocks.size(), 1u);
    EXPECT_EQ(map.graphicsClocks[0].name, "amdgpu sclk");
    // The package alone: its core part is counted in it already.
    ASSERT_EQ(map.energy.size(), 1u);
    EXPECT_EQ(map.energy[0].name, "intel-rapl:0 package-0");
    EXPECT_EQ(map.energy[0].rangeUj, 262143328850u);
    EXPECT_EQ(map.energyLimitW, 125.0);
    EXPECT_TRUE(map.notes.empty()) << map.notes.front();

    const SensorSample sample = ReadSensors(files, map);
    EXPECT_EQ(sample.clocksMHz, (std::vector<double>{4200, 3900}));
    EXPECT_EQ(sample.temperaturesC, (std::vector<double>{71.25, 58}));
    EXPECT_EQ(sample.powersW, (std::vector<double>{145}));
    EXPECT_EQ(sample.graphicsClocksMHz, (std::vector<double>{2400}));
    EXPECT_TRUE(sample.failed.empty());
}

TEST(SensorMap, TheEnergyOfAWorkloadSurvivesTheCounterWrapping)
{
    const SysTree tree;
    WriteDesktop(tree);
    const RootedSystemFiles files(tree.Root());
    SensorRecording recording(files, {"Quicksort", "ZIP"}, std::chrono::milliseconds(5));

    // 1000 J in Quicksort, of which 328.85 J up to the end of the range and the rest after 0.
    recording.WorkloadBegins();
    tree.Write("/sys/class/powercap/intel-rapl:0/energy_uj", "671150000");
    recording.WorkloadEnded();
    recording.WorkloadBegins();
    tree.Write("/sys/class/powercap/intel-rapl:0/energy_uj", "721150000");
    recording.WorkloadEnded();
    const SensorSeries series = recording.Finish();

    ASSERT_EQ(series.Workloads.size(), 2u);
    EXPECT_EQ(series.Workloads[0].Name, "Quicksort");
    ASSERT_TRUE(series.Workloads[0].Joules);
    EXPECT_NEAR(*series.Workloads[0].Joules, 1000.0, 1e-6);
    EXPECT_EQ(series.Workloads[1].Name, "ZIP");
    EXPECT_NEAR(series.Workloads[1].Joules.value_or(0), 50.0, 1e-6);
    EXPECT_LE(series.Workloads[0].StartS, series.Workloads[0].EndS);
    EXPECT_LE(series.Workloads[0].EndS, series.Workloads[1].StartS);
    // The whole test over the sampler's readings, wrap included.
    EXPECT_NEAR(series.TestJoules.value_or(0), 1050.0, 1e-6);
    EXPECT_EQ(series.EnergySource, "/sys/class/powercap/intel-rapl:0/energy_uj");
}

TEST(SensorMap, ACounterThatWentBackWithoutARangeGivesNoEnergyRatherThanAWrongOne)
{
    SensorMap map;
    map.energy = {{"hwmon energy1", "/x", 0}, {"intel-rapl:0 package-0", "/y", 1000}};
    EXPECT_EQ(EnergyBetween(map, {5, 900}, {7, 100}), std::optional<double>(202e-6));
    EXPECT_FALSE(EnergyBetween(map, {5, 900}, {4, 100}));
    EXPECT_FALSE(EnergyBetween(map, {5, std::nullopt}, {7, 100}));
    EXPECT_FALSE(EnergyBetween(SensorMap{}, {}, {}));
}

TEST(SensorMap, AnEmptyTreeNamesEachMissingReadingOnceAndReadsNoZeros)
{
    const SysTree tree;
    tree.Write("/README", "nichts");
    const RootedSystemFiles files(tree.Root());
    SensorRecording recording(files, {"Quicksort"}, std::chrono::milliseconds(5));
    recording.WorkloadBegins();
    recording.WorkloadEnded();
    const SensorSeries series = recording.Finish();

    EXPECT_EQ(series.Notes, (std::vector<std::string>{"Takt: nicht lesbar (cpufreq/scaling_cur_freq, /proc/cpuinfo)",
                                                       "Temperatur: keine Sensoren (/sys/class/hwmon, /sys/class/thermal)",
                                                       "Energie: keine Zähler (/sys/class/powercap, /sys/class/hwmon)",
                                                       "Leistung: keine Sensoren (/sys/class/power_supply, /sys/class/hwmon)",
                                                       "Last: /proc/stat nicht lesbar"}));
    EXPECT_FALSE(series.TimeS.empty());
    EXPECT_TRUE(series.ClockMaxMHz.empty());
    EXPECT_TRUE(series.ClockMinMHz.empty());
    EXPECT_TRUE(series.BusyProcessors.empty());
    EXPECT_TRUE(series.Temperatures.empty());
    EXPECT_TRUE(series.Powers.empty());
    EXPECT_FALSE(series.TestJoules);
    ASSERT_EQ(series.Workloads.size(), 1u);
    EXPECT_FALSE(series.Workloads[0].Joules);
}

TEST(SensorMap, FilesThatAreThereButCannotBeReadAreNamedNotSkippedSilently)
{
    const SysTree tree;
    tree.Laptop(60000);
    // A folder where the file should be: listed, but no read of it succeeds, even as root.
    std::filesystem::create_directories(tree.Root() + "/sys/class/powercap/intel-rapl:0/energy_uj");
    std::filesystem::create_directories(tree.Root() + "/sys/class/hwmon/hwmon3/temp2_input");
    const RootedSystemFiles files(tree.Root());
    const SensorMap map = FindSensors(files);

    EXPECT_TRUE(map.energy.empty());
    EXPECT_TRUE(NoteStartsWith(map, "Energie: ")) << ::testing::PrintToString(map.notes);
    EXPECT_TRUE(NoteStartsWith(map, "Temperatur: nicht lesbar (/sys/class/hwmon/hwmon3/temp2_input)"));
    // The readable package temperature and the zone are still read.
    EXPECT_EQ(map.temperatures.size(), 2u);
    // Named once: no note says "keine Zähler" beside the unreadable one.
    EXPECT_FALSE(NoteStartsWith(map, "Energie: keine"));
}

// The counter readable by root alone, as current kernels make it, looked at by another user.
TEST(SensorMap, ARootOnlyCounterIsNamedAsSuchForAnotherUser)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a counter that only root may read";
    const SysTree tree;
    tree.Write("/sys/class/powercap/intel-rapl:0/name", "package-0");
    tree.Write("/sys/class/powercap/intel-rapl:0/energy_uj", "123");
    ::chmod((tree.Root() + "/sys/class/powercap/intel-rapl:0/energy_uj").c_str(), 0400);
    ::chmod(tree.Root().c_str(), 0755);
    const std::string command = "TARVOK_SYS_ROOT='" + tree.Root() +
                                "' setpriv --reuid=65534 --regid=65534 --clear-groups " + testing::BinaryDir() + "/tests/tarvok_sensor_notes";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("Energie: nur mit Root-Rechten lesbar (/sys/class/powercap/intel-rapl:0/energy_uj)\n"), std::string::npos) << output;
    // Root itself reads it.
    EXPECT_TRUE(FindSensors(RootedSystemFiles(tree.Root())).energy.size() == 1);
}

TEST(SensorMap, ABatteryIsReadOnlyWhileDischargingAndAsVoltageTimesCurrentWithoutPower)
{
    const SysTree tree;
    tree.Write("/sys/class/power_supply/BAT1/type", "Battery");
    tree.Write("/sys/class/power_supply/BAT1/status", "Charging");
    tree.Write("/sys/class/power_supply/BAT1/voltage_now", "12000000");
    tree.Write("/sys/class/power_supply/BAT1/current_now", "1500000");
    const RootedSystemFiles files(tree.Root());
    const SensorMap map = FindSensors(files);
    ASSERT_EQ(map.powers.size(), 1u);
    EXPECT_EQ(map.powers[0].name, "Akku BAT1");
    EXPECT_TRUE(std::isnan(ReadSensors(files, map).powersW[0]));
    tree.Write("/sys/class/power_supply/BAT1/status", "Discharging");
    EXPECT_DOUBLE_EQ(ReadSensors(files, map).powersW[0], 18.0);
}

// The kernel's files, and which of them were read.
class ReadsNoted final : public SystemFiles {
public:
    explicit ReadsNoted(const SystemFiles& files) : files_(files) {}
    std::optional<std::string> Read(const std::string& path) const override
    {
        read.push_back(path);
        return files_.Read(path);
    }
    std::vector<std::string> List(const std::string& folder) const override { return files_.List(folder); }

    // The files read below the folder but names, labels and runtime power states: reading them
    // wakes no device.
    std::vector<std::string> WakingReads(const std::string& folder) const
    {
        std::vector<std::string> waking;
        for (const std::string& path : read) {
            if (path.starts_with(folder) && !path.ends_with("/name") && !path.ends_with("_label") && !path.ends_with("/runtime_status")) {
                waking.push_back(path);
            }
        }
        return waking;
    }

    mutable std::vector<std::string> read;

private:
    const SystemFiles& files_;
};

constexpr const char* kCardStatus = "/sys/devices/pci0000:00/0000:03:00.0/power/runtime_status";

// The desktop's graphics card behind its hwmon chip's "device" link, in the given runtime power
// state; the chip itself, as the kernel makes it, has no runtime power management of its own.
void GraphicsCardIn(const SysTree& tree, const std::string& state)
{
    tree.Write(kCardStatus, state);
    tree.Write("/sys/class/hwmon/hwmon1/power/runtime_status", "unsupported");
    tree.Write("/sys/class/hwmon/hwmon0/power/runtime_status", "unsupported");
    const std::filesystem::path link = tree.Root() + "/sys/class/hwmon/hwmon1/device";
    if (!std::filesystem::is_symlink(link)) std::filesystem::create_directory_symlink(tree.Root() + "/sys/devices/pci0000:00/0000:03:00.0", link);
}

// A card that sleeps when the test begins is neither read nor woken: its sensors are taken by their
// names, show no value while it sleeps and are read once it is awake; the line says it slept.
TEST(SensorMap, ASleepingGraphicsCardIsNotReadUntilItWakes)
{
    const SysTree tree;
    WriteDesktop(tree);
    GraphicsCardIn(tree, "suspended");
    const RootedSystemFiles rooted(tree.Root());
    const ReadsNoted files(rooted);
    const SensorMap map = FindSensors(files);

    ASSERT_EQ(map.devices.size(), 1u);
    EXPECT_EQ(map.devices[0].name, "amdgpu (hwmon1)");
    EXPECT_EQ(map.devices[0].statusPaths, (std::vector<std::string>{"/sys/class/hwmon/hwmon1/device/power/runtime_status"}));
    ASSERT_EQ(map.temperatures.size(), 2u);
    EXPECT_EQ(map.temperatures[1].name, "amdgpu edge");
    EXPECT_FALSE(map.temperatures[1].limitC);  // its limit would have to be read from the card
    ASSERT_EQ(map.powers.size(), 1u);
    EXPECT_EQ(map.powers[0].path, "/sys/class/hwmon/hwmon1/power1_average");
    EXPECT_EQ(map.graphicsClocks.size(), 1u);
    EXPECT_TRUE(map.notes.empty()) << map.notes.front();

    const SensorSample asleep = ReadSensors(files, map);
    EXPECT_EQ(asleep.temperaturesC[0], 71.25);
    EXPECT_TRUE(std::isnan(asleep.temperaturesC[1]));
    EXPECT_TRUE(std::isnan(asleep.powersW[0]));
    EXPECT_TRUE(std::isnan(asleep.graphicsClocksMHz[0]));
    EXPECT_TRUE(asleep.failed.empty());
    EXPECT_EQ(asleep.devicesAsleep, std::vector<bool>{true});
    EXPECT_TRUE(files.WakingReads("/sys/class/hwmon/hwmon1/").empty()) << files.WakingReads("/sys/class/hwmon/hwmon1/").front();
    // The processor's chip, which cannot sleep, is read at the search and at the sample.
    const std::vector<std::string> processorReads = files.WakingReads("/sys/class/hwmon/hwmon0/");
    EXPECT_EQ(std::count(processorReads.begin(), processorReads.end(), "/sys/class/hwmon/hwmon0/temp1_input"), 2);

    tree.Write(kCardStatus, "active");
    const SensorSample awake = ReadSensors(files, map);
    EXPECT_EQ(awake.temperaturesC, (std::vector<double>{71.25, 58}));
    EXPECT_EQ(awake.powersW, (std::vector<double>{145}));
    EXPECT_EQ(awake.graphicsClocksMHz, (std::vector<double>{2400}));

    EXPECT_EQ(SeriesOfSamples(map, {asleep, asleep}, {}).Notes,
              std::vector<std::string>{"amdgpu (hwmon1): schläft, nicht gelesen (/sys/class/hwmon/hwmon1/device/power/runtime_status)"});
    const SensorSeries series = SeriesOfSamples(map, {asleep, awake}, {});
    EXPECT_EQ(series.Notes, std::vector<std::string>{"amdgpu (hwmon1): schlief zeitweise, dann nicht gelesen "
                                                     "(/sys/class/hwmon/hwmon1/device/power/runtime_status)"});
    ASSERT_EQ(series.Temperatures.size(), 2u);
    EXPECT_TRUE(std::isnan(series.Temperatures[1].Values[0]));
    EXPECT_EQ(series.Temperatures[1].Values[1], 58);
}

// A card awake at the start that falls asleep during the test: from then on the sampler and the
// readings around each workload leave it alone; its energy counter gives no reading, and no
// failure is named for it.
TEST(SensorMap, AGraphicsCardThatFallsAsleepIsLeftAlone)
{
    const SysTree tree;
    WriteDesktop(tree);
    tree.Write("/sys/class/hwmon/hwmon1/energy1_input", "5000000");
    tree.Write("/sys/class/powercap/intel-rapl:0/energy_uj", "");  // no package counter: the card's counts
    GraphicsCardIn(tree, "active");
    const RootedSystemFiles rooted(tree.Root());
    const ReadsNoted files(rooted);
    const SensorMap map = FindSensors(files);
    EXPECT_EQ(map.temperatures[1].limitC, 100.0);
    ASSERT_EQ(map.energy.size(), 1u);
    EXPECT_EQ(map.energy[0].path, "/sys/class/hwmon/hwmon1/energy1_input");
    EXPECT_EQ(ReadEnergy(files, map), (std::vector<std::optional<std::uint64_t>>{5000000}));

    tree.Write(kCardStatus, "suspended");
    files.read.clear();
    EXPECT_EQ(ReadEnergy(files, map), (std::vector<std::optional<std::uint64_t>>{std::nullopt}));
    const SensorSample sample = ReadSensors(files, map);
    EXPECT_TRUE(std::isnan(sample.temperaturesC[1]));
    EXPECT_TRUE(sample.failed.empty()) << sample.failed.front();
    EXPECT_TRUE(files.WakingReads("/sys/class/hwmon/hwmon1/").empty()) << files.WakingReads("/sys/class/hwmon/hwmon1/").front();
}

TEST(SensorMap, WithoutCpufreqTheClockComesFromCpuinfo)
{
    const SysTree tree;
    tree.Write("/proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: 1995.312\n\nprocessor\t: 1\ncpu MHz\t\t: 2400.000\n");
    const RootedSystemFiles files(tree.Root());
    const SensorMap map = FindSensors(files);
    EXPECT_TRUE(map.clockFromCpuinfo);
    EXPECT_EQ(map.ClockSource(), "/proc/cpuinfo");
    EXPECT_EQ(ReadSensors(files, map).clocksMHz, (std::vector<double>{1995.312, 2400}));
}

}  // namespace
}  // namespace tarvok
