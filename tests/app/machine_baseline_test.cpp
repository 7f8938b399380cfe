#include "app/findings/machine_baseline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "app/record/results_json.h"

namespace tarvok {
namespace {

// The processor test's kind readings: before and after each of the six workloads; no sub-scores.
BenchResults Kinds(std::vector<double> faster, double slack = 30)
{
    BenchResults run;
    for (const double reading : faster) run.Series.KindReferenceCpuUs.insert(run.Series.KindReferenceCpuUs.end(), {reading, reading + slack});
    return run;
}

// A run with kind readings and sub-scores: Quicksort's as given, the others' 3000.
BenchResults Scored(double quicksortUs, std::uint32_t quicksortScore)
{
    BenchResults run = Kinds({quicksortUs, 2000, 3000, 3000, 3000, 3000});
    run.QuicksortScore = quicksortScore;
    run.ZipScore = run.ImageScore = run.FractalScore = run.MysticWaveScore = run.Mp3Score = 3000;
    return run;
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
    const std::vector<BenchResults> earlier = {Kinds({900, 2000, 3000, 3000, 3000, 3000}), Kinds(kUsual),
                                                    Kinds({1500, 2100, 3000, 3000, 3000, 3000})};
    EXPECT_EQ(BaselineFindings("cpu", Kinds({1200, 2300, 3450, 3000, 3000, 3000}), earlier),
              std::vector<Finding>{Slower("Quicksort", "Sortieren", "20 %", 3)})
        << "ZIP (2300 against 2000) and the image filters (3450 against 3000) are 15 %, not more";
    EXPECT_EQ(BaselineFindings("cpu", Kinds({1160, 2000, 3451, 3000, 3000, 3000}), earlier),
              (std::vector<Finding>{Slower("Quicksort", "Sortieren", "16 %", 3), Slower("Bildverarbeitung", "Komprimieren", "15 %", 3)}));
    EXPECT_TRUE(BaselineFindings("cpu", Kinds({1150, 2000, 3000, 3000, 3000, 3000}), earlier).empty());
    // The faster of the two readings counts: a slow reading after the workload alone is not a slow machine.
    BenchResults slowAfter = Kinds(kUsual);
    slowAfter.Series.KindReferenceCpuUs[1] = 5000;
    EXPECT_TRUE(BaselineFindings("cpu", slowAfter, earlier).empty());
}

TEST(MachineBaseline, AMachineWithTwoStatesIsMeasuredAgainstARunItHad)
{
    // Half the earlier runs sorted in the fast state (about 320 µs), half in the slow one (about
    // 630 µs). The mean of the middle two, 475 µs, is a time no run took; against it a run in the
    // slow state would read 23 % slower than usual though half the runs were as slow.
    std::vector<BenchResults> earlier;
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
    const BenchResults now = Kinds({5000, 5000, 5000, 5000, 5000, 5000});
    EXPECT_EQ(BaselineFindings("cpu", now, {Kinds(kUsual), Kinds(kUsual), now, Kinds({1001, 2000, 3000, 3000, 3000, 3000})}),
              std::vector<Finding>{Learning(2)});
    // Earlier runs without kind readings (older versions) do not count; no readings now, nothing to say.
    EXPECT_EQ(BaselineFindings("cpu", Kinds(kUsual), {BenchResults{}, Kinds({1, 2})}), std::vector<Finding>{Learning(0)});
    EXPECT_TRUE(BaselineFindings("cpu", BenchResults{}, {Kinds(kUsual)}).empty());
    // Readings of an earlier revision of the kind references (the encoder went with the
    // floating-point loop) are of other work: they do not count either.
    BenchResults earlierRevision = Kinds({1000, 2000, 3000, 3000, 3000, 1000});
    earlierRevision.Series.KindReferenceRevision = 1;
    EXPECT_EQ(BaselineFindings("cpu", Kinds({1000, 2000, 3000, 3000, 3000, 2000}), {earlierRevision, earlierRevision, earlierRevision}),
              std::vector<Finding>{Learning(0)});
    EXPECT_TRUE(BaselineFindings("disk", Kinds(kUsual), {}).empty());
}

// "Slower than usual" is a claim about the workload: its sub-score must lie more than 15 % below
// the earlier runs' too, or its kind reference alone slowed.
TEST(MachineBaseline, AWorkloadIsCalledSlowerThanUsualOnlyWhenItsSubScoreIsLowerToo)
{
    const std::vector<BenchResults> earlier = {Scored(1000, 4000), Scored(1010, 4100), Scored(990, 3900)};
    struct Case {
        const char* name;
        BenchResults now;
        bool named;
    };
    const Case cases[] = {
        {"kind and score both slower", Scored(1300, 3300), true},
        {"kind slower, score as usual", Scored(1300, 3900), false},
        {"kind slower, score just 15 % below", Scored(1300, 3400), false},
        {"score lower, kind as usual", Scored(1050, 2000), false},
    };
    for (const Case& c : cases) {
        const std::vector<Finding> findings = BaselineFindings("cpu", c.now, earlier);
        EXPECT_EQ(findings.size(), c.named ? 1u : 0u) << c.name;
        if (c.named && !findings.empty()) {
            EXPECT_EQ(findings.front(), Slower("Quicksort", "Sortieren", "30 %", 3)) << c.name;
        }
    }
}

// A kind reference that moved around its workload says the machine changed speed during it; with
// the sub-score within 10 % of this machine's usual one, the change did not touch it.
TEST(MachineBaseline, AKindReferenceThatMovedAroundAWorkloadWithItsUsualScoreDoesNotNameIt)
{
    const std::vector<BenchResults> earlier = {Scored(1000, 4000), Scored(1010, 4100), Scored(990, 3900)};
    BenchResults now = Scored(1000, 3700);
    now.Series.KindReferenceCpuUs[1] = 1600;  // 60 % slower after Quicksort than before it
    const auto kindFindings = [](const std::vector<Finding>& findings) {
        return std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.kind == "kind-reference"; });
    };
    EXPECT_EQ(kindFindings(FindingsAfterTest("cpu", now, &earlier)), 0) << "3700 lies within 10 % of 4000";
    EXPECT_EQ(kindFindings(FindingsAfterTest("cpu", now, nullptr)), 1) << "without a store nothing tells the score is as usual";
    now.QuicksortScore = 3500;
    EXPECT_EQ(kindFindings(FindingsAfterTest("cpu", now, &earlier)), 1) << "3500 lies more than 10 % below 4000";
}

// A machine with two speeds: its runs are measured against the runs of their own state, and the
// state is named either way.
TEST(MachineBaseline, AMachineWithTwoSpeedsIsNamedAndEachRunMeasuredAgainstItsOwnState)
{
    std::vector<BenchResults> earlier;
    for (const auto& [us, score] : std::vector<std::pair<double, std::uint32_t>>{{320, 4000}, {610, 2000}, {330, 3900}, {600, 2100}, {310, 4050}, {620, 1950}})
        earlier.push_back(Scored(us, score));
    const auto twoStates = [](const char* state, std::uint32_t score) {
        return Finding{"machine-two-states", Severity::Hint,
                       "Dieser Rechner rechnet zeitweise langsamer: Quicksort lag in 3 seiner 6 früheren Läufe bei etwa 2000 Punkten, "
                       "in den anderen bei etwa 4000. Dieser Lauf (" + std::to_string(score) + ") gehört zu den " + state +
                           " und wird mit ihnen verglichen."};
    };
    EXPECT_EQ(BaselineFindings("cpu", Scored(615, 2020), earlier), std::vector<Finding>{twoStates("langsamen", 2020)});
    EXPECT_EQ(BaselineFindings("cpu", Scored(325, 3950), earlier), std::vector<Finding>{twoStates("schnellen", 3950)});
    EXPECT_EQ(ScoresAsUsual("cpu", Scored(615, 2020), earlier).front(), true);
    // Slower than the slow state is named against the slow runs alone.
    EXPECT_EQ(BaselineFindings("cpu", Scored(800, 1500), earlier),
              (std::vector<Finding>{twoStates("langsamen", 1500), Slower("Quicksort", "Sortieren", "31 %", 3)}));
    // Scores spread within 30 % are one state.
    std::vector<BenchResults> oneState;
    for (const std::uint32_t score : {3000u, 3300u, 3600u, 3900u}) oneState.push_back(Scored(300 + score / 100.0, score));
    EXPECT_TRUE(BaselineFindings("cpu", Scored(320, 3000), oneState).empty());
}

StoredRun StoredWithKinds(const std::string& machine, const std::string& version, const std::string& tests, double quicksortUs)
{
    SavedRecord record;
    record.results = Kinds({quicksortUs, 2000, 3000, 3000, 3000, 3000});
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
    // Other programs kept a workload from its processor: the run shows them, not this machine.
    SavedRecord disturbed;
    disturbed.results = Kinds({1008, 2000, 3000, 3000, 3000, 3000});
    disturbed.conditions["cpu"] = {{"processor-wait", Severity::Warning, "ZIP wartete 38 % der Zeit auf einen Prozessor, …"}};
    runs.push_back(StoredWithKinds("aaaa", "1.4", "cpu", 1008));
    runs.back().recordJson = ResultsToJson(disturbed);
    const std::vector<BenchResults> kept = BaselineRuns("cpu", runs, "aaaa", "1.4");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].Series.KindReferenceCpuUs.front(), 1000);
    EXPECT_EQ(kept[1].Series.KindReferenceCpuUs.front(), 1003);
    EXPECT_TRUE(CountsForBaseline("ram", runs[4], "aaaa", "1.4"));
    EXPECT_FALSE(CountsForBaseline("cpu", runs[4], "aaaa", "1.4"));
}

}  // namespace
}  // namespace tarvok
