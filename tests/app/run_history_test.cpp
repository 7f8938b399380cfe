#include <gtest/gtest.h>

#include "app/core/chart_data.h"
#include "app/core/run_history.h"

namespace tarvok {
namespace {

StoredRun Stored(std::int64_t id, const std::string& time, const std::string& record, const std::string& group = "")
{
    StoredRun run;
    run.id = id;
    run.timeUtc = time;
    run.machineHash = "00112233aabbccdd";
    run.recordJson = record;
    run.repeatGroup = group;
    return run;
}

TEST(RunHistory, AReportIsComparedWithTheRunBeforeItsOwn)
{
    // Newest first, as the store lists them; 6 to 4 are one repeated measurement.
    const std::vector<StoredRun> runs = {Stored(7, "", "{g}"), Stored(6, "", "{f}", "r"), Stored(5, "", "{e}", "r"),
                                         Stored(4, "", "{d}", "r"), Stored(3, "", "{c}"), Stored(1, "", "{a}")};
    // By the id of the report's run, else by its record.
    EXPECT_EQ(PreviousRun(runs, 7, "{x}")->id, 6);
    EXPECT_EQ(PreviousRun(runs, 0, "{c}")->id, 1);
    // A repetition is not compared with the others of its measurement.
    EXPECT_EQ(PreviousRun(runs, 5, "")->id, 3);
    // A report whose run is not stored is compared with the newest run.
    EXPECT_EQ(PreviousRun(runs, 0, "{new}")->id, 7);
    EXPECT_FALSE(PreviousRun(runs, 1, "").has_value());
    EXPECT_FALSE(PreviousRun({}, 0, "{new}").has_value());
}

TEST(RunHistory, TheEarlierRunsAreThoseBeforeItsOwnOutsideItsMeasurement)
{
    const std::vector<StoredRun> runs = {Stored(7, "", "{g}"), Stored(6, "", "{f}", "r"), Stored(5, "", "{e}", "r"),
                                         Stored(3, "", "{c}"), Stored(1, "", "{a}")};
    const auto ids = [](const std::vector<StoredRun>& list) {
        std::vector<std::int64_t> of;
        for (const StoredRun& run : list) of.push_back(run.id);
        return of;
    };
    EXPECT_EQ(ids(EarlierRuns(runs, 6, "")), (std::vector<std::int64_t>{3, 1}));
    EXPECT_EQ(ids(EarlierRuns(runs, 0, "{g}")), (std::vector<std::int64_t>{6, 5, 3, 1}));
    EXPECT_EQ(ids(EarlierRuns(runs, 0, "{new}")), (std::vector<std::int64_t>{7, 6, 5, 3, 1}));
    EXPECT_TRUE(EarlierRuns(runs, 1, "").empty());
}

TEST(ChartData, TotalsOverTimeRunOldestFirstAndSkipWhatWasNotMeasured)
{
    StoredRun older = Stored(1, "2026-12-14T08:00:00Z", "");
    older.ramScore = 900;
    StoredRun newer = Stored(2, "2026-12-15T08:00:00Z", "");
    newer.ramScore = 950;
    newer.diskScore = 600;
    newer.cpuScore = newer.gpuScore = 1000;
    newer.overallScore = 880;
    const ChartData chart = TotalsOverTime({newer, older});
    EXPECT_EQ(chart.kind, ChartKind::TimeLines);
    ASSERT_EQ(chart.lines.size(), 5u);
    EXPECT_EQ(chart.lines[2].name, "RAM");
    ASSERT_EQ(chart.lines[2].points.size(), 2u);
    EXPECT_EQ(chart.lines[2].points[0].y, 900);
    EXPECT_EQ(chart.lines[2].points[1].x - chart.lines[2].points[0].x, 24.0 * 3600 * 1000);
    EXPECT_EQ(chart.lines[3].points.size(), 1u);  // no disk total in the older run
    EXPECT_EQ(chart.lines[4].name, "Gesamt");
    EXPECT_EQ(chart.lines[4].points.front().y, 880);
    EXPECT_TRUE(TotalsOverTime({older}).lines.size() == 1u);
}

TEST(ChartData, EachMeasuredSeriesHasItsChart)
{
    MeasurementSeries series;
    EXPECT_TRUE(SeriesCharts(series).empty());

    series.DiskReadMBs = {200, 210, 190};
    series.MirrorballFps = {20, 22};
    series.WaveFps = {50};
    series.CpuWorkloadMs = {1200, 900, 1500, 800, 2000, 1100};
    const std::vector<ChartData> charts = SeriesCharts(series);
    ASSERT_EQ(charts.size(), 3u);
    EXPECT_EQ(charts[0].title, "Festplatte: Rate je Block");
    ASSERT_EQ(charts[0].lines.size(), 1u);  // read only: no line for the empty write series
    EXPECT_EQ(charts[0].lines[0].name, "Lesen");
    EXPECT_EQ(charts[0].lines[0].points[2].x, 3);
    EXPECT_EQ(charts[0].lines[0].points[2].y, 190);
    EXPECT_EQ(charts[1].title, "Bilder pro Sekunde");
    ASSERT_EQ(charts[1].lines.size(), 2u);
    EXPECT_EQ(charts[1].lines[1].name, "Revuze-Dovu-Demo");
    EXPECT_EQ(charts[2].kind, ChartKind::Bars);
    EXPECT_EQ(charts[2].categories, (std::vector<std::string>{"Quicksort", "ZIP", "Bildverarbeitung", "Fraktal", "Revuze-Dovu", "MP3"}));
    EXPECT_EQ(charts[2].lines[0].points[4].y, 2000);
}

}  // namespace
}  // namespace tarvok
