/*
 * Builds the data of the report's charts from stored runs, measurement series, repeated runs and
 * the ranking. Each public function stands alone and returns titles, axis names, kind and points
 * without drawing anything. Empty series are left out by Counted and AddIfAny, so a record with
 * few measurements gives few charts. Values are passed on without a limit on their size or number;
 * chart_bounds.h covers that. In bar charts, categories and points are added in the same pass, so
 * that the same index means the same bar.
 */
#include "app/report/chart_data.h"

#include "app/report/sensor_charts.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <optional>

#include "common/column_text.h"

namespace tarvok {
namespace {

// A series as a line over 1, 2, 3, ...; nothing for an empty series.
std::optional<ChartLine> Counted(const char* name, const std::vector<double>& values)
{
    // Nullopt lets AddIfAny skip the series, so the legend has no entry without data. Otherwise x
    // counts from 1: the values 5 and 7 become the points (1, 5) and (2, 7).
    if (values.empty()) return std::nullopt;
    ChartLine line{name, {}};
    for (std::size_t i = 0; i < values.size(); ++i) line.points.push_back({static_cast<double>(i + 1), values[i]});
    return line;
}

// Takes a chart with its titles set and adds the lines that exist. If none does, the chart itself
// is dropped, so callers can list a chart without first testing its series.
void AddIfAny(std::vector<ChartData>& charts, ChartData chart, std::initializer_list<std::optional<ChartLine>> lines)
{
    for (const auto& line : lines) {
        if (line) chart.lines.push_back(*line);
    }
    if (!chart.lines.empty()) charts.push_back(std::move(chart));
}

// A chart's axis has room for about 30 characters; a longer label keeps its machine's short hash
// in brackets and loses the end of the host name.
constexpr std::size_t kChartLabelWidth = 30;

// Width is counted in shown columns, not bytes. The part from the last " (" is kept whole and the
// host name gets the rest: a tail of 11 columns leaves 19 of the 30.
std::string ChartLabel(const std::string& label)
{
    if (ShownWidth(label) <= kChartLabelWidth) return label;
    const std::size_t hash = label.rfind(" (");
    if (hash == std::string::npos || hash == 0) return FittedText(label, kChartLabelWidth);
    const std::string tail = label.substr(hash);
    // Capping the tail at 29 leaves the host name at least one column and keeps the unsigned
    // subtraction from wrapping around.
    return FittedText(label.substr(0, hash), kChartLabelWidth - std::min(ShownWidth(tail), kChartLabelWidth - 1)) + tail;
}

}  // namespace

ChartData TotalsOverTime(const std::vector<StoredRun>& machineRuns)
{
    struct Total {
        const char* name;
        std::uint32_t StoredRun::*score;
    };
    // Named as the history's columns: short enough for five in a narrow chart's legend.
    constexpr Total kTotals[] = {{"Prozessor", &StoredRun::cpuScore},
                                 {"Grafik", &StoredRun::gpuScore},
                                 {"RAM", &StoredRun::ramScore},
                                 {"Festplatte", &StoredRun::diskScore}};
    ChartData chart{"Gesamtpunkte im Verlauf", "Datum", "Punkte", ChartKind::TimeLines, {}, {}};
    std::vector<ChartLine> lines;
    for (const Total& total : kTotals) lines.push_back({total.name, {}});
    lines.push_back({"Gesamt", {}});
    // Walks the runs from last to first, so a list with the newest run first gives points in
    // rising time. Nothing is sorted here; the order of the points rests on the order of the list.
    for (auto run = machineRuns.rbegin(); run != machineRuns.rend(); ++run) {
        const QDateTime time = QDateTime::fromString(QString::fromStdString(run->timeUtc), Qt::ISODate);
        // A run whose time cannot be parsed has no place on the axis and is skipped with all its
        // scores.
        if (!time.isValid()) continue;
        const auto x = static_cast<double>(time.toMSecsSinceEpoch());
        for (std::size_t i = 0; i < std::size(kTotals); ++i) {
            const std::uint32_t value = (*run).*kTotals[i].score;
            // A score of 0 counts as not measured and leaves the point out, so the line does not
            // plunge to the axis.
            if (value != 0) lines[i].points.push_back({x, static_cast<double>(value)});
        }
        if (run->overallScore && *run->overallScore != 0) lines.back().points.push_back({x, static_cast<double>(*run->overallScore)});
    }
    // Empty lines are dropped only now, because the loop above finds each line by its index in
    // kTotals and the overall score in the last line.
    for (ChartLine& line : lines) {
        if (!line.points.empty()) chart.lines.push_back(std::move(line));
    }
    return chart;
}

// The charts come out in the order of the code below, with those of the sensors at the end.
std::vector<ChartData> SeriesCharts(const MeasurementSeries& s)
{
    std::vector<ChartData> charts;
    AddIfAny(charts, {"Festplatte: Rate je Block", "Block", "MiB/s", ChartKind::Lines, {}, {}},
             {Counted("Schreiben", s.DiskWriteMBs), Counted("Lesen", s.DiskReadMBs)});
    AddIfAny(charts, {"Festplatte: Zugriffszeiten", "Zugriff", "ms", ChartKind::Lines, {}, {}},
             {Counted("Zugriffszeit", s.DiskAccessMs)});
    AddIfAny(charts, {"RAM: Zugriffszeit je Durchgang", "Durchgang", "ns", ChartKind::Lines, {}, {}},
             {Counted("Zugriffszeit", s.RamLatencyNs)});
    AddIfAny(charts, {"Bilder pro Sekunde", "Sekunde", "Bilder/s", ChartKind::Lines, {}, {}},
             {Counted("Radial-Blur", s.RadialBlurFps), Counted("Mirrorball", s.MirrorballFps),
              Counted("Revuze-Dovu-Demo", s.WaveFps)});
    AddIfAny(charts, {"Revuze-Dovu-Demo: Gittergröße", "Sekunde", "N", ChartKind::Lines, {}, {}},
             {Counted("Gittergröße", s.WaveGridSize)});

    if (!s.CpuWorkloadMs.empty()) {
        static constexpr const char* kWorkloads[] = {"Quicksort", "ZIP", "Bildverarbeitung", "Fraktal", "Revuze-Dovu", "MP3"};
        ChartData bars{"Prozessor: Zeit je Test", "", "ms", ChartKind::Bars, {}, {{"Zeit", {}}}};
        for (std::size_t i = 0; i < s.CpuWorkloadMs.size(); ++i) {
            // Names go by position in the series. Values beyond the known names still get a bar:
            // the seventh is labelled "Test 7".
            bars.categories.push_back(i < std::size(kWorkloads) ? kWorkloads[i] : "Test " + std::to_string(i + 1));
            bars.lines.front().points.push_back({static_cast<double>(i + 1), s.CpuWorkloadMs[i]});
        }
        charts.push_back(std::move(bars));
    }

    AddIfAny(charts, {"Geschwindigkeits-Referenz vor und nach jedem Test", "Messung", "µs", ChartKind::Lines, {}, {}},
             {Counted("Prozessor", s.SpeedReferenceCpuUs), Counted("Grafikkarte", s.SpeedReferenceGpuUs),
              Counted("RAM", s.SpeedReferenceRamUs)});
    if (!s.SpeedReferenceProcessorsUs.empty()) {
        ChartData bars{"Geschwindigkeits-Referenz je Prozessor", "", "µs", ChartKind::Bars, {}, {{"Referenz", {}}}};
        // Readings of a record that names their processors are labelled with the kernel's numbers.
        const bool numbered = s.SpeedReferenceProcessorNumbers.size() == s.SpeedReferenceProcessorsUs.size();
        // The numbers are stored as doubles like the other series, so the cast to int gives
        // "Prozessor 3" and not "Prozessor 3.000000". If the two lists differ in length, the bars
        // are counted from 1 instead.
        for (std::size_t i = 0; i < s.SpeedReferenceProcessorsUs.size(); ++i) {
            bars.categories.push_back(numbered ? "Prozessor " + std::to_string(static_cast<int>(s.SpeedReferenceProcessorNumbers[i]))
                                               : "Prozessor " + std::to_string(i + 1));
            bars.lines.front().points.push_back({static_cast<double>(i + 1), s.SpeedReferenceProcessorsUs[i]});
        }
        charts.push_back(std::move(bars));
    }
    AddSensorCharts(charts, s.Sensors);
    return charts;
}

ChartData RepeatGroupChart(const std::vector<GroupRun>& group)
{
    ChartData chart{"Wiederholte Messung: Durchgänge um den Median", "Durchgang", "% des Medians", ChartKind::RunsAroundMedian, {}, {}};
    if (group.empty()) return chart;
    // The loops below use one index for both results and group, so this relies on one result per
    // run in the same order.
    const std::vector<BenchResults> results = ResultsOf(group);
    const std::vector<TotalSpread> spreads = SpreadOfTotals(results);
    // The median is 100 % by definition, so two points draw it as a level line from the first to
    // the last run.
    chart.lines.push_back({"Median", {{1, 100}, {static_cast<double>(group.size()), 100}}});
    ChartLine flagged{"markiert (Referenz)", {}};
    for (const TotalSpread& spread : spreads) {
        ChartLine line{spread.name, {}};
        for (std::size_t i = 0; i < group.size(); ++i) {
            const auto value = TotalNamed(spread.name, results[i]);
            // A total missing in this run leaves a gap, and a median of 0 cannot serve as divisor.
            if (!value || spread.median <= 0) continue;
            // Percentages let totals of different size share one axis: 1050 against a median of
            // 1000 becomes 105.
            const ChartPoint point{static_cast<double>(i + 1), 100 * *value / spread.median};
            line.points.push_back(point);
            // The point stays in its own line too; the second copy lets flagged runs be shown as a
            // line of their own, with one point per total.
            if (group[i].flagged) flagged.points.push_back(point);
        }
        chart.lines.push_back(std::move(line));
    }
    chart.lines.push_back(std::move(flagged));
    return chart;
}

ChartData RankingChart(const MachineRanking& ranking)
{
    ChartData chart{"Rangliste: " + RankedTotalCaption(ranking.total), "", "Punkte", ChartKind::Ranking, {},
                    {{"andere Rechner", {}}, {"dieser Rechner", {}}}};
    for (std::size_t i = 0; i < ranking.rows.size(); ++i) {
        const RankingRow& row = ranking.rows[i];
        chart.categories.push_back(ChartLabel(row.label));
        const auto x = static_cast<double>(i);
        // Each row has a point in both lines, with the value in one and 0 in the other, so this
        // machine can be told apart from the rest. If row 2 is this machine with 900 points, the
        // lines get (2, 0) and (2, 900).
        chart.lines[0].points.push_back({x, row.thisMachine ? 0.0 : row.best});
        chart.lines[1].points.push_back({x, row.thisMachine ? static_cast<double>(row.best) : 0.0});
    }
    return chart;
}

}  // namespace tarvok
