#include "app/compare/earlier_comparison.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarvok
