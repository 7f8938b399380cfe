/*
 * Checks which earlier runs a report is compared with, which charts come from stored runs and
 * measured series, and how the spread, median run and flags of a repeated measurement are worked
 * out. The runs are built in memory, and lists of stored runs are handed over newest first.
 * Results read along time, such as the chart of totals or a repeat group, come back oldest first,
 * so an index into the input does not fit the output. A total left unset or at zero counts as not
 * measured. The tests share small helpers but no state.
 */
#include <gtest/gtest.h>

#include "app/report/chart_data.h"
#include "app/compare/run_history.h"
#include "app/record/run_record.h"

namespace tarvok {
namespace {

// Gives its runs the same machine hash and leaves the scores at their defaults, so a chart test
// sets the totals it needs. An empty group means the run was not repeated.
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
    // Id 0 stands for a report without a known run id: the record text "{c}" finds run 3, and the
    // next older run is 1.
    EXPECT_EQ(PreviousRun(runs, 0, "{c}")->id, 1);
    // A repetition is not compared with the others of its measurement.
    EXPECT_EQ(PreviousRun(runs, 5, "")->id, 3);
    // A report whose run is not stored is compared with the newest run.
    EXPECT_EQ(PreviousRun(runs, 0, "{new}")->id, 7);
    // The oldest run has nothing before it, so the result is empty and must be checked before it
    // is dereferenced.
    EXPECT_FALSE(PreviousRun(runs, 1, "").has_value());
    EXPECT_FALSE(PreviousRun({}, 0, "{new}").has_value());
}

TEST(RunHistory, TheEarlierRunsAreThoseBeforeItsOwnOutsideItsMeasurement)
{
    // The ids leave out 4 and 2, so the expected runs follow from the order of the list and not
    // from counting ids down.
    const std::vector<StoredRun> runs = {Stored(7, "", "{g}"), Stored(6, "", "{f}", "r"), Stored(5, "", "{e}", "r"),
                                         Stored(3, "", "{c}"), Stored(1, "", "{a}")};
    const auto ids = [](const std::vector<StoredRun>& list) {
        std::vector<std::int64_t> of;
        for (const StoredRun& run : list) of.push_back(run.id);
        return of;
    };
    // Run 5 shares group "r" with run 6 and drops out, which leaves 3 and 1.
    EXPECT_EQ(ids(EarlierRuns(runs, 6, "")), (std::vector<std::int64_t>{3, 1}));
    // Run 7 has no group. Runs 3 and 1 have none either and still stay in, so two empty groups do
    // not count as one measurement.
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
    // With these two set, each of the five totals has a value in at least one run, which gives the
    // five lines expected below.
    newer.cpuScore = newer.gpuScore = 1000;
    newer.overallScore = 880;
    const ChartData chart = TotalsOverTime({newer, older});
    EXPECT_EQ(chart.kind, ChartKind::TimeLines);
    ASSERT_EQ(chart.lines.size(), 5u);
    EXPECT_EQ(chart.lines[2].name, "RAM");
    ASSERT_EQ(chart.lines[2].points.size(), 2u);
    EXPECT_EQ(chart.lines[2].points[0].y, 900);
    // The x values are milliseconds, so one day between the runs is 86,400,000.
    EXPECT_EQ(chart.lines[2].points[1].x - chart.lines[2].points[0].x, 24.0 * 3600 * 1000);
    EXPECT_EQ(chart.lines[3].points.size(), 1u);  // no disk total in the older run
    EXPECT_EQ(chart.lines[4].name, "Gesamt");
    EXPECT_EQ(chart.lines[4].points.front().y, 880);
    // The older run has only a RAM total; a total without a value in the given runs gets no line
    // at all.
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
    // Four series are filled but three charts come out, because the two frame rate series share
    // one.
    ASSERT_EQ(charts.size(), 3u);
    EXPECT_EQ(charts[0].title, "Festplatte: Rate je Block");
    ASSERT_EQ(charts[0].lines.size(), 1u);  // read only: no line for the empty write series
    EXPECT_EQ(charts[0].lines[0].name, "Lesen");
    // Blocks are counted from 1, so the third reading stands at x = 3.
    EXPECT_EQ(charts[0].lines[0].points[2].x, 3);
    EXPECT_EQ(charts[0].lines[0].points[2].y, 190);
    EXPECT_EQ(charts[1].title, "Bilder pro Sekunde");
    ASSERT_EQ(charts[1].lines.size(), 2u);
    EXPECT_EQ(charts[1].lines[1].name, "Revuze-Dovu-Demo");
    EXPECT_EQ(charts[2].kind, ChartKind::Bars);
    EXPECT_EQ(charts[2].categories, (std::vector<std::string>{"Quicksort", "ZIP", "Bildverarbeitung", "Fraktal", "Revuze-Dovu", "MP3"}));
    // Bars pair with categories by position: the fifth reading, 2000, belongs to "Revuze-Dovu". A
    // change in the order of the workloads must reach both.
    EXPECT_EQ(charts[2].lines[0].points[4].y, 2000);
}

TEST(ChartData, TheSpeedReferenceIsChartedPerTestAndPerProcessor)
{
    MeasurementSeries series;
    series.SpeedReferenceCpuUs = {4000, 4100, 4050, 5480};
    series.SpeedReferenceRamUs = {4010, 4020, 4030, 4000};
    series.SpeedReferenceProcessorsUs = {4000, 4400};
    const std::vector<ChartData> charts = SeriesCharts(series);
    // The processor and RAM readings share the first chart; the readings per processor make the
    // second.
    ASSERT_EQ(charts.size(), 2u);
    EXPECT_EQ(charts[0].title, "Geschwindigkeits-Referenz vor und nach jedem Test");
    ASSERT_EQ(charts[0].lines.size(), 2u);  // no graphics test, no line for it
    EXPECT_EQ(charts[0].lines[0].name, "Prozessor");
    EXPECT_EQ(charts[0].lines[0].points[3].x, 4);
    EXPECT_EQ(charts[0].lines[0].points[3].y, 5480);
    EXPECT_EQ(charts[0].lines[1].name, "RAM");
    EXPECT_EQ(charts[1].kind, ChartKind::Bars);
    EXPECT_EQ(charts[1].categories, (std::vector<std::string>{"Prozessor 1", "Prozessor 2"}));
    EXPECT_EQ(charts[1].lines[0].points[1].y, 4400);
}

TEST(ChartData, ARepeatedMeasurementsRunsStandAroundEachTotalsMedianWithTheFlaggedOnesMarked)
{
    std::vector<GroupRun> group(4);
    const std::uint32_t ram[] = {1000, 1100, 900, 1050};
    for (std::size_t i = 0; i < group.size(); ++i) {
        // Ids 7 to 10 differ on purpose from the places 1 to 4, which are what the chart uses as
        // x.
        group[i].id = static_cast<std::int64_t>(i) + 7;
        group[i].results.RamScore = ram[i];
        group[i].results.DiskScore = i == 2 ? 0 : 500;  // the third did not measure the disk
    }
    group[1].flagged = true;
    const ChartData chart = RepeatGroupChart(group);
    EXPECT_EQ(chart.kind, ChartKind::RunsAroundMedian);
    ASSERT_EQ(chart.lines.size(), 4u);
    EXPECT_EQ(chart.lines[0].name, "Median");
    EXPECT_EQ(chart.lines[0].points.back().x, 4);
    // Values are percentages of each total's own median, so the median line lies at 100 and totals
    // of different size fit one scale.
    EXPECT_EQ(chart.lines[0].points.back().y, 100);
    EXPECT_EQ(chart.lines[1].name, "RAM");
    // The median of 900, 1000, 1050 and 1100 is 1025.
    ASSERT_EQ(chart.lines[1].points.size(), 4u);
    EXPECT_DOUBLE_EQ(chart.lines[1].points[2].y, 100 * 900 / 1025.0);
    EXPECT_EQ(chart.lines[2].name, "Festplatte");
    ASSERT_EQ(chart.lines[2].points.size(), 3u);
    // The third run has no disk point, but the fourth keeps x = 4: the gap stays open and the
    // lines remain aligned by run.
    EXPECT_EQ(chart.lines[2].points[2].x, 4);
    EXPECT_EQ(chart.lines[3].name, "markiert (Referenz)");
    ASSERT_EQ(chart.lines[3].points.size(), 2u);  // the flagged run's RAM and disk totals
    EXPECT_EQ(chart.lines[3].points[0].x, 2);
    EXPECT_DOUBLE_EQ(chart.lines[3].points[0].y, 100 * 1100 / 1025.0);
    EXPECT_TRUE(RepeatGroupChart({}).lines.empty());
}

TEST(RepeatSpread, MedianAndRelativeStandardDeviationOfEachTotal)
{
    std::vector<BenchResults> runs(3);
    const std::uint32_t cpu[] = {2600, 2648, 2800};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        runs[i].CpuScore = cpu[i];
        runs[i].GpuScore = runs[i].RamScore = runs[i].DiskScore = 1000;
        runs[i].MemSizeScore = 1000;
    }
    const std::vector<TotalSpread> spreads = SpreadOfTotals(runs);
    ASSERT_EQ(spreads.size(), 5u);
    EXPECT_EQ(spreads[0].name, "Prozessor");
    EXPECT_EQ(spreads[0].median, 2648);
    // This is the sample deviation (n - 1) over the mean, not over the median: the mean is
    // 2682.67, the deviation about 104.41, and 104.41 / 2682.67 gives 3.892 %.
    EXPECT_NEAR(spreads[0].deviationPercent, 3.892, 0.001);
    EXPECT_EQ(SpreadText(spreads[0], ','), "2.648 ± 3,9 %");
    // The argument is the decimal mark; the thousands separator becomes the other of the two
    // characters.
    EXPECT_EQ(SpreadText(spreads[0], '.'), "2,648 ± 3.9 %");
    EXPECT_EQ(spreads[1].deviationPercent, 0);
    EXPECT_EQ(spreads[4].name, "Gesamt");
    EXPECT_EQ(SpreadText({"RAM", 1234567, 0.04, 2}, ','), "1.234.567 ± 0,0 %");
    EXPECT_TRUE(SpreadOfTotals({BenchResults{}}).empty());
}

TEST(RepeatSpread, TheMedianRunIsTakenFromTheUnflaggedRunsWhileThereAreAny)
{
    std::vector<BenchResults> runs(4);
    const std::uint32_t ram[] = {1000, 1010, 1020, 1030};
    for (std::size_t i = 0; i < runs.size(); ++i) runs[i].RamScore = ram[i];
    // With an even count there is no middle run, and the lower of the two middle ones is taken:
    // 1010 at index 1, not 1020.
    EXPECT_EQ(MedianRunIndex(runs), 1u);
    // Without the flagged run, 1000, 1020 and 1030 remain. The index returned for 1020 still
    // counts in the full list, so it is 2 and not 1.
    EXPECT_EQ(MedianRunIndex(runs, {false, true, false, false}), 2u);
    EXPECT_EQ(MedianRunIndex(runs, {true, true, true, false}), 3u);
    // When all runs are flagged, the flags are ignored and the result is the same as without them.
    EXPECT_EQ(MedianRunIndex(runs, {true, true, true, true}), 1u);
}

TEST(RepeatSpread, AGroupIsItsRunsOldestFirstWithTheirFlags)
{
    const Finding slowed{"speed-reference", Severity::Warning, "langsamer"};
    std::vector<StoredRun> stored;
    for (int id = 5; id >= 1; --id) {  // newest first, as the store lists them
        BenchResults results;
        results.RamScore = static_cast<std::uint32_t>(1000 + id);
        // The finding is filed under "ram", the test these runs measured, so it marks run 3.
        StoredRun run = StoredRunOf({results, "CPU", id == 3 ? ConditionsByTest{{"ram", {slowed}}} : ConditionsByTest{}}, "ram",
                                    {"host", id == 4 ? "ffff000000000000" : "0123456789abcdef", "Linux"}, "2026-12-15T20:10:05Z");
        run.id = id;
        run.repeatGroup = id == 1 ? "" : "gruppe";
        stored.push_back(run);
    }
    // The list runs from 5 down to 1, so index 1 is run 4. It carries the group's name but is left
    // out, which leaves runs 2, 3 and 5.
    stored[1].recordJson = "{kaputt";  // run 4: unreadable (and of another machine)
    const std::vector<GroupRun> group = RepeatGroupOf(stored, stored[0]);
    ASSERT_EQ(group.size(), 3u);
    EXPECT_EQ(group[0].id, 2);
    EXPECT_EQ(group[1].id, 3);
    EXPECT_TRUE(group[1].flagged);
    EXPECT_FALSE(group[2].flagged);
    EXPECT_EQ(group[2].results.RamScore, 1005u);
    EXPECT_TRUE(RepeatGroupOf(stored, stored[4]).empty());
    EXPECT_TRUE(StoredRunFlagged(stored[2]));
    // An unreadable record counts as unflagged.
    EXPECT_FALSE(StoredRunFlagged(stored[1]));
    // The caption counts the runs found, 3, but names only the first and last id, so the range 2
    // to 5 also spans the missing run 4.
    EXPECT_EQ(RepeatGroupCaption(5, group), "Lauf 5 gehört zu einer wiederholten Messung aus 3 Läufen (Lauf 2 bis 5).");
    EXPECT_EQ(FlaggedGroupRunsNote(group), "Von der Geschwindigkeits-Referenz markiert: Lauf 3.");
}

// A record carries the processor test's finding from an earlier press: a later run of the disk
// test alone is not marked by it; the run that measured the processor is.
TEST(RepeatSpread, AFindingOfOneTestMarksOnlyRunsThatMeasuredIt)
{
    const Finding slowed{"speed-reference", Severity::Warning, "langsamer"};
    BenchResults results;
    results.CpuScore = 3000;
    results.DiskScore = 600;
    const SavedRecord record{results, "CPU", ConditionsByTest{{"cpu", {slowed}}}};
    const MachineIdentity machine{"host", "0123456789abcdef", "Linux"};
    // Both checks use the same record; only the list of measured tests differs, and that list
    // decides whether the "cpu" finding applies.
    EXPECT_FALSE(StoredRunFlagged(StoredRunOf(record, "disk", machine, "2026-12-15T20:10:05Z")));
    EXPECT_TRUE(StoredRunFlagged(StoredRunOf(record, "cpu,disk", machine, "2026-12-15T20:10:05Z")));
}

}  // namespace
}  // namespace tarvok
