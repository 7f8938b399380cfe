#include "app/compare/earlier_comparison.h"

#include <gtest/gtest.h>

#include "app/record/measured_tests.h"
#include "app/record/results_json.h"
#include "app/compare/score_list.h"

namespace tarvok {
namespace {

StoredRun StoredWith(std::int64_t id, const BenchResults& results)
{
    StoredRun run;
    run.id = id;
    run.timeUtc = "2026-12-0" + std::to_string(id) + "T10:00:00Z";
    run.hostName = "labor";
    run.recordJson = ResultsToJson(SavedRecord{results, "CPU"});
    return run;
}

BenchResults Cpu(std::uint32_t total)
{
    BenchResults r;
    r.CpuScore = total;
    r.QuicksortScore = total + 1;
    return r;
}

BenchResults Gpu(std::uint32_t total)
{
    BenchResults r;
    r.GpuScore = total;
    r.RadialBlurScore = total + 2;
    return r;
}

const ComparedScore& Row(const std::vector<ComparedScore>& rows, const std::string& name)
{
    for (const ComparedScore& row : rows) {
        if (row.name == name) return row;
    }
    throw std::runtime_error("no row " + name);
}

// A graphics-only run, compared with the machine's earlier runs (newest first): a processor-only run
// and, before it, a graphics-only run. Each test is set against the newest run that measured it.
TEST(EarlierComparison, EachTestAgainstTheNewestRunThatMeasuredIt)
{
    const std::vector<StoredRun> earlier = {StoredWith(3, Cpu(2000)), StoredWith(2, Gpu(1000)), StoredWith(1, Gpu(500))};
    const EarlierComparison comparison = CompareWithEarlierRuns(Gpu(1100), earlier, ',');
    ASSERT_EQ(comparison.rows.size(), ScoresOf(BenchResults{}).size());

    const ComparedScore& gpu = Row(comparison.rows, "Grafikkarte");
    EXPECT_EQ(gpu.aText, "1000");
    EXPECT_EQ(gpu.bText, "1100");
    EXPECT_EQ(gpu.percentText, "+10,0 %");
    EXPECT_EQ(gpu.aRun, "Lauf 2 (2026-12-02T10:00:00Z, labor)");
    EXPECT_EQ(Row(comparison.rows, "  Radial-Blur").aText, "1002");

    // The processor was measured before but not now: no "-100 %".
    const ComparedScore& cpu = Row(comparison.rows, "Prozessor");
    EXPECT_EQ(cpu.aText, "2000");
    EXPECT_EQ(cpu.bText, "nicht gemessen");
    EXPECT_EQ(cpu.percentText, "-");
    EXPECT_EQ(Row(comparison.rows, "  Quicksort").bText, "nicht gemessen");
    EXPECT_EQ(cpu.aRun, "Lauf 3 (2026-12-03T10:00:00Z, labor)");

    // Nothing measured the memory, and no run had all four totals.
    EXPECT_EQ(Row(comparison.rows, "RAM").aText, "nicht gemessen");
    EXPECT_TRUE(Row(comparison.rows, "RAM").aRun.empty());
    EXPECT_EQ(Row(comparison.rows, "Gesamtwertung").aText, "nicht gemessen");

    EXPECT_EQ(comparison.sources, (std::vector<std::string>{"Lauf 3 (2026-12-03T10:00:00Z, labor) (Prozessor)",
                                                            "Lauf 2 (2026-12-02T10:00:00Z, labor) (Grafikkarte)"}));
}

TEST(EarlierComparison, AnUnreadableRecordIsPassedOverAndNoEarlierRunMeansNoSources)
{
    StoredRun broken = StoredWith(4, Gpu(9));
    broken.recordJson = "{kaputt";
    const EarlierComparison comparison = CompareWithEarlierRuns(Gpu(1100), {broken, StoredWith(1, Gpu(500))}, ',');
    EXPECT_EQ(Row(comparison.rows, "Grafikkarte").aText, "500");
    EXPECT_TRUE(CompareWithEarlierRuns(Gpu(1100), {}, ',').sources.empty());
}

// Rows of the "Gesamt" of earlier versions, one per test, each holding the whole record so far:
// the row of the disk test carries the processor's total. Compared with the run of the memory test
// before it, nothing is set against itself: a carried total shows as carried, and its test is
// compared with the run that measured it only where the later run measured it too.
TEST(EarlierComparison, ACarriedTotalIsShownAsCarriedAndNeverComparedWithItself)
{
    BenchResults afterRam = Cpu(2000);
    afterRam.RamScore = 900;
    BenchResults afterDisk = afterRam;
    afterDisk.DiskScore = 600;
    StoredRun ramRow = StoredWith(2, afterRam);
    ramRow.tests = "ram";
    StoredRun cpuRow = StoredWith(1, Cpu(2000));
    cpuRow.tests = "cpu";
    SavedRecord later{afterDisk, "CPU"};
    later.tests = {"disk"};
    const EarlierComparison comparison = CompareWithEarlierRuns(later, {ramRow, cpuRow}, ',');
    const ComparedScore& cpu = Row(comparison.rows, "Prozessor");
    EXPECT_EQ(cpu.aText, "2000");
    EXPECT_EQ(cpu.aRun, "Lauf 1 (2026-12-01T10:00:00Z, labor)");  // not the memory run that carried it
    EXPECT_EQ(cpu.bText, "übernommen");
    EXPECT_EQ(cpu.percentText, "-");
    EXPECT_EQ(Row(comparison.rows, "RAM").bText, "übernommen");
    EXPECT_EQ(Row(comparison.rows, "RAM").aText, "900");
    EXPECT_EQ(Row(comparison.rows, "Festplatte").bText, "600");
    EXPECT_EQ(Row(comparison.rows, "Festplatte").aText, "nicht gemessen");
    EXPECT_EQ(comparison.sources, (std::vector<std::string>{"Lauf 2 (2026-12-02T10:00:00Z, labor) (RAM)",
                                                            "Lauf 1 (2026-12-01T10:00:00Z, labor) (Prozessor)"}));
}

// Processor runs of the first procedure are not compared with one of the second: the total says so
// on its line; the memory, whose procedure stayed, is compared.
TEST(EarlierComparison, RunsOfAnotherProcedureAreNotComparedAndTheLineSaysSo)
{
    BenchResults both = Cpu(2000);
    both.RamScore = 900;
    StoredRun old = StoredWith(1, both);
    old.tests = "cpu,ram";
    SavedRecord later{Cpu(1500), "CPU"};
    later.results.RamScore = 990;
    later.tests = {"cpu", "ram"};
    later.revisions = {{"cpu", 2}, {"ram", 1}};
    const EarlierComparison comparison = CompareWithEarlierRuns(later, {old}, ',');
    const ComparedScore& cpu = Row(comparison.rows, "Prozessor");
    EXPECT_EQ(cpu.aText, "nicht gemessen");
    EXPECT_EQ(cpu.percentText, "-");
    EXPECT_EQ(cpu.note, "früher nur mit Verfahren 1 gemessen (jetzt 2): nicht verglichen");
    EXPECT_EQ(Row(comparison.rows, "RAM").percentText, "+10,0 %");

    // Two runs set side by side directly: both measured, but with different procedures.
    const std::vector<ComparedScore> rows = CompareScores(SideOf(RecordOfRun(old)), SideOf(later), ',');
    EXPECT_EQ(Row(rows, "Prozessor").aText, "2000");
    EXPECT_EQ(Row(rows, "Prozessor").percentText, "-");
    EXPECT_EQ(Row(rows, "Prozessor").note, "Verfahren 1 und 2: nicht verglichen");
    EXPECT_EQ(Row(rows, "  Quicksort").percentText, "-");
}

}  // namespace
}  // namespace tarvok
