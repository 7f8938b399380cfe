/*
 * Follows one fixed thread-scaling result through the places that use it: the JSON record, the
 * stored run, the ranking, the terminal lines, the comparison, the chart and the HTML report.
 * Every case builds on the same sample, so its figures reappear in the expected texts and must be
 * changed together with them. The cases also hold the line between this test and the four others:
 * its total is kept, ranked and compared separately, and the report text and overall rating stay
 * as they were.
 */
#include <gtest/gtest.h>

#include "app/cli/cli_request.h"
#include "app/report/cores_chart.h"
#include "app/report/html_report.h"
#include "app/compare/cores_text.h"
#include "app/compare/machine_ranking.h"
#include "app/record/rating.h"
#include "app/report/report.h"
#include "app/record/results_json.h"
#include "common/column_text.h"
#include "app/record/run_record.h"

namespace tarvok {
namespace {

// Two workloads on a machine of two cores with second threads; the 4-thread step was disturbed.
CoreScaling Sample()
{
    CoreScaling scaling;
    scaling.measured = true;
    scaling.processors = 4;
    scaling.cores = 2;
    scaling.secondThreadsFrom = 3;
    scaling.threadCounts = {1, 2, 4};
    // Rates and speed-ups are entered by hand, so a changed rate needs its speed-up changed too.
    // Each speed-up is the rate over the curve's one-thread rate, rounded to two places: 2000 /
    // 812.5 gives 2.46, and 1.8 / 0.75 gives 2.4.
    const auto step = [](int threads, double rate, double speedUp, double wait, bool disturbed) {
        CoreStepFigures figures;
        figures.threads = threads;
        figures.unitsPerSecond = rate;
        figures.speedUp = speedUp;
        // The share of ideal scaling reached: 2.46 on 4 threads gives 0.615.
        figures.efficiency = speedUp / threads;
        figures.waitShare = wait;
        figures.involuntarySwitches = static_cast<std::uint64_t>(threads) * 3;
        figures.referenceBeforeUs = 3012.5;
        figures.referenceAfterUs = 3020.25;
        figures.disturbed = disturbed;
        return figures;
    };
    scaling.curves.push_back({"Quicksort", CoreModel::Copies, {step(1, 812.5, 1, 0.01, false), step(2, 1600, 1.97, 0.02, false),
                                                               step(4, 2000, 2.46, 0.4, true)}});
    // The last step's wait share of -1 lies outside the range of a share and is not marked
    // disturbed; the round trip must keep the sign.
    scaling.curves.push_back({"Fraktal-Berechnung", CoreModel::Shared, {step(1, 0.75, 1, 0, false), step(2, 1.45, 1.93, 0, false),
                                                                        step(4, 1.8, 2.4, -1, false)}});
    scaling.singleThreadPoints = 1234;
    scaling.multiCorePoints = 3036;
    scaling.multiToSingle = 3036.0 / 1234;
    scaling.disturbedSteps = {4};
    return scaling;
}

TEST(CoresRecord, TheJsonFormComesBackFieldForFieldAndIsAbsentWithoutTheTest)
{
    SavedRecord record;
    record.results.CpuScore = 700;
    record.results.Cores = Sample();
    const SavedRecord back = ResultsFromJson(ResultsToJson(record));
    const CoreScaling& cores = back.results.Cores;
    // Stops here when the block was not read, since the checks below index into its curves and
    // steps.
    ASSERT_TRUE(cores.measured);
    EXPECT_EQ(cores.processors, 4);
    EXPECT_EQ(cores.secondThreadsFrom, 3);
    EXPECT_EQ(cores.threadCounts, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(cores.disturbedSteps, std::vector<int>{4});
    EXPECT_EQ(cores.multiCorePoints, 3036u);
    EXPECT_DOUBLE_EQ(cores.multiToSingle, 3036.0 / 1234);
    ASSERT_EQ(cores.curves.size(), 2u);
    EXPECT_EQ(cores.curves[1].workload, "Fraktal-Berechnung");
    EXPECT_EQ(cores.curves[1].model, CoreModel::Shared);
    const CoreStepFigures& disturbed = cores.curves[0].steps[2];
    EXPECT_DOUBLE_EQ(disturbed.speedUp, 2.46);
    EXPECT_DOUBLE_EQ(disturbed.waitShare, 0.4);
    // The sample sets three switches per thread, so the four-thread step holds 4 * 3 = 12.
    EXPECT_EQ(disturbed.involuntarySwitches, 12u);
    EXPECT_DOUBLE_EQ(disturbed.referenceAfterUs, 3020.25);
    EXPECT_TRUE(disturbed.disturbed);
    EXPECT_DOUBLE_EQ(cores.curves[1].steps[2].waitShare, -1);

    // A record that never ran the test gets no block at all, and reading it back leaves the result
    // unmeasured instead of failing.
    SavedRecord without;
    without.results.CpuScore = 700;
    EXPECT_EQ(ResultsToJson(without).find("Cores"), std::string::npos);
    EXPECT_FALSE(ResultsFromJson(ResultsToJson(without)).results.Cores.measured);
    // An unknown model name and a text in place of a number are both refused with an exception;
    // neither is replaced by a default.
    EXPECT_THROW(ResultsFromJson(R"({"Cores": {"Curves": [{"Workload": "ZIP", "Model": "Alle"}]}})"), RecordFormatError);
    EXPECT_THROW(ResultsFromJson(R"({"Cores": {"MultiCorePoints": "viel"}})"), RecordFormatError);
}

TEST(CoresRecord, NeitherTheReportNorTheRatingNorTheGroupTotalsSeeIt)
{
    BenchResults plain;
    plain.CpuScore = 700;
    plain.GpuScore = 800;
    plain.RamScore = 900;
    plain.DiskScore = 1000;
    // The copy differs from the plain results in the thread-scaling part alone, so any difference
    // below could come only from there.
    BenchResults withCores = plain;
    withCores.Cores = Sample();
    EXPECT_EQ(BuildReport(plain, "Prüf-CPU", ','), BuildReport(withCores, "Prüf-CPU", ','));
    // Both ratings are dereferenced in the next line, so the test must stop here if there is none.
    ASSERT_TRUE(ComputeOverallRating(withCores).has_value());
    EXPECT_EQ(ComputeOverallRating(plain)->OverallScore, ComputeOverallRating(withCores)->OverallScore);
    // The store keeps its total in a column of its own.
    const StoredRun stored = StoredRunOfKept(SavedRecord{withCores, "Prüf-CPU"}, "cpu,cores");
    // The second argument names the tests this run measured. Only those fill score columns,
    // although the record handed over holds all five totals.
    EXPECT_EQ(stored.coresScore, 3036u);
    EXPECT_EQ(stored.cpuScore, 700u);
    EXPECT_EQ(stored.tests, "cpu,cores");
    EXPECT_EQ(StoredRunOfKept(SavedRecord{plain, "Prüf-CPU"}, "cpu").coresScore, 0u);
    // A run of the thread-scaling test alone measured none of the four: their totals are carried.
    const StoredRun alone = StoredRunOfKept(SavedRecord{withCores, "Prüf-CPU"}, "cores");
    // Its record names the test and reads back as it was written.
    const SavedRecord back = ResultsFromJson(alone.recordJson);
    EXPECT_EQ(back.tests, (std::vector<std::string>{"cores"}));
    EXPECT_TRUE(back.results.Cores.measured);
    EXPECT_EQ(alone.coresScore, 3036u);
    // The record still holds 700 points for the processor test, but the column stays 0 and the
    // test is listed as carried. With none of the four measured there is no overall score either.
    EXPECT_EQ(alone.cpuScore, 0u);
    EXPECT_EQ(alone.carried, "cpu,gpu,ram,disk");
    EXPECT_EQ(alone.overallScore, std::nullopt);
    // A later run of the processor test carries the thread-scaling total; it is not its measurement.
    const StoredRun later = StoredRunOfKept(SavedRecord{withCores, "Prüf-CPU"}, "cpu");
    EXPECT_EQ(later.coresScore, 0u);
    EXPECT_EQ(later.carried, "gpu,ram,disk,cores");
}

TEST(CoresRecord, RunOnlyWhenNamedAndRankedByItsOwnTotal)
{
    const auto cores = ParseCommandLine({"--run", "cores"});
    ASSERT_TRUE(cores.has_value());
    EXPECT_TRUE(cores->runCores);
    EXPECT_FALSE(cores->runCpu || cores->runGpu || cores->runRam || cores->runDisk);
    const auto all = ParseCommandLine({"--run", "all"});
    // The word "all" covers the four tests without this one, which has to be added by name as in
    // the next line.
    EXPECT_FALSE(all->runCores);
    EXPECT_TRUE(ParseCommandLine({"--run", "all,cores"})->runCores);
    EXPECT_EQ(ParseCommandLine({"--ranking", "--test", "cores"})->rankingTest, "cores");

    std::vector<StoredRun> runs(3);
    runs[0].machineHash = "aaaaaa0000000000";
    runs[0].hostName = "labor";
    runs[0].coresScore = 5000;
    runs[0].cpuScore = 900;
    runs[1].machineHash = "bbbbbb0000000000";
    runs[1].hostName = "mein-pc";
    runs[1].coresScore = 2500;
    runs[2].machineHash = "cccccc0000000000";
    runs[2].hostName = "ohne";
    runs[2].cpuScore = 1000;  // no thread-scaling test: not ranked by it
    const MachineRanking ranking = RankMachines(runs, *RankedTotalNamed("cores"), "bbbbbb0000000000");
    // Two rows from three runs: the last has a processor total but leaves its thread-scaling score
    // at 0.
    ASSERT_EQ(ranking.rows.size(), 2u);
    EXPECT_EQ(ranking.rows[0].best, 5000u);
    // The third argument of the ranking picks the machine that counts as 100 percent, here the one
    // with 2500 points: 5000 / 2500 gives 200.
    EXPECT_DOUBLE_EQ(*ranking.rows[0].percentOfThis, 200.0);
    EXPECT_EQ(RankedTotalCaption(RankedTotal::Cores), "Mehrkern-Punkte");
    BenchResults results;
    EXPECT_FALSE(MeasuredTotal(results, RankedTotal::Cores));
    results.Cores = Sample();
    EXPECT_EQ(MeasuredTotal(results, RankedTotal::Cores), 3036u);
}

TEST(CoresRecord, TerminalLinesNameTheBendTheDisturbedStepAndTheOneProcessor)
{
    const std::vector<std::string> lines = CoresLines(Sample(), ',');
    // Searches for a part of a line, so these checks do not depend on where in the output a
    // sentence stands.
    const auto has = [&lines](const std::string& part) {
        for (const std::string& line : lines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    };
    EXPECT_EQ(lines.front(), "Mehrkern-Test: 4 Prozessoren (2 Kerne), Schritte mit 1, 2, 4 Threads");
    EXPECT_TRUE(has("Ab 3 Threads laufen Threads als zweite Threads eines Kerns."));
    // The ratio is 3036 / 1234 = 2.4603, shown with two places and the decimal sign passed in.
    EXPECT_TRUE(has("Einzel-Thread-Punkte: 1234, Mehrkern-Punkte: 3036, Verhältnis Mehrkern/Einzel: 2,46"));
    EXPECT_TRUE(has("Gestört: Beim Schritt mit 4 Threads"));
    EXPECT_TRUE(has("2,46"));
    EXPECT_FALSE(has("nur einen Prozessor"));
    // An unmeasured result gives no lines at all, not even a heading.
    EXPECT_TRUE(CoresLines(CoreScaling{}, ',').empty());

    // The table's columns line up in characters, also where a cell holds "–" or "µ".
    ASSERT_GT(lines.size(), 8u);
    ASSERT_EQ(lines[1].rfind("Workload", 0), 0u);
    for (std::size_t i = 2; i < 8; ++i) {
        std::string row = lines[i];
        // The mark for a disturbed step hangs behind the last column and would make that row wider
        // than the titles. Its length is taken from the string because resize counts bytes, and
        // the "ö" takes more than one in UTF-8.
        if (row.ends_with("  gestört")) row.resize(row.size() - std::string("  gestört").size());
        EXPECT_EQ(ShownWidth(row), ShownWidth(lines[1])) << row;
    }

    // Only the fields behind the opening lines are reduced to one processor; the curves keep their
    // three steps, so just the first two lines are checked.
    CoreScaling one = Sample();
    one.processors = 1;
    one.cores = 1;
    one.secondThreadsFrom = 0;
    one.threadCounts = {1};
    one.disturbedSteps.clear();
    const std::vector<std::string> single = CoresLines(one, '.');
    EXPECT_EQ(single[0], "Mehrkern-Test: 1 Prozessor (1 Kern), ein Schritt mit 1 Thread");
    EXPECT_EQ(single[1], "Das Programm darf nur einen Prozessor benutzen: es gibt nur den Schritt mit einem Thread.");
}

TEST(CoresRecord, CompareShowsItsTotalsBelowTheFourTests)
{
    BenchResults a;
    BenchResults b;
    // Rows appear as soon as one side has the result; with neither measured there are none.
    EXPECT_TRUE(CompareCores(a, b, ',').empty());
    b.Cores = Sample();
    const std::vector<ComparedScore> rows = CompareCores(a, b, ',');
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Mehrkern-Punkte");
    EXPECT_EQ(rows[0].aText, kNotMeasured);
    EXPECT_EQ(rows[0].bText, "3036");
    a.Cores = Sample();
    a.Cores.multiCorePoints = 3000;
    // The change is measured from the first side: 3036 - 3000 = 36, and 36 / 3000 is 1.2 percent.
    EXPECT_EQ(CompareCores(a, b, ',')[0].changeText, "+36");
    EXPECT_EQ(CompareCores(a, b, ',')[0].percentText, "+1,2 %");
}

TEST(CoresRecord, TheCurveHasTheIdealLineBothModelsAndTheBendMarked)
{
    const ChartData chart = CoresChart(Sample());
    // The ideal line comes first, then one line per curve in the sample's order, then the mark for
    // the second threads; the checks below rely on these positions.
    ASSERT_EQ(chart.lines.size(), 4u);
    EXPECT_EQ(chart.lines[0].name, "Ideal");
    EXPECT_DOUBLE_EQ(chart.lines[0].points.back().y, 4.0);
    EXPECT_EQ(chart.lines[1].name, "Quicksort (Kopien)");
    EXPECT_EQ(chart.lines[2].name, "Fraktal-Berechnung (Geteilt)");
    // The chart plots the speed-up and not the rate: the shared curve's two-thread step has a rate
    // of 1.45 but stands at 1.93.
    EXPECT_DOUBLE_EQ(chart.lines[2].points[1].y, 1.93);
    // The second threads begin at 3 threads: a vertical mark at 2.5 up to the ideal line's top.
    EXPECT_EQ(chart.lines[3].name, "zweite Threads ab 3 Threads");
    ASSERT_EQ(chart.lines[3].points.size(), 2u);
    EXPECT_DOUBLE_EQ(chart.lines[3].points[0].x, 2.5);
    EXPECT_DOUBLE_EQ(chart.lines[3].points[1].x, 2.5);
    EXPECT_DOUBLE_EQ(chart.lines[3].points[1].y, 4.0);

    HtmlReport report;
    report.title = "Bericht";
    report.coresLines = CoresLines(Sample(), ',');
    const std::string html = HtmlReportText(report);
    EXPECT_NE(html.find("<h2>Mehrkern</h2>"), std::string::npos);
    EXPECT_NE(html.find("Mehrkern-Punkte: 3036"), std::string::npos);
    // The heading depends on these lines alone, so without them the whole section disappears.
    report.coresLines.clear();
    EXPECT_EQ(HtmlReportText(report).find("<h2>Mehrkern</h2>"), std::string::npos);
}

}  // namespace
}  // namespace tarvok
