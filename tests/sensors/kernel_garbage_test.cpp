/*
 * Feeds the sensor code files that hold nonsense, block when opened or change between two
 * readings, and checks that each gets a note and no false figure. Most tests write a fake system
 * tree with SysTree, let FindSensors build a SensorMap from it, read samples through that map with
 * ReadSensors and turn them into a series with SeriesOfSamples. The order matters: a file spoilt
 * before FindSensors is judged in the search, one spoilt afterwards is still in the map and fails
 * at the reading. Two tests on energy counters build the map by hand and touch no files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/outside_text.h"
#include "deadline.h"
#include "platform/system_files.h"
#include "sensors/sensor_map.h"
#include "sensors/sensor_recording.h"
#include "sensors/sensor_sample.h"
#include "sys_tree.h"

namespace tarvok {
namespace {

using testing::SysTree;

// Compares whole notes, so a changed word, path or range in a note's text fails the test.
bool Holds(const std::vector<std::string>& notes, const std::string& note)
{
    return std::find(notes.begin(), notes.end(), note) != notes.end();
}

// Puts a FIFO where a sensor file belongs. Any file there is removed first, because mkfifo fails
// on a name that exists. The assertion leaves only this helper, not the test that called it.
void MakeFifo(const SysTree& tree, const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(tree.Root() + path).parent_path());
    std::filesystem::remove(tree.Root() + path);
    ASSERT_EQ(::mkfifo((tree.Root() + path).c_str(), 0600), 0) << path;
}

TEST(KernelGarbage, AFifoInASensorFilesOrProcStatsPlaceIsNamedAndNeverWaitedOn)
{
    const SysTree tree;
    tree.Laptop(60000);
    tree.Write("/sys/class/powercap/intel-rapl:0/name", "package-0");
    tree.Write("/sys/class/powercap/intel-rapl:0/energy_uj", "1000");
    tree.Write("/sys/class/hwmon/hwmon3/temp2_label", "Core 0");
    MakeFifo(tree, "/sys/class/hwmon/hwmon3/temp2_input");
    MakeFifo(tree, "/proc/stat");
    const RootedSystemFiles files(tree.Root());
    // A plain open of a FIFO for reading blocks until someone opens it for writing, and nobody
    // does here. The deadline turns such a hang into a failure.
    testing::ExpectDoneWithin(10, [&] {
        const SensorMap map = FindSensors(files);
        const SensorSample sample = ReadSensors(files, map);
        // The two temperatures are those of the laptop tree; the FIFO in temp2_input adds no
        // third.
        return map.temperatures.size() == 2 && !map.processorTimes && !sample.processorTimes &&
               Holds(map.notes, "Temperatur: übergangen, keine gewöhnliche Datei (/sys/class/hwmon/hwmon3/temp2_input ist eine FIFO (benannte Pipe))") &&
               Holds(map.notes, "Last: übergangen, keine gewöhnliche Datei (/proc/stat ist eine FIFO (benannte Pipe))");
    });

    // A counter that becomes a FIFO while the test runs fails that reading, and nothing waits.
    const SensorMap map = FindSensors(files);
    ASSERT_EQ(map.energy.size(), 1u);
    // The map was made while this was an ordinary file and still holds its path, so the next
    // reading meets the FIFO.
    MakeFifo(tree, "/sys/class/powercap/intel-rapl:0/energy_uj");
    MakeFifo(tree, "/sys/class/hwmon/hwmon3/temp1_input");
    testing::ExpectDoneWithin(10, [&] {
        const SensorSample sample = ReadSensors(files, map);
        // A failed reading keeps its place in the sample as an empty or NaN value, so the indexes
        // still match those of the map.
        return !sample.energyUj[0] && std::isnan(sample.temperaturesC[0]) &&
               Holds(sample.failed, "/sys/class/powercap/intel-rapl:0/energy_uj") && Holds(sample.failed, "/sys/class/hwmon/hwmon3/temp1_input");
    });
}

// What a broken driver or a doctored tree writes, and the note it gets instead of a figure.
struct Garbage {
    const char* file;
    const char* text;
    // The complete note expected, with path and permitted range.
    const char* note;
};

class KernelGarbageCases : public ::testing::TestWithParam<Garbage> {};

TEST_P(KernelGarbageCases, AValueOutsideWhatTheSensorCanShowIsNamedNotTaken)
{
    const Garbage& g = GetParam();
    const SysTree tree;
    // The chip name and battery type are there in every case, so that the one file under test
    // belongs to a known device.
    tree.Write("/sys/class/hwmon/hwmon0/name", "amdgpu");
    tree.Write("/sys/class/power_supply/BAT0/type", "Battery");
    tree.Write(g.file, g.text);
    const RootedSystemFiles files(tree.Root());
    const SensorMap map = FindSensors(files);
    EXPECT_TRUE(Holds(map.notes, g.note)) << ::testing::PrintToString(map.notes);
    // The tree holds no good reading at all, so an entry in any of these lists could only come
    // from the garbage.
    EXPECT_TRUE(map.clockPaths.empty());
    EXPECT_TRUE(map.temperatures.empty());
    EXPECT_TRUE(map.powers.empty());
    EXPECT_TRUE(map.graphicsClocks.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, KernelGarbageCases,
    ::testing::Values(
        Garbage{"/sys/class/hwmon/hwmon0/temp1_input", "1e308",
                "Temperatur: unlesbar (/sys/class/hwmon/hwmon0/temp1_input: außerhalb von -40 bis 200 °C)"},
        Garbage{"/sys/class/hwmon/hwmon0/temp1_input", "-273150",
                "Temperatur: unlesbar (/sys/class/hwmon/hwmon0/temp1_input: außerhalb von -40 bis 200 °C)"},
        Garbage{"/sys/class/hwmon/hwmon0/temp1_input", "0", "Temperatur: kein Messwert, der Sensor zeigt 0 (/sys/class/hwmon/hwmon0/temp1_input)"},
        Garbage{"/sys/class/thermal/thermal_zone0/temp", "0", "Temperatur: kein Messwert, der Sensor zeigt 0 (/sys/class/thermal/thermal_zone0/temp)"},
        Garbage{"/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "0",
                "Takt: unlesbar (/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq: außerhalb von 1 bis 10000 MHz)"},
        Garbage{"/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "99999999999999",
                "Takt: unlesbar (/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq: außerhalb von 1 bis 10000 MHz)"},
        Garbage{"/sys/class/hwmon/hwmon0/power1_average", "-5000000",
                "Leistung: unlesbar (/sys/class/hwmon/hwmon0/power1_average: außerhalb von 0 bis 5000 W)"},
        Garbage{"/sys/class/hwmon/hwmon0/power1_average", "18446744073709551615",
                "Leistung: unlesbar (/sys/class/hwmon/hwmon0/power1_average: außerhalb von 0 bis 5000 W)"},
        Garbage{"/sys/class/hwmon/hwmon0/freq1_input", "0",
                "Grafiktakt: unlesbar (/sys/class/hwmon/hwmon0/freq1_input: außerhalb von 1 bis 10000 MHz)"},
        Garbage{"/sys/class/power_supply/BAT0/power_now", "900000000000",
                "Leistung: unlesbar (/sys/class/power_supply/BAT0/power_now: außerhalb von 0 bis 5000 W)"}));

TEST(KernelGarbage, GarbageDuringTheTestIsNamedOnceAndLeavesNoFigure)
{
    const SysTree tree;
    tree.Laptop(60000);
    tree.Write("/proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: 2000.0\n");
    const RootedSystemFiles files(tree.Root());
    const SensorMap map = FindSensors(files);
    // The clock must come from /proc/cpuinfo, or the garbage written there next would never be
    // read.
    ASSERT_TRUE(map.clockFromCpuinfo);
    ASSERT_EQ(map.temperatures.size(), 2u);
    tree.Write("/proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: -2000\n");
    tree.Write("/sys/class/hwmon/hwmon3/temp1_input", "1e308");
    tree.Write("/sys/class/thermal/thermal_zone0/temp", "0");
    // Both samples read the same garbage, which is what makes the count of one note below a real
    // check.
    SensorSample garbage = ReadSensors(files, map);
    garbage.timeS = 1;
    SensorSample again = ReadSensors(files, map);
    again.timeS = 2;
    const SensorSeries series = SeriesOfSamples(map, {garbage, again}, {});

    EXPECT_TRUE(std::isnan(series.ClockMaxMHz[0]));
    EXPECT_TRUE(std::isnan(series.Temperatures[0].Values[1]));
    EXPECT_TRUE(std::isnan(series.Temperatures[1].Values[1]));
    EXPECT_EQ(std::count(series.Notes.begin(), series.Notes.end(), "Takt: unlesbar (/proc/cpuinfo: außerhalb von 1 bis 10000 MHz)"), 1);
    EXPECT_TRUE(Holds(series.Notes, "Temperatur: unlesbar (/sys/class/hwmon/hwmon3/temp1_input: außerhalb von -40 bis 200 °C)"));
    // 0 °C is no reading: the zone's file is named as failing, not shown as 0.
    EXPECT_TRUE(Holds(series.Notes, "Zeitweise nicht lesbar: /sys/class/thermal/thermal_zone0/temp"));
}

TEST(KernelGarbage, ACounterThatGoesBackIsAResetUnlessItWrappedFromTheTopOfItsRange)
{
    SensorMap map;
    map.energy = {{"intel-rapl:0 package-0", "/e", 1000}};
    struct Step {
        std::uint64_t before;
        std::uint64_t after;
        std::optional<double> joules;
    };
    // With a range of 1000 the top quarter starts at 750 and the bottom one ends at 250. A wrap
    // counts the way to the top plus the way from 0: 900 to 100 gives 100 + 100 = 200 µJ, 760 to
    // 10 gives 240 + 10 = 250 µJ.
    const Step steps[] = {
        {100, 300, 200e-6},          // forward
        {900, 100, 200e-6},          // from the top quarter to the bottom one: wrapped
        {760, 10, 250e-6},
        {990, 980, std::nullopt},    // a small step back near the top: reset
        {500, 400, std::nullopt},    // back in the middle: reset
        {700, 100, std::nullopt},    // not from the top quarter
        {900, 300, std::nullopt},    // not into the bottom quarter
        {1200, 100, std::nullopt},   // before beyond the range
    };
    // An empty optional must come back for a reset; 0 J would claim that nothing was used.
    for (const Step& s : steps) EXPECT_EQ(EnergyBetween(map, {s.before}, {s.after}), s.joules) << s.before << " -> " << s.after;
}

// The author's 13-second test: a counter that stepped back by a little was taken for a wrap
// past its top and gave 786429 J, about 60 kW.
TEST(KernelGarbage, ACounterSteppingBackInATestGivesNoWrappedEnergyAndAJumpIsNamed)
{
    SensorMap map;
    map.energy = {{"intel-rapl:0 package-0", "/sys/class/powercap/intel-rapl:0/energy_uj", 786432000000}};
    const auto sample = [](double timeS, std::uint64_t uj) {
        SensorSample s;
        s.timeS = timeS;
        s.energyUj = {uj};
        return s;
    };
    // The readings are 5 J, 4 J and 5000 J. The step back adds nothing and the next one adds 5000
    // - 4 = 4996 J; taken for a wrap, the first step would have added 786431 J.
    const SensorSeries back = SeriesOfSamples(map, {sample(0, 5'000'000), sample(6, 4'000'000), sample(13, 5'000'000'000)}, {});
    ASSERT_TRUE(back.TestJoules);
    EXPECT_NEAR(*back.TestJoules, 4996.0, 1e-6);  // only the step after the reset
    EXPECT_TRUE(std::isnan(back.Powers[0].Values[1]));

    // Forward by 700 kJ in a second: no machine draws that.
    const SensorSeries jump = SeriesOfSamples(map, {sample(0, 5'000'000), sample(1, 700'005'000'000)}, {});
    // 700000 J in one second is 700000 W, far above the 5000 W limit, so the only step is refused
    // and no total is left.
    EXPECT_FALSE(jump.TestJoules);
    EXPECT_TRUE(Holds(jump.Notes, "Energie: unlesbar (/sys/class/powercap/intel-rapl:0/energy_uj: außerhalb von 0 bis 5000 W)"));
}

TEST(KernelGarbage, AHostileChipNameAndALongLabelAreCleanedBeforeTheyAreShown)
{
    const SysTree tree;
    // The literal is split because a hex escape takes in every hex digit that follows: the "e" of
    // "exe" would otherwise become part of it.
    tree.Write("/sys/class/hwmon/hwmon0/name", "gpu\xE2\x80\xAE" "exe.txt\x1B[2J");
    tree.Write("/sys/class/hwmon/hwmon0/temp1_label", std::string(3000, 'L'));
    tree.Write("/sys/class/hwmon/hwmon0/temp1_input", "50000");
    tree.Write("/sys/class/thermal/thermal_zone0/type", "acpi\x07tz");
    tree.Write("/sys/class/thermal/thermal_zone0/temp", "40000");
    // A folder name no kernel gives is passed over whole.
    tree.Write("/sys/class/hwmon/hwmon\xE2\x80\xAE" "9/temp1_input", "50000");
    const RootedSystemFiles files(tree.Root());
    const SensorMap map = FindSensors(files);

    // One from hwmon0 and one from the thermal zone; the oddly named folder adds none.
    ASSERT_EQ(map.temperatures.size(), 2u);
    // The hidden character vanishes, the control character becomes a space, and the label of 3000
    // letters is cut to 48 and an ellipsis.
    EXPECT_EQ(map.temperatures[0].name, "gpuexe.txt [2J " + std::string(48, 'L') + "…");
    EXPECT_EQ(map.temperatures[1].name, "thermal_zone0 acpi tz");
    for (const TemperatureFile& t : map.temperatures) EXPECT_FALSE(HasHiddenCharacters(t.name)) << t.name;
}

}  // namespace
}  // namespace tarvok
