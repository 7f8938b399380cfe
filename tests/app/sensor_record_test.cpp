#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/record/results_json.h"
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
    tree.Write("/sys/class/powercap/intel-rapl:0/energy_uj", "1000000");
    tree.Write("/sys/class/powercap/intel-rapl:0/max_energy_range_uj", "262143328850");
}

// Stands in for the RAM test: two timed workloads between the speed reference's places, each
// using energy, and a record of its own figures.
TestDriver DriverUsingEnergy(const SysTree& tree)
{
    return [&tree](BenchResults& results, Host&, const Options&) {
        std::vector<double> readings;
        BetweenReferenceReadings(readings, [&] { tree.Write("/sys/class/powercap/intel-rapl:0/energy_uj", "31000000"); });
        BetweenReferenceReadings(readings, [&] {
            tree.Write("/sys/class/powercap/intel-rapl:0/energy_uj", "36000000");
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
    ASSERT_EQ(series.Workloads.size(), 2u);
    EXPECT_EQ(series.Workloads[0].Name, "Durchsatz");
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
    EXPECT_NEAR(*powers[0].pointsPerWatt, 600.0 / *powers[0].watts, 1e-9);

    // The record's JSON form keeps it whole, the seconds without a reading included.
    results.Series.Sensors["ram"].ClockMaxMHz.push_back(std::nan(""));
    results.Series.Sensors["ram"].ClockMinMHz.push_back(std::nan(""));
    results.Series.Sensors["ram"].TimeS.push_back(99);
    for (SensorLine& line : results.Series.Sensors["ram"].Temperatures) line.Values.push_back(std::nan(""));
    for (SensorLine& line : results.Series.Sensors["ram"].Powers) line.Values.push_back(std::nan(""));
    if (!results.Series.Sensors["ram"].BusyProcessors.empty()) results.Series.Sensors["ram"].BusyProcessors.push_back(1);
    const std::string json = ResultsToJson(SavedRecord{results, "Testprozessor", {}});
    EXPECT_NE(json.find("null"), std::string::npos);
    EXPECT_EQ(ResultsFromJson(json).results.Series, results.Series);
}

TEST(SensorRecord, AFailedTestKeepsNoSensorSeries)
{
    const SysTree tree;
    const RootedSystemFiles files(tree.Root());
    BenchResults results;
    testing::RecordingHost host;
    const TestDriver failing = [](BenchResults&, Host&, const Options&) { throw std::runtime_error("kaputt"); };
    EXPECT_THROW(WithSensors("cpu", failing, files)(results, host, Options{}), std::runtime_error);
    EXPECT_TRUE(results.Series.Sensors.empty());
    EXPECT_FALSE(WithSensors("cpu", TestDriver{}, files));
}

TEST(SensorRecord, AnEmptyTreeSaysItCannotBeToldAndShowsNoZeros)
{
    const SysTree tree;
    tree.Write("/README", "leer");
    const RootedSystemFiles files(tree.Root());
    BenchResults results;
    testing::RecordingHost host;
    WithSensors("ram", DriverUsingEnergy(tree), files)(results, host, Options{});

    const auto finding = ThrottlingFinding("ram", results.Series);
    ASSERT_TRUE(finding);
    EXPECT_EQ(*finding, (Finding{kThrottlingKind, Severity::Hint, "Drosselung: nicht feststellbar (keine Sensoren)."}));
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
    EXPECT_TRUE(WorkloadPowers("ram", results).at(0).joules == std::nullopt);
}

TEST(SensorRecord, AThrottlingLaptopIsNamedWithTheWorkloadsItTouched)
{
    SensorSeries series;
    series.TimeS = {0, 1, 2, 3, 4};
    series.ClockMinMHz = {800, 800, 800, 800, 800};
    series.ClockMaxMHz = {3600, 3600, 3600, 2900, 2800};
    series.Temperatures = {{"coretemp Package id 0", "/sys/class/hwmon/hwmon3/temp1_input", {80, 88, 92, 94, 95}, 95.0, "/t"}};
    series.Workloads = {{"Fraktal-Berechnung", 0, 2.5, 41.25}, {"MP3-Encoding", 2.5, 4.5, 30.0}};
    series.TestJoules = 71.25;
    MeasurementSeries all;
    all.Sensors["cpu"] = series;

    EXPECT_EQ(ThrottlingFinding("cpu", all),
              (Finding{kThrottlingKind, Severity::Warning,
                       "Drosselung: gedrosselt – der Takt fiel bei gleicher Last von 3600 auf 2800 MHz (22 %), coretemp Package id 0 "
                       "erreichte 95 °C (Grenze 95 °C). Betroffen: MP3-Encoding."}));
    std::set<std::string> named;
    EXPECT_EQ(SensorText("Prozessor", series, ',', named),
              "Sensoren im Test \"Prozessor\": höchste Temperatur 95 °C (coretemp Package id 0, Grenze 95 °C, 0 °C darunter), "
              "Takt 800–3600 MHz, Energie 71,3 J, Drosselung: gedrosselt (MP3-Encoding)\n");
}

}  // namespace
}  // namespace tarvok
