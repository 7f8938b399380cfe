#include "app/compare/machine_ranking.h"
#include "app/report/chart_data.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/record/results_json.h"
#include "common/column_text.h"

namespace tarvok {
namespace {

StoredRun Stored(const std::string& host, const std::string& hash, const std::string& time, std::uint32_t cpu, std::uint32_t ram,
              const std::string& group = "")
{
    StoredRun run;
    run.hostName = host;
    run.machineHash = hash;
    run.timeUtc = time;
    run.cpuScore = cpu;
    run.ramScore = ram;
    run.repeatGroup = group;
    run.revisions = "cpu=2";  // this program's procedures
    return run;
}

// Three machines: labor-1 with a single run and a repeated measurement, this machine with two
// runs (the second did not measure the processor), labor-2 with one run.
std::vector<StoredRun> Store()
{
    return {
        Stored("labor-1", "aaaaaa0000000000", "2026-12-01T10:00:00Z", 3000, 800),
        Stored("labor-1", "aaaaaa0000000000", "2026-12-02T10:00:00Z", 4000, 0, "g"),
        Stored("labor-1", "aaaaaa0000000000", "2026-12-02T10:01:00Z", 3200, 0, "g"),
        Stored("labor-1", "aaaaaa0000000000", "2026-12-02T10:02:00Z", 3500, 0, "g"),
        Stored("labor-1", "aaaaaa0000000000", "2026-12-02T10:03:00Z", 9000, 0, "g"),
        Stored("mein-pc", "bbbbbb0000000000", "2026-12-03T10:00:00Z", 2500, 1000),
        Stored("mein-pc", "bbbbbb0000000000", "2026-12-04T10:00:00Z", 0, 1100),
        Stored("labor-2", "cccccc0000000000", "2026-12-05T10:00:00Z", 2500, 0),
    };
}

TEST(MachineRanking, EachMachineByItsBestWithARepeatedMeasurementAsItsMedian)
{
    const MachineRanking ranking = RankMachines(Store(), RankedTotal::Cpu, "bbbbbb0000000000");
    ASSERT_EQ(ranking.rows.size(), 3u);
    // labor-1: its group's values 3200, 3500, 4000, 9000 have the lower middle 3500, above its single 3000.
    EXPECT_EQ(ranking.rows[0].label, "labor-1 (aaaaaa)");
    EXPECT_EQ(ranking.rows[0].best, 3500u);
    EXPECT_TRUE(ranking.rows[0].fromRepeatGroup);
    // Equal totals go by name.
    EXPECT_EQ(ranking.rows[1].label, "labor-2 (cccccc)");
    EXPECT_EQ(ranking.rows[2].label, "mein-pc (bbbbbb)");
    EXPECT_TRUE(ranking.rows[2].thisMachine);
    ASSERT_TRUE(ranking.thisMachineBest.has_value());
    EXPECT_EQ(*ranking.thisMachineBest, 2500u);
    EXPECT_DOUBLE_EQ(*ranking.rows[0].percentOfThis, 140.0);
    EXPECT_DOUBLE_EQ(*ranking.rows[2].percentOfThis, 100.0);
}

// Records taken in by --import that name this machine and its repeated measurement never join
// the measurement: its median stays that of the runs measured here.
TEST(MachineRanking, ImportedRunsNeverJoinARepeatedMeasurementMadeHere)
{
    std::vector<StoredRun> runs = Store();
    for (const std::uint32_t cpu : {2700u, 2800u, 2600u}) runs.push_back(Stored("mein-pc", "bbbbbb0000000000", "2026-12-06T10:00:00Z", cpu, 0, "w"));
    for (const std::uint32_t cpu : {100u, 90u}) {
        runs.push_back(Stored("mein-pc", "bbbbbb0000000000", "2026-12-06T10:00:00Z", cpu, 0, "w"));
        runs.back().imported = true;
    }
    const MachineRanking ranking = RankMachines(runs, RankedTotal::Cpu, "bbbbbb0000000000");
    const auto self = std::find_if(ranking.rows.begin(), ranking.rows.end(), [](const RankingRow& row) { return row.thisMachine; });
    ASSERT_NE(self, ranking.rows.end());
    EXPECT_EQ(self->best, 2700u);
    EXPECT_TRUE(self->fromRepeatGroup);
    EXPECT_FALSE(self->imported);
}

TEST(MachineRanking, ATotalNotMeasuredCountsForNothing)
{
    const MachineRanking ram = RankMachines(Store(), RankedTotal::Ram, "bbbbbb0000000000");
    ASSERT_EQ(ram.rows.size(), 2u);  // labor-2 never measured the memory
    EXPECT_EQ(ram.rows[0].label, "mein-pc (bbbbbb)");
    EXPECT_EQ(ram.rows[0].best, 1100u);
    EXPECT_FALSE(ram.rows[0].fromRepeatGroup);

    const MachineRanking overall = RankMachines(Store(), RankedTotal::Overall, "bbbbbb0000000000");
    EXPECT_TRUE(overall.rows.empty());
    EXPECT_EQ(RankingLines(overall, ',').back(), "(keine gespeicherten Läufe mit einem Wert für Gesamt-Leistung)");
}

// A run of the processor test's first procedure (the wave demo before it evaluated every point),
// imported beside new ones, is not ranked with them for the processor and the ranking says so; for
// the memory, whose procedure stayed, it counts.
TEST(MachineRanking, ARunOfAnEarlierProcedureIsNotRankedWithTheNewOnes)
{
    std::vector<StoredRun> runs = Store();
    StoredRun old = Stored("alt-pc", "dddddd0000000000", "2026-11-01T10:00:00Z", 9999, 5000);
    old.revisions = "";
    runs.push_back(old);
    const MachineRanking cpu = RankMachines(runs, RankedTotal::Cpu, "bbbbbb0000000000");
    EXPECT_EQ(cpu.rows.size(), 3u);
    EXPECT_EQ(cpu.rows[0].label, "labor-1 (aaaaaa)");
    EXPECT_EQ(cpu.otherRevisionRuns, 1u);
    EXPECT_EQ(RankingLines(cpu, ',').back(), "1 Lauf mit einer anderen Fassung des Testverfahrens nicht gewertet (nicht vergleichbar).");
    const MachineRanking ram = RankMachines(runs, RankedTotal::Ram, "bbbbbb0000000000");
    EXPECT_EQ(ram.rows[0].label, "alt-pc (dddddd)");
    EXPECT_EQ(ram.otherRevisionRuns, 0u);
}

// Repeated measurements on both sides: two identical groups are within their spread, one made
// under load is surely slower; a single run against a group cannot tell.
TEST(MachineRanking, RepeatedMeasurementsGetAVerdictAgainstThisMachine)
{
    const std::vector<StoredRun> runs = {
        Stored("mein-pc", "bbbbbb0000000000", "2026-12-03T10:00:00Z", 3000, 0, "ruhe"),
        Stored("mein-pc", "bbbbbb0000000000", "2026-12-03T10:01:00Z", 3010, 0, "ruhe"),
        Stored("mein-pc", "bbbbbb0000000000", "2026-12-03T10:02:00Z", 2990, 0, "ruhe"),
        Stored("gleich", "eeeeee0000000000", "2026-12-04T10:00:00Z", 3005, 0, "g"),
        Stored("gleich", "eeeeee0000000000", "2026-12-04T10:01:00Z", 2995, 0, "g"),
        Stored("gleich", "eeeeee0000000000", "2026-12-04T10:02:00Z", 3000, 0, "g"),
        Stored("unter-last", "ffffff0000000000", "2026-12-05T10:00:00Z", 1800, 0, "l"),
        Stored("unter-last", "ffffff0000000000", "2026-12-05T10:01:00Z", 1850, 0, "l"),
        Stored("unter-last", "ffffff0000000000", "2026-12-05T10:02:00Z", 1790, 0, "l"),
        Stored("einzeln", "aaaaaa0000000000", "2026-12-06T10:00:00Z", 2000, 0),
    };
    // The same group under load once more, each run flagged by the speed reference: flagged runs
    // never decide a verdict alone.
    std::vector<StoredRun> withFlagged = runs;
    for (std::int64_t i = 0; i < 3; ++i) {
        StoredRun run = Stored("markiert", "999999aaaaaaaaaa", "2026-12-07T10:00:00Z", 1800 + static_cast<std::uint32_t>(i) * 20, 0, "m");
        run.id = 40 + i;
        SavedRecord record;
        record.results.CpuScore = run.cpuScore;
        record.conditions["cpu"].push_back(Finding{"processor-wait", Severity::Warning, "ZIP wartete 38 % der Zeit auf einen Prozessor"});
        run.recordJson = ResultsToJson(record);
        withFlagged.push_back(run);
    }
    const auto verdictIn = [](const MachineRanking& ranking, const std::string& label) {
        for (const RankingRow& row : ranking.rows) {
            if (row.label == label) return row.verdict;
        }
        return std::string("?");
    };
    const MachineRanking flagged = RankMachines(withFlagged, RankedTotal::Cpu, "bbbbbb0000000000");
    EXPECT_EQ(verdictIn(flagged, "markiert (999999)"), "Streuung unbekannt");
    EXPECT_EQ(verdictIn(flagged, "unter-last (ffffff)"), "gesichert langsamer (95 %)");
    const MachineRanking ranking = RankMachines(runs, RankedTotal::Cpu, "bbbbbb0000000000");
    const auto verdictOf = [&](const std::string& label) { return verdictIn(ranking, label); };
    EXPECT_EQ(verdictOf("gleich (eeeeee)"), "im Rahmen der Streuung");
    EXPECT_EQ(verdictOf("unter-last (ffffff)"), "gesichert langsamer (95 %)");
    EXPECT_EQ(verdictOf("einzeln (aaaaaa)"), "Streuung unbekannt");
    EXPECT_EQ(verdictOf("mein-pc (bbbbbb)"), "");
    const std::vector<std::string> lines = RankingLines(ranking, ',');
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  unter-last (ffffff): gesichert langsamer (95 %)"), lines.end());
}

TEST(MachineRanking, LinesFitTheWidthAndMarkThisMachine)
{
    std::vector<StoredRun> runs = Store();
    runs.push_back(Stored("ein-sehr-langer-rechnername-im-großen-prüflabor-der-abteilung-für-messtechnik", "dddddd0000000000",
                       "2026-12-06T10:00:00Z", 5000, 0));
    const std::vector<std::string> lines = RankingLines(RankMachines(runs, RankedTotal::Cpu, "bbbbbb0000000000"), ',');
    ASSERT_GE(lines.size(), 6u);
    for (const std::string& line : lines) EXPECT_LE(ShownWidth(line), 80u) << line;
    EXPECT_EQ(lines[0], "Rangliste Prozessor: der beste Wert jedes Rechners");
    EXPECT_EQ(lines[2].substr(0, 7), "  1.   ");
    EXPECT_NE(lines[2].find("…"), std::string::npos);
    EXPECT_NE(lines[2].find("5000   200,0 %"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("3500m   140,0 %"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[5].substr(0, 7), "  4. * ");
    EXPECT_NE(lines[5].find("mein-pc (bbbbbb)"), std::string::npos);
    EXPECT_NE(lines[5].find("2500   100,0 %"), std::string::npos) << lines[5];
    // The footnote is a whole sentence.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "* dieser Rechner; Anteil: Punkte im Verhältnis zu seinen Punkten (= 100 %)"), lines.end());
}

// A run taken in from a file counts, but its row says so, also for this machine's own hash.
TEST(MachineRanking, ABestFromAnImportedRunIsMarked)
{
    std::vector<StoredRun> runs = Store();
    runs[5].imported = true;   // mein-pc's 2500, its best processor total
    runs.back().imported = true;  // labor-2's only run
    StoredRun ownLater = Stored("labor-1", "aaaaaa0000000000", "2026-12-06T10:00:00Z", 3000, 0);
    ownLater.imported = true;  // equal to labor-1's own single run, below its median 3500
    runs.push_back(ownLater);
    const MachineRanking ranking = RankMachines(runs, RankedTotal::Cpu, "bbbbbb0000000000");
    ASSERT_EQ(ranking.rows.size(), 3u);
    EXPECT_FALSE(ranking.rows[0].imported);
    EXPECT_TRUE(ranking.rows[1].imported);
    EXPECT_TRUE(ranking.rows[2].imported);
    const std::vector<std::string> lines = RankingLines(ranking, ',');
    EXPECT_EQ(lines[2].find("importiert"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3].substr(0, 37), "  2.   labor-2 (cccccc) importiert   ") << lines[3];
    EXPECT_EQ(lines[4].substr(0, 37), "  3. * mein-pc (bbbbbb) importiert   ") << lines[4];
    for (const std::string& line : lines) EXPECT_LE(ShownWidth(line), 80u) << line;
}

TEST(MachineRanking, WithoutThisMachineThereAreNoShares)
{
    const std::vector<std::string> lines = RankingLines(RankMachines(Store(), RankedTotal::Cpu, "ffffff0000000000"), ',');
    EXPECT_NE(lines[2].find("3500m         -"), std::string::npos) << lines[2];
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Von diesem Rechner ist kein Wert für Prozessor gespeichert; ohne Anteile."), lines.end());
}

TEST(MachineRanking, TheChartHasOneBarPerMachineInItsLine)
{
    const ChartData chart = RankingChart(RankMachines(Store(), RankedTotal::Cpu, "bbbbbb0000000000"));
    EXPECT_EQ(chart.kind, ChartKind::Ranking);
    EXPECT_EQ(chart.categories, (std::vector<std::string>{"labor-1 (aaaaaa)", "labor-2 (cccccc)", "mein-pc (bbbbbb)"}));
    ASSERT_EQ(chart.lines.size(), 2u);
    const auto values = [](const ChartLine& line) {
        std::vector<double> y;
        for (const ChartPoint& point : line.points) y.push_back(point.y);
        return y;
    };
    EXPECT_EQ(values(chart.lines[0]), (std::vector<double>{3500, 2500, 0}));
    EXPECT_EQ(values(chart.lines[1]), (std::vector<double>{0, 0, 2500}));
}

}  // namespace
}  // namespace tarvok
