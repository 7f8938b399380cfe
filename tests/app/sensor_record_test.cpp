/*
 * Checks how sensor readings travel from a fake system tree into a test's record, out to JSON and
 * back, and into the German findings and terminal text. Most tests wrap a driver with WithSensors
 * and call the wrapped driver at once; the driver rewrites counter files in the tree while it
 * runs, so the expected energies follow from those writes. The throttling and thinning tests build
 * a SensorSeries by hand instead, which makes their numbers independent of time. The tree has to
 * outlive both the file reader rooted in it and the driver that writes to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "app/record/results_json.h"
#include "app/record/sensor_bounds.h"
#include "common/record_limits.h"
#include "scratch_folder.h"
#include "app/run/sensor_drivers.h"
#include "app/findings/sensor_findings.h"
#include "common/speed_reference.h"
#include "platform/system_files.h"
#include "recording_host.h"
#include "sys_tree.h"

namespace tarvok {
namespace {

using testing::SysTree;

// A hot laptop with a package counter; the driver below heats it and uses energy in its workloads.
void WriteHotLaptop(const SysTree& tree)
{
    tree.Laptop(70000);
    tree.Clock(0, 3600000);
    tree.Write("/sys/class/powercap/intel-rapl:0/name", "package-0");
    // The counter is in microjoules and starts at 1 J, so only differences from this value count
    // as energy used.
    tree.Write("/sys/class/powercap/intel-rapl:0/energy_uj", "1000000");
    tree.Write("/sys/class/powercap/intel-rapl:0/max_energy_range_uj", "262143328850");
}

// Stands in for the RAM test: two timed workloads between the speed reference's places, each
// using energy, and a record of its own figures.
TestDriver DriverUsingEnergy(const SysTree& tree)
{
    // The lambda holds the tree by reference, so it may run only while the caller's tree exists.
    return [&tree](BenchResults& results, Host&, const Options&) {
        std::vector<double> readings;
        // The counter goes from 1,000,000 to 31,000,000 µJ inside the first workload, which makes
        // 30 J; the second goes on to 36,000,000 and so adds 5 J.
        BetweenReferenceReadings(readings, [&] { tree.Write("/sys/class/powercap/intel-rapl:0/energy_uj", "31000000"); });
        BetweenReferenceReadings(readings, [&] {
            tree.Write("/sys/class/powercap/intel-rapl:0/energy_uj", "36000000");
            // Millidegrees, so this is 93 °C. It is written in the last workload and can therefore
            // show up only in a late sample.
            tree.Write("/sys/class/hwmon/hwmon3/temp1_input", "93000");
        });
        results.RamThroughputScore = 600;
        results.RamLatencyScore = 300;
    };
}

TEST(SensorRecord, TheDriverWithSensorsKeepsTheSeriesAndEachWorkloadsEnergyInTheRecordAndItsJson)
{
    const SysTree tree;
    WriteHotLaptop(tree);
    const RootedSystemFiles files(tree.Root());
    BenchResults results;
    testing::RecordingHost host;
    WithSensors("ram", DriverUsingEnergy(tree), files)(results, host, Options{});

    ASSERT_EQ(results.Series.Sensors.count("ram"), 1u);
    const SensorSeries& series = results.Series.Sensors.at("ram");
    // The sizes are asserted before indexing, since reading past the end of a vector is undefined.
    ASSERT_EQ(series.Workloads.size(), 2u);
    // The driver passes no names. They come from the test's key "ram" and the order in which the
    // workloads ran.
    EXPECT_EQ(series.Workloads[0].Name, "Durchsatz");
    // A missing reading becomes 0 through value_or and fails the comparison, instead of
    // dereferencing an empty optional.
    EXPECT_NEAR(series.Workloads[0].Joules.value_or(0), 30.0, 1e-9);
    EXPECT_EQ(series.Workloads[1].Name, "Zugriffszeit");
    EXPECT_NEAR(series.Workloads[1].Joules.value_or(0), 5.0, 1e-9);
    EXPECT_NEAR(series.TestJoules.value_or(0), 35.0, 1e-9);
    ASSERT_EQ(series.Temperatures.size(), 2u);
    EXPECT_EQ(series.Temperatures[0].Values.back(), 93.0) << "the last sample is taken after the driver";

    const auto powers = WorkloadPowers("ram", results);
    ASSERT_EQ(powers.size(), 2u);
    EXPECT_EQ(powers[0].score, 600u);
    ASSERT_TRUE(powers[0].watts && powers[0].pointsPerWatt);
    // Watts depend on how long the workload really took, so the ratio is checked against the
    // measured power and not against a fixed number.
    EXPECT_NEAR(*powers[0].pointsPerWatt, 600.0 / *powers[0].watts, 1e-9);

    // The record's JSON form keeps it whole, the seconds without a reading included.
    results.Series.Sensors["ram"].ClockMaxMHz.push_back(std::nan(""));
    // The lists run parallel to TimeS, so each one that is in use gets an entry for the added
    // second.
    results.Series.Sensors["ram"].ClockMinMHz.push_back(std::nan(""));
    results.Series.Sensors["ram"].TimeS.push_back(99);
    for (SensorLine& line : results.Series.Sensors["ram"].Temperatures) line.Values.push_back(std::nan(""));
    for (SensorLine& line : results.Series.Sensors["ram"].Powers) line.Values.push_back(std::nan(""));
    // An empty list stays empty: a single value in it would no longer line up with the sample
    // times.
    if (!results.Series.Sensors["ram"].BusyProcessors.empty()) results.Series.Sensors["ram"].BusyProcessors.push_back(1);
    const std::string json = ResultsToJson(SavedRecord{results, "Testprozessor", {}});
    // JSON has no NaN, so a second without a reading has to appear as null.
    EXPECT_NE(json.find("null"), std::string::npos);
    // A NaN is unequal even to itself as a plain double, so this holds only while the series'
    // comparison treats two missing readings as equal.
    EXPECT_EQ(ResultsFromJson(json).results.Series, results.Series);
}

TEST(SensorRecord, AFailedTestKeepsNoSensorSeries)
{
    const SysTree tree;
    const RootedSystemFiles files(tree.Root());
    BenchResults results;
    testing::RecordingHost host;
    const TestDriver failing = [](BenchResults&, Host&, const Options&) { throw std::runtime_error("kaputt"); };
    // The driver's exception must pass through the wrapper unchanged, and the readings taken up to
    // then must not reach the results.
    EXPECT_THROW(WithSensors("cpu", failing, files)(results, host, Options{}), std::runtime_error);
    EXPECT_TRUE(results.Series.Sensors.empty());
    // Wrapping an empty driver gives an empty one again, so a caller can still tell that a test
    // has no driver.
    EXPECT_FALSE(WithSensors("cpu", TestDriver{}, files));
}

TEST(SensorRecord, AnEmptyTreeSaysItCannotBeToldAndShowsNoZeros)
{
    const SysTree tree;
    tree.Write("/README", "leer");
    const RootedSystemFiles files(tree.Root());
    BenchResults results;
    testing::RecordingHost host;
    // The driver creates energy and temperature files while it runs, yet the texts below expect no
    // sensors: files that appear only during the test do not count.
    WithSensors("ram", DriverUsingEnergy(tree), files)(results, host, Options{});

    const auto finding = ThrottlingFinding("ram", results.Series);
    ASSERT_TRUE(finding);
    EXPECT_EQ(*finding, (Finding{kThrottlingKind, Severity::Hint, "Drosselung: nicht feststellbar (keine Sensoren)."}));
    // Carries state between calls: the first SensorText call notes which missing sources it has
    // named, and the second then leaves them out.
    std::set<std::string> named;
    const std::string text = SensorText("RAM", results.Series.Sensors.at("ram"), ',', named);
    EXPECT_EQ(text,
              "Sensoren, nicht gelesen: Takt: nicht lesbar (cpufreq/scaling_cur_freq, /proc/cpuinfo); "
              "Temperatur: keine Sensoren (/sys/class/hwmon, /sys/class/thermal); "
              "Energie: keine Zähler (/sys/class/powercap, /sys/class/hwmon); "
              "Leistung: keine Sensoren (/sys/class/power_supply, /sys/class/hwmon); Last: /proc/stat nicht lesbar\n"
              "Sensoren im Test \"RAM\": Temperatur: keine Sensoren, Takt: nicht lesbar, Energie: keine Zähler, "
              "Drosselung: nicht feststellbar (keine Sensoren)\n");
    // The next test of the same run names the missing files no more.
    EXPECT_EQ(SensorText("RAM", results.Series.Sensors.at("ram"), ',', named).find("nicht gelesen"), std::string::npos);
    // Energy that was not measured stays an empty optional and does not become 0 J; at() throws if
    // the workload itself is missing.
    EXPECT_TRUE(WorkloadPowers("ram", results).at(0).joules == std::nullopt);
}

TEST(SensorRecord, AThrottlingLaptopIsNamedWithTheWorkloadsItTouched)
{
    SensorSeries series;
    series.TimeS = {0, 1, 2, 3, 4};
    series.ClockMinMHz = {800, 800, 800, 800, 800};
    // The highest clock falls from 3600 to 2800 MHz, and 800 / 3600 gives the 22 % in the finding.
    // The lowest clock stays level and shows no drop.
    series.ClockMaxMHz = {3600, 3600, 3600, 2900, 2800};
    series.Temperatures = {{"coretemp Package id 0", "/sys/class/hwmon/hwmon3/temp1_input", {80, 88, 92, 94, 95}, 95.0, "/t"}};
    // The samples at 0, 1 and 2 s still have the full clock and fall into the first workload;
    // those at 3 and 4 s are slowed and fall into the second, so only MP3-Encoding is named.
    series.Workloads = {{"Fraktal-Berechnung", 0, 2.5, 41.25}, {"MP3-Encoding", 2.5, 4.5, 30.0}};
    series.TestJoules = 71.25;
    MeasurementSeries all;
    all.Sensors["cpu"] = series;

    EXPECT_EQ(ThrottlingFinding("cpu", all),
              (Finding{kThrottlingKind, Severity::Warning,
                       "Drosselung: gedrosselt – der Takt fiel bei gleicher Last von 3600 auf 2800 MHz (22 %), coretemp Package id 0 "
                       "erreichte 95 °C (Grenze 95 °C). Betroffen: MP3-Encoding."}));
    std::set<std::string> named;
    // The comma passed in is the decimal separator: 71.25 J is rounded to one place and shown as
    // 71,3.
    EXPECT_EQ(SensorText("Prozessor", series, ',', named),
              "Sensoren im Test \"Prozessor\": höchste Temperatur 95 °C (coretemp Package id 0, Grenze 95 °C, 0 °C darunter), "
              "Takt 800–3600 MHz, Energie 71,3 J, Drosselung: gedrosselt (MP3-Encoding)\n");
}

// A machine with more temperature sensors than a record keeps: its run is written and read back,
// with the hottest sensors kept and a note naming how many were left out.
TEST(SensorRecord, AMachineWithMoreSensorsThanARecordKeepsWritesARecordThatReadsBack)
{
    const SysTree tree;
    tree.Laptop(70000);
    const std::size_t many = kMostSensorLines + 8;
    for (std::size_t i = 1; i <= many; ++i) {
        // Each sensor is 1 °C hotter than the one before, starting at 21 °C for temp1, so which
        // ones are coolest is fixed.
        tree.Write("/sys/class/hwmon/hwmon7/temp" + std::to_string(i) + "_input", std::to_string(20000 + 1000 * i));
    }
    tree.Write("/sys/class/hwmon/hwmon7/name", "viele");
    // The label holds an escape byte and a right-to-left override. Only these two are dropped; the
    // printable "[31m" stays in the expected name.
    tree.Write("/sys/class/hwmon/hwmon7/temp40_label", "Kern \x1b[31mrot\u202E");
    const RootedSystemFiles files(tree.Root());
    BenchResults results;
    testing::RecordingHost host;
    WithSensors("cpu", [](BenchResults& r, Host&, const Options&) { r.CpuScore = 0; }, files)(results, host, Options{});

    const testing::ScratchFolder scratch("sensoren");
    const std::string file = scratch.Path() + "/lauf.json";
    WriteResultsFile(file, SavedRecord{results, "Testprozessor", {}});
    const SensorSeries back = ReadResultsFile(file).results.Series.Sensors.at("cpu");
    ASSERT_EQ(back.Temperatures.size(), kMostSensorLines);
    std::set<std::string> names;
    for (const SensorLine& line : back.Temperatures) names.insert(line.Name);
    EXPECT_TRUE(names.contains("coretemp Package id 0")) << "the hottest sensor is kept";
    EXPECT_TRUE(names.contains("viele Kern [31mrot")) << "hidden characters are cleaned out";
    EXPECT_FALSE(names.contains("viele temp1")) << "the coolest sensors are left out";
    // The laptop brings two temperature sensors of its own, so 8 + 2 = 10 are left out whatever
    // the limit is.
    const std::string note = "Temperatur: " + std::to_string(many + 2 - kMostSensorLines) + " weitere Sensoren nicht aufgezeichnet";
    EXPECT_TRUE(std::ranges::any_of(back.Notes, [&](const std::string& n) { return n.starts_with(note); })) << note;
}

// A test so long that its values would be more than a record keeps is kept as every n-th sample
// and its last, still from its first second to its last, within the limits the reader checks.
TEST(SensorRecord, ALongTestIsThinnedToWhatTheRecordKeeps)
{
    SensorSeries series;
    series.Temperatures = {{"coretemp", "/sys/t", {}, 400.0, "/sys/t_crit"}};
    for (int i = 0; i <= 100000; ++i) {
        series.TimeS.push_back(i);
        series.BusyProcessors.push_back(i == 77777 ? -1 : 2);
        series.Temperatures[0].Values.push_back(50);
    }
    series.Workloads = {{"ZIP", 10, 200000, 5.0}};
    // The result is a separate series; thinning has to shorten the times and every list beside
    // them by the same samples.
    const SensorSeries kept = WithinRecordLimits(series);
    const std::size_t samples = kept.TimeS.size();
    // Each sample costs three values here: its time, its busy processors and one temperature. The
    // lower bound below catches thinning that drops far more than the limit demands.
    EXPECT_LE(samples * 3, kMostSensorValues);
    EXPECT_GT(samples * 3, kMostSensorValues / 2);
    EXPECT_EQ(kept.TimeS.front(), 0);
    // The last sample is kept even where the step does not land on it, so the test's length
    // survives.
    EXPECT_EQ(kept.TimeS.back(), 100000);
    EXPECT_EQ(kept.Temperatures[0].Values.size(), samples);
    EXPECT_FALSE(kept.Temperatures[0].Limit) << "400 °C is no limit a sensor has";
    // The workload claimed to end at 200000 s, beyond the last sample, and is cut back to 100000
    // s.
    EXPECT_EQ(kept.Workloads[0].EndS, 100000) << "a workload ends with the test";
    SavedRecord record;
    record.results.Series.Sensors["disk"] = kept;
    // Writing happens inside the lambda, so an exception from either the writer or the reader
    // fails the check.
    EXPECT_NO_THROW(ReadResultsFile([&] {
        // Static, because the reader opens the file only after the lambda has returned, when a
        // local folder object would already be destroyed.
        static const testing::ScratchFolder scratch("lang");
        WriteResultsFile(scratch.Path() + "/lang.json", record);
        return scratch.Path() + "/lang.json";
    }()));
}

}  // namespace
}  // namespace tarvok
