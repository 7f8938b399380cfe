/*
 * Turns recorded sensor series and benchmark results into chart data appended to the caller's
 * list. AddSensorCharts walks the tests in a fixed order and hands each recorded series to
 * AddCharts, which builds line charts for clock, temperature and power through OverTime and
 * AddIfAnyPoint, then a bar chart of energy. AddPointsPerWattCharts builds its bar charts from the
 * results alone. In both kinds a chart without data never reaches the list.
 */
#include "app/report/sensor_charts.h"

#include <cmath>

#include "app/findings/sensor_findings.h"
#include "app/findings/test_conditions.h"

namespace tarvok {
namespace {

constexpr const char* kTestsInOrder[] = {"cpu", "gpu", "ram", "disk"};

// The readings over the test's seconds; a second without a reading is left out.
ChartLine OverTime(const std::string& name, const SensorSeries& series, const std::vector<double>& values)
{
    // Value i belongs to second i, so the loop ends with the shorter of the two: 5 values against
    // 3 times give at most 3 points. NaN or infinite values mark a missing reading and are
    // skipped, which leaves the other points at their own seconds.
    ChartLine line{name, {}};
    for (std::size_t i = 0; i < values.size() && i < series.TimeS.size(); ++i) {
        if (std::isfinite(values[i])) line.points.push_back({series.TimeS[i], values[i]});
    }
    return line;
}

// Drops the lines without points, so no empty name is left among the chart's lines. The workload
// spans are added only once a line has remained, because spans alone don't make a chart.
void AddIfAnyPoint(std::vector<ChartData>& charts, ChartData chart, const SensorSeries& series, std::vector<ChartLine> lines)
{
    for (ChartLine& line : lines) {
        if (!line.points.empty()) chart.lines.push_back(std::move(line));
    }
    if (chart.lines.empty()) return;
    for (const WorkloadEnergy& workload : series.Workloads) chart.spans.push_back({workload.Name, workload.StartS, workload.EndS});
    charts.push_back(std::move(chart));
}

void AddCharts(std::vector<ChartData>& charts, const std::string& caption, const SensorSeries& series)
{
    std::vector<ChartLine> clocks{OverTime("schnellster Prozessor", series, series.ClockMaxMHz),
                                  OverTime("langsamster Prozessor", series, series.ClockMinMHz)};
    for (const SensorLine& line : series.GraphicsClocks) clocks.push_back(OverTime(line.Name, series, line.Values));
    AddIfAnyPoint(charts, {caption + ": Takt", "Sekunde", "MHz", ChartKind::Lines, {}, {}}, series, std::move(clocks));

    std::vector<ChartLine> temperatures;
    for (const SensorLine& line : series.Temperatures) temperatures.push_back(OverTime(line.Name, series, line.Values));
    // The limit of the hottest sensor as a line across the test: how close it came.
    if (const auto hottest = Hottest(series); hottest && hottest->limit && series.TimeS.size() > 1) {
        // Two points with the same value draw a level line, which needs a first and a last second
        // that differ; hence the check for more than one time.
        temperatures.push_back({"Grenze " + hottest->name, {{series.TimeS.front(), *hottest->limit}, {series.TimeS.back(), *hottest->limit}}});
    }
    AddIfAnyPoint(charts, {caption + ": Temperatur", "Sekunde", "°C", ChartKind::Lines, {}, {}}, series, std::move(temperatures));

    std::vector<ChartLine> powers;
    for (const SensorLine& line : series.Powers) powers.push_back(OverTime(line.Name, series, line.Values));
    AddIfAnyPoint(charts, {caption + ": Leistung", "Sekunde", "W", ChartKind::Lines, {}, {}}, series, std::move(powers));

    ChartData energy{caption + ": Energie je Teiltest", "", "J", ChartKind::Bars, {}, {{"Energie", {}}}};
    for (const WorkloadEnergy& workload : series.Workloads) {
        if (!workload.Joules) continue;
        energy.categories.push_back(workload.Name);
        // The name is pushed first, so the size is the bar's position counted from 1. With three
        // workloads of which the second has no energy, the bars stand at 1 and 2 and still match
        // their categories.
        energy.lines[0].points.push_back({static_cast<double>(energy.categories.size()), *workload.Joules});
    }
    if (!energy.categories.empty()) charts.push_back(std::move(energy));
}

}  // namespace

void AddSensorCharts(std::vector<ChartData>& charts, const SensorsByTest& sensors)
{
    for (const char* test : kTestsInOrder) {
        const auto found = sensors.find(test);
        if (found != sensors.end()) AddCharts(charts, TestCaption(test), found->second);
    }
}

void AddPointsPerWattCharts(std::vector<ChartData>& charts, const BenchResults& results)
{
    for (const char* test : kTestsInOrder) {
        // Starts with one empty line, so lines[0] exists before the first bar is added; the check
        // on categories decides whether the chart is kept.
        ChartData chart{TestCaption(test) + ": Punkte je Watt", "", "Punkte/W", ChartKind::Bars, {}, {{"Punkte je Watt", {}}}};
        for (const WorkloadPower& power : WorkloadPowers(test, results)) {
            if (!power.pointsPerWatt) continue;
            chart.categories.push_back(power.name);
            chart.lines[0].points.push_back({static_cast<double>(chart.categories.size()), *power.pointsPerWatt});
        }
        if (!chart.categories.empty()) charts.push_back(std::move(chart));
    }
}

}  // namespace tarvok
