#include "app/findings/machine_baseline.h"

#include <gtest/gtest.h>

#include "app/record/results_json.h"

namespace tarvok {
namespace {

// The processor test's kind readings: before and after each of the six workloads.
MeasurementSeries Kinds(std::vector<double> faster, double slack = 30)
{
    MeasurementSeries series;
    for (const double reading : faster) series.KindReferenceCpuUs.insert(series.KindReferenceCpuUs.end(), {reading, reading + slack});
    return series;
}

Finding Slower(const std::string& workload, const std::string& kind, const std::string& percent, int runs)
{
    return {"machine-baseline", Severity::Warning,
            workload + " lief langsamer als sonst auf diesem Rechner: Die Referenz gleicher Art (" + kind + ") brauchte " + percent +
                " länger als im Mittel seiner " + std::to_string(runs) + " früheren Läufe. Die Prozessor-Punkte sind unsicher."};
}

Finding Learning(int runs)
{
    return {"machine-baseline-learning", Severity::Hint,
            "Die Vergleichswerte dieses Rechners werden noch gelernt: Ob die Prozessor-Punkte langsamer sind als sonst auf diesem "
            "Rechner, sagen die Referenzen gleicher Art erst nach 3 früheren Läufen dieser Version (bisher " +
                std::to_string(runs) + ")."};
}

const std::vector<double> kUsual = {1000, 2000, 3000, 3000, 3000, 3000};

TEST(MachineBaseline, AWorkloadWhoseKindRanMoreThanFifteenPerCentSlowerThanTheMedianIsNamed)
{
    // The median of 900, 1000 and 1500 is 1000: one slow earlier run does not move it.
    const std::vector<MeasurementSeries> earlier = {Kinds({900, 2000, 3000, 3000, 3000, 3000}), Kinds(kUsual),
                                                    Kinds({1500, 2100, 3000, 3000, 3000, 3000})};
    EXPECT_EQ(BaselineFindings("cpu", Kinds({1200, 2300, 3450, 3000, 3000, 3000}), earlier),
              std::vector<Finding>{Slower("Quicksort", "Sortieren", "20 %", 3)})
        << "ZIP (2300 against 2000) and the image filters (3450 against 3000) are 15 %, not more";
    EXPECT_EQ(BaselineFindings("cpu", Kinds({1160, 2000, 3451, 3000, 3000, 3000}), earlier),
              (std::vector<Finding>{Slower("Quicksort", "Sortieren", "16 %", 3), Slower("Bildverarbeitung", "Komprimieren", "15 %", 3)}));
    EXPECT_TRUE(BaselineFindings("cpu", Kinds({1150, 2000, 3000, 3000, 3000, 3000}), earlier).empty());
    // The faster of the two readings counts: a slow reading after the workload alone is not a slow machine.
    MeasurementSeries slowAfter = Kinds(kUsual);
    slowAfter.KindReferenceCpuUs[1] = 5000;
    EXPECT_TRUE(BaselineFindings("cpu", slowAfter, earlier).empty());
}

TEST(MachineBaseline, AMachineWithTwoStatesIsMeasuredAgainstARunItHad)
{
    // Half the earlier runs sorted in the fast state (about 320 µs), half in the slow one (about
    // 630 µs). The mean of the middle two, 475 µs, is a time no run took; against it a run in the
    // slow state would read 23 % slower than usual though half the runs were as slow.
    std::vector<MeasurementSeries> earlier;
    for (const double quicksortUs : {320.0, 640.0, 330.0, 620.0, 310.0, 630.0})
        earlier.push_back(Kinds({quicksortUs, 2000, 3000, 3000, 3000, 3000}));
    EXPECT_TRUE(BaselineFindings("cpu", Kinds({585, 2000, 3000, 3000, 3000, 3000}), earlier).empty());
    // Slower than the slow state is still named, against the slower middle run (620 µs).
    EXPECT_EQ(BaselineFindings("cpu", Kinds({744, 2000, 3000, 3000, 3000, 3000}), earlier),
              std::vector<Finding>{Slower("Quicksort", "Sortieren", "20 %", 6)});
    // With the slow state in the minority the median is a fast run, and a slow run is named.
    earlier.push_back(Kinds({325, 2000, 3000, 3000, 3000, 3000}));
    earlier.push_back(Kinds({315, 2000, 3000, 3000, 3000, 3000}));
    EXPECT_EQ(BaselineFindings("cpu", Kinds({585, 2000, 3000, 3000, 3000, 3000}), earlier),
              std::vector<Finding>{Slower("Quicksort", "Sortieren", "77 %", 8)});
}

TEST(MachineBaseline, WithoutThreeEarlierRunsTheBaselineIsStillBeingLearnt)
{
    EXPECT_EQ(BaselineFindings("cpu", Kinds(kUsual), {}), std::vector<Finding>{Learning(0)});
    // A record stored again with a later test carries the same readings; the run itself never counts.
    const MeasurementSeries now = Kinds({5000, 5000, 5000, 5000, 5000, 5000});
    EXPECT_EQ(BaselineFindings("cpu", now, {Kinds(kUsual), Kinds(kUsual), now, Kinds({1001, 2000, 3000, 3000, 3000, 3000})}),
              std::vector<Finding>{Learning(2)});
    // Earlier runs without kind readings (older versions) do not count; no readings now, nothing to say.
    EXPECT_EQ(BaselineFindings("cpu", Kinds(kUsual), {MeasurementSeries{}, Kinds({1, 2})}), std::vector<Finding>{Learning(0)});
    EXPECT_TRUE(BaselineFindings("cpu", MeasurementSeries{}, {Kinds(kUsual)}).empty());
    // Readings of an earlier revision of the kind references (the encoder went with the
    // floating-point loop) are of other work: they do not count either.
    MeasurementSeries earlierRevision = Kinds({1000, 2000, 3000, 3000, 3000, 1000});
    earlierRevision.KindReferenceRevision = 1;
    EXPECT_EQ(BaselineFindings("cpu", Kinds({1000, 2000, 3000, 3000, 3000, 2000}), {earlierRevision, earlierRevision, earlierRevision}),
              std::vector<Finding>{Learning(0)});
    EXPECT_TRUE(BaselineFindings("disk", Kinds(kUsual), {}).empty());
}

StoredRun StoredWithKinds(const std::string& machine, const std::string& version, const std::string& tests, double quicksortUs)
{
    SavedRecord record;
    record.results.Series = Kinds({quicksortUs, 2000, 3000, 3000, 3000, 3000});
    StoredRun run;
    run.machineHash = machine;
    run.programVersion = version;
    run.tests = tests;
    run.recordJson = ResultsToJson(record);
    return run;
}

TEST(MachineBaseline, OnlyThisMachinesRunsOfTheSameVersionThatMeasuredTheTestCount)
{
    std::vector<StoredRun> runs = {StoredWithKinds("aaaa", "1.4", "cpu,ram", 1000), StoredWithKinds("bbbb", "1.4", "cpu", 1001),
                                   StoredWithKinds("aaaa", "1.3", "cpu", 1002),     StoredWithKinds("aaaa", "1.4", "ram,cpu", 1003),
                                   StoredWithKinds("aaaa", "1.4", "ram", 1004),     StoredWithKinds("aaaa", "1.4", "cpux", 1005)};
    runs.push_back(StoredWithKinds("aaaa", "1.4", "cpu", 1006));
    runs.back().recordJson = "{ kaputt";
    // A record from outside may name this machine: it is no reading of this machine's.
    runs.push_back(StoredWithKinds("aaaa", "1.4", "cpu", 1007));
    runs.back().imported = true;
    const std::vector<MeasurementSeries> series = BaselineSeries("cpu", runs, "aaaa", "1.4");
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0].KindReferenceCpuUs.front(), 1000);
    EXPECT_EQ(series[1].KindReferenceCpuUs.front(), 1003);
    EXPECT_TRUE(CountsForBaseline("ram", runs[4], "aaaa", "1.4"));
    EXPECT_FALSE(CountsForBaseline("cpu", runs[4], "aaaa", "1.4"));
}

}  // namespace
}  // namespace tarvok
