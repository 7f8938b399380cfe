#include "app/findings/speed_reference_findings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/findings/processor_class_findings.h"

namespace tarvok {
namespace {

struct ReferenceCase {
    const char* name;
    const char* test;
    std::vector<double> readings;    // before and after each workload
    std::vector<double> processors;  // the processor test's reading on each processor
    std::vector<Finding> expected;
};

void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }

Finding Slowed(const std::string& percent, const std::string& points, const std::string& touched)
{
    return {"speed-reference", Severity::Warning,
            "Der Prozessor lief während des Tests nicht gleich schnell (die Referenz schwankte um " + percent + "): Die " + points +
                " sind unsicher. Betroffen: " + touched + "."};
}

class SpeedReferenceFindingsTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(SpeedReferenceFindingsTest, NamesTheVariationAndTheWorkloadsItTouched)
{
    const ReferenceCase& c = GetParam();
    MeasurementSeries series;
    const std::string test = c.test;
    (test == "cpu" ? series.SpeedReferenceCpuUs : test == "gpu" ? series.SpeedReferenceGpuUs : series.SpeedReferenceRamUs) = c.readings;
    series.SpeedReferenceProcessorsUs = c.processors;
    EXPECT_EQ(SpeedReferenceFindings(c.test, series), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedReferenceFindingsTest,
    ::testing::Values(
        // Slowed by 37 % after Quicksort and slow from then on: every workload from Quicksort on ran slowed.
        ReferenceCase{"SlowFromQuicksortOn", "cpu", {1000, 1370, 1370, 1368, 1371, 1370, 1369, 1370, 1370, 1372, 1370, 1370}, {},
                      {Slowed("37 %", "Prozessor-Punkte",
                              "Quicksort, ZIP, Bildverarbeitung, Fraktal-Berechnung, Revuze-Dovu-Demo und MP3-Encoding")}},
        // Slowed during Quicksort only, back to speed before ZIP.
        ReferenceCase{"SlowDuringQuicksortOnly", "cpu", {1000, 1370, 1002, 1001, 1000, 1003, 999, 1001, 1000, 1002, 1001, 1000}, {},
                      {Slowed("37 %", "Prozessor-Punkte", "Quicksort")}},
        // A slow start (a boost clock that has not come up yet) touches the first workloads.
        ReferenceCase{"SlowStart", "cpu", {1250, 1200, 1120, 1000, 1000, 1001, 1000, 1000, 1001, 1000, 1000, 1000}, {},
                      {Slowed("25 %", "Prozessor-Punkte", "Quicksort und ZIP")}},
        ReferenceCase{"TenPerCentIsStillEven", "cpu", {1000, 1100, 1050, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}, {}, {}},
        ReferenceCase{"JustOverTenPerCent", "ram", {1000, 1000, 1000, 1101}, {}, {Slowed("10 %", "RAM-Punkte", "Zugriffszeit")}},
        ReferenceCase{"IdleRam", "ram", {4012, 4030, 4021, 3998}, {}, {}},
        ReferenceCase{"MirrorballSlowed", "gpu", {2000, 2010, 2005, 3000}, {}, {Slowed("50 %", "Grafikkarten-Punkte", "Mirrorball")}},
        // One processor 45 % slower than another: the processor test's points depend on where it ran.
        ReferenceCase{"UnevenProcessors", "cpu", {1000, 1000}, {1000, 1450},
                      {{"speed-reference-processors", Severity::Warning,
                        "Die Prozessoren des Rechners rechneten nicht gleich schnell (die Referenz unterschied sich zwischen "
                        "ihnen um 45 %): Die Prozessor-Punkte hängen davon ab, auf welchem Prozessor der Test lief."}}},
        // The processors' readings belong to the processor test only.
        ReferenceCase{"ProcessorsOnlyForTheProcessorTest", "ram", {1000, 1000}, {1000, 1450}, {}},
        // A clock standing still (no microseconds) and no readings at all give nothing.
        ReferenceCase{"ClockStandingStill", "cpu", {0, 0, 0, 0}, {0, 0}, {}},
        ReferenceCase{"NoReadings", "gpu", {}, {}, {}},
        ReferenceCase{"DiskHasNoReference", "disk", {1000, 2000}, {}, {}}),
    [](const ::testing::TestParamInfo<ReferenceCase>& param) { return std::string(param.param.name); });

struct ClassCase {
    const char* name;
    std::vector<ProcessorClass> classes;
    std::vector<int> bound;
    std::vector<double> processors;  // the reading on each processor
    std::vector<double> numbers;     // and the processor of each
    std::vector<Finding> expected;
};

void PrintTo(const ClassCase& c, std::ostream* out) { *out << c.name; }

class ProcessorClassFindingsTest : public ::testing::TestWithParam<ClassCase> {};

// The processors are compared within their class only; how much slower the other classes are is a
// note, and only a warning flags the run.
TEST_P(ProcessorClassFindingsTest, ComparesWithinEachClassAndNotesTheClassesSpeeds)
{
    const ClassCase& c = GetParam();
    MeasurementSeries series;
    series.SpeedReferenceCpuUs = {1000, 1000};
    series.ProcessorClasses = c.classes;
    series.CpuBoundProcessors = c.bound;
    series.SpeedReferenceProcessorsUs = c.processors;
    series.SpeedReferenceProcessorNumbers = c.numbers;
    const std::vector<Finding> findings = SpeedReferenceFindings("cpu", series);
    EXPECT_EQ(findings, c.expected);
    const bool warned = std::any_of(c.expected.begin(), c.expected.end(), [](const Finding& f) { return f.severity == Severity::Warning; });
    EXPECT_EQ(FlaggedBySpeedReference({{"cpu", findings}}), warned);
}

const std::vector<ProcessorClass> kIntelHybrid = {{1024, {4, 5, 6, 7}}, {512, {0, 1, 2, 3}}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessorClassFindingsTest,
    ::testing::Values(
        // A steady hybrid machine: the efficiency cores are slower by design, nothing is unsure.
        ClassCase{"SteadyIntelHybrid", kIntelHybrid, {4, 5, 6, 7}, {1820, 1815, 1830, 1818, 1000, 1002, 1001, 1003},
                  {0, 1, 2, 3, 4, 5, 6, 7},
                  {{"processor-classes", Severity::Hint,
                    "Der Prozessor-Test lief auf den Leistungskernen 4–7. Effizienzkerne: 0,55 der Leistungskerne."}}},
        // A performance core 30 % slower than the others: the test ran on them.
        ClassCase{"UnevenPerformanceCores", kIntelHybrid, {4, 5, 6, 7}, {1820, 1815, 1830, 1818, 1000, 1300, 1001, 1003},
                  {0, 1, 2, 3, 4, 5, 6, 7},
                  {{"speed-reference-processors", Severity::Warning,
                    "Die Leistungskerne des Rechners rechneten nicht gleich schnell (die Referenz unterschied sich zwischen ihnen um "
                    "30 %): Die Prozessor-Punkte hängen davon ab, auf welchem Prozessor der Test lief."},
                   {"processor-classes", Severity::Hint,
                    "Der Prozessor-Test lief auf den Leistungskernen 4–7. Effizienzkerne: 0,55 der Leistungskerne."}}},
        // Uneven efficiency cores change nothing the bound test measured.
        ClassCase{"UnevenEfficiencyCoresOfABoundTest", kIntelHybrid, {4, 5, 6, 7}, {1820, 2400, 1830, 1818, 1000, 1000, 1000, 1000},
                  {0, 1, 2, 3, 4, 5, 6, 7},
                  {{"speed-reference-processors", Severity::Hint,
                    "Die Effizienzkerne des Rechners rechneten nicht gleich schnell (die Referenz unterschied sich zwischen ihnen um "
                    "32 %); der Prozessor-Test lief nicht auf ihnen."},
                   {"processor-classes", Severity::Hint,
                    "Der Prozessor-Test lief auf den Leistungskernen 4–7. Effizienzkerne: 0,55 der Leistungskerne."}}},
        // An ARM machine with three clusters, a few of each read, the binding refused by the kernel.
        ClassCase{"ThreeClustersUnbound", {{1024, {7}}, {870, {4, 5, 6}}, {325, {0, 1, 2, 3}}}, {}, {3000, 3010, 1150, 1160, 1000},
                  {0, 3, 4, 6, 7},
                  {{"processor-classes", Severity::Hint, "Mittlere Kerne: 0,87 der Leistungskerne. Effizienzkerne: 0,33 der Leistungskerne."}}},
        ClassCase{"OnePerformanceCore", {{1024, {1}}, {512, {0}}}, {1}, {2000, 1000}, {0, 1},
                  {{"processor-classes", Severity::Hint, "Der Prozessor-Test lief auf dem Leistungskern 1. Effizienzkerne: 0,50 der Leistungskerne."}}},
        // A record of an earlier version names no processors: all readings as one class.
        ClassCase{"RecordWithoutNumbers", kIntelHybrid, {}, {1000, 1800}, {},
                  {{"speed-reference-processors", Severity::Warning,
                    "Die Prozessoren des Rechners rechneten nicht gleich schnell (die Referenz unterschied sich zwischen ihnen um "
                    "80 %): Die Prozessor-Punkte hängen davon ab, auf welchem Prozessor der Test lief."}}},
        ClassCase{"OneClassEven", {{1024, {0, 1}}}, {}, {1000, 1050}, {0, 1}, {}}),
    [](const ::testing::TestParamInfo<ClassCase>& param) { return std::string(param.param.name); });

TEST(ProcessorListText, RunsOfThreeOrMoreAsRanges)
{
    EXPECT_EQ(ProcessorListText({4, 5, 6, 7}), "4–7");
    EXPECT_EQ(ProcessorListText({0, 2, 4, 5, 6, 7, 9, 10}), "0, 2, 4–7, 9, 10");
    EXPECT_EQ(ProcessorListText({3}), "3");
    EXPECT_EQ(ProcessorListText({}), "");
}

Finding Waited(const std::string& workload, const std::string& percent, const std::string& points, const std::string& more = "")
{
    return {"processor-wait", Severity::Warning,
            workload + " wartete " + percent + " der Zeit auf einen Prozessor, weil andere Programme zugleich rechneten: Die " +
                points + " sind unsicher." + more};
}

struct WaitCase {
    const char* name;
    const char* test;
    std::vector<double> waits;  // ran ms, waited ms, involuntary switches, steal ticks, machine's busy ticks per workload
    std::vector<Finding> expected;
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

class ProcessorWaitFindingsTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(ProcessorWaitFindingsTest, NamesEachWorkloadThatWaitedMoreThanFivePerCent)
{
    const WaitCase& c = GetParam();
    MeasurementSeries series;
    const std::string test = c.test;
    (test == "cpu" ? series.ProcessorWaitCpu : test == "gpu" ? series.ProcessorWaitGpu : series.ProcessorWaitRam) = c.waits;
    EXPECT_EQ(SpeedReferenceFindings(c.test, series), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessorWaitFindingsTest,
    ::testing::Values(
        // Busy loops from ZIP on: every workload after Quicksort shared its processor with them.
        WaitCase{"SharedFromZipOn", "cpu",
                 {900, 10, 3, 0, 90, 0, 0, 620, 380, 900, 0, 200, 0, 0, 500, 500, 700, 0, 150, 0, 0, 400, 100, 300, 0, 100, 0, 0,
                  620, 380, 950, 0, 200, 0, 0, 600, 400, 1000, 0, 200, 0, 0},
                 {Waited("ZIP", "38 %", "Prozessor-Punkte"), Waited("Bildverarbeitung", "50 %", "Prozessor-Punkte"),
                  Waited("Fraktal-Berechnung", "20 %", "Prozessor-Punkte"), Waited("Revuze-Dovu-Demo", "38 %", "Prozessor-Punkte"),
                  Waited("MP3-Encoding", "40 %", "Prozessor-Punkte")}},
        WaitCase{"FivePerCentIsStillAlone", "ram", {950, 50, 9, 0, 200, 0, 0, 951, 49, 0, 0, 200, 0, 0}, {}},
        WaitCase{"JustOverFivePerCent", "ram", {949, 51, 9, 0, 200, 0, 0, 1000, 0, 0, 0, 100, 0, 0}, {Waited("Durchsatz", "5 %", "RAM-Punkte")}},
        // A virtual machine's host that gave the processors to other guests says so.
        WaitCase{"StolenByTheHost", "gpu", {1000, 0, 0, 0, 100, 0, 0, 700, 300, 0, 30, 70, 0, 0},
                 {Waited("Mirrorball", "30 %", "Grafikkarten-Punkte",
                         " Der Host des virtuellen Rechners gab dessen Prozessoren dabei 300 ms lang anderen Gästen.")}},
        // The program's own threads waiting for each other, with nothing else running, is no
        // disturbance; only what other programs ran can be counted against a workload.
        WaitCase{"OwnThreadsWaitedForEachOther", "gpu", {2900, 400, 150, 0, 300, 0, 0, 2900, 400, 150, 0, 320, 0, 0},
                 {Waited("Mirrorball", "9 %", "Grafikkarten-Punkte")}},
        // An incomplete set of seven is not read; a workload that never ran is not named.
        WaitCase{"IncompleteAndEmpty", "ram", {0, 0, 0, 0, 0, 0, 0, 500, 500, 0, 0}, {}},
        // The display server drawing the pictures a workload showed is the program's own doing;
        // busy loops beside it still count.
        WaitCase{"DisplayServerDrewThePictures", "cpu",
                 {500, 0, 0, 0, 50, 0, 0, 10000, 0, 0, 0, 1000, 0, 0, 5806, 777, 2454, 0, 676, 950, 0, 3600, 8400, 0, 0, 1200, 400, 0},
                 {Waited("Fraktal-Berechnung", "67 %", "Prozessor-Punkte")}},
        // Other programs can only have kept a workload from a processor while none stood idle: with
        // a whole one idle on average nothing is counted, with half of one idle half of it.
        WaitCase{"AProcessorStoodIdle", "ram", {5806, 777, 2454, 0, 676, 0, 1.45, 600, 400, 0, 0, 100, 0, 0.5},
                 {Waited("Zugriffszeit", "20 %", "RAM-Punkte")}},
        WaitCase{"DiskHasNoWait", "disk", {500, 500, 0, 0, 100, 0, 0}, {}}),
    [](const ::testing::TestParamInfo<WaitCase>& param) { return std::string(param.param.name); });

// The reference of a workload's kind read before and after it: more than 30 % apart names it, less
// is how far a reading moves by itself.
TEST(SpeedReferenceFindings, AWaitTheQuotaHeldIsNamedForTheQuotaAndOnlyTheRestForOtherPrograms)
{
    MeasurementSeries series;
    // Both workloads waited half their time while other programs ran 2 s on the machine.
    series.ProcessorWaitRam = {500, 500, 9, 0, 200, 0, 0, 500, 500, 9, 0, 200, 0, 0};
    EXPECT_EQ(SpeedReferenceFindings("ram", series), (std::vector<Finding>{Waited("Durchsatz", "50 %", "RAM-Punkte"), Waited("Zugriffszeit", "50 %", "RAM-Punkte")}))
        << "without a quota the wait is other programs'";

    // The quota held the first 480 ms of its 500, the second 200 ms.
    series.QuotaThrottledRamMs = {480, 200};
    const Finding held{"quota-throttled", Severity::Warning,
                       "Durchsatz wurde vom Kontingent der Kontrollgruppe gebremst: 48 % der Zeit wartete es auf einen Prozessor, den das "
                       "Kontingent ihm nicht gab. Die RAM-Punkte gelten für dieses Kontingent."};
    const std::vector<Finding> findings = SpeedReferenceFindings("ram", series);
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[0], held);
    EXPECT_EQ(findings[1].kind, "quota-throttled");
    EXPECT_EQ(findings[2], Waited("Zugriffszeit", "30 %", "RAM-Punkte")) << "what the quota does not cover";
    EXPECT_FALSE(FlaggedBySpeedReference({{"ram", {held}}})) << "the quota is a known cause, not an unsure figure";

    // A hold for only some workloads cannot be matched to them: none is told.
    series.QuotaThrottledRamMs = {480};
    EXPECT_EQ(SpeedReferenceFindings("ram", series).size(), 2u);
}

TEST(SpeedReferenceFindings, AKindReferenceThatChangedAroundItsWorkloadNamesIt)
{
    MeasurementSeries series;
    series.KindReferenceCpuUs = {1000, 1299, 2000, 2700, 3000, 3001, 3000, 2000, 3000, 3000};
    EXPECT_EQ(SpeedReferenceFindings("cpu", series),
              (std::vector<Finding>{{"kind-reference", Severity::Warning,
                                     "Die Referenz gleicher Art wie ZIP (Komprimieren) lief vor und nach ihm um 35 % verschieden "
                                     "schnell: Die Prozessor-Punkte sind unsicher."},
                                    {"kind-reference", Severity::Warning,
                                     "Die Referenz gleicher Art wie Fraktal-Berechnung (Gleitkomma-Rechnung) lief vor und nach ihm "
                                     "um 50 % verschieden schnell: Die Prozessor-Punkte sind unsicher."}}));
    series.KindReferenceRamUs = {8000, 10401, 8000, 8000};
    EXPECT_EQ(SpeedReferenceFindings("ram", series).size(), 1u);
    EXPECT_TRUE(FlaggedBySpeedReference({{"ram", SpeedReferenceFindings("ram", series)}}));
}

// The speed reference mixes integer and floating-point work: when it slows but the reference of a
// workload's own kind stays even, that workload's score did not move with it and is not named.
TEST(SpeedReferenceFindings, AWorkloadWhoseOwnKindOfWorkStayedEvenIsNotNamed)
{
    MeasurementSeries series;
    series.SpeedReferenceCpuUs = {1000, 1370, 1370, 1368, 1371, 1370, 1369, 1370, 1370, 1372, 1370, 1370};
    // Sort slowed around Quicksort; compression even around ZIP and the encoder, but around the image
    // filters more than 30 % slower than the fastest compression reading of the test; floating point
    // even. The wave demo's 27 % is within what a kind reading moves by itself.
    series.KindReferenceCpuUs = {2000, 2700, 1800, 1810, 2900, 2900, 2200, 2210, 2795, 2790, 1805, 1800};
    EXPECT_EQ(SpeedReferenceFindings("cpu", series),
              (std::vector<Finding>{Slowed("37 %", "Prozessor-Punkte", "Quicksort und Bildverarbeitung"),
                                    {"kind-reference", Severity::Warning,
                                     "Die Referenz gleicher Art wie Quicksort (Sortieren) lief vor und nach ihm um 35 % verschieden "
                                     "schnell: Die Prozessor-Punkte sind unsicher."}}));

    // Every kind even: the swing is told as a hint, and the run counts as unflagged.
    series.KindReferenceCpuUs = {2000, 2010, 1800, 1810, 2200, 2210, 2200, 2210, 2205, 2200, 1805, 1800};
    const std::vector<Finding> findings = SpeedReferenceFindings("cpu", series);
    EXPECT_EQ(findings, (std::vector<Finding>{{"speed-reference", Severity::Hint,
                                               "Der Prozessor lief während des Tests nicht gleich schnell (die Referenz schwankte um "
                                               "37 %), die Referenzen gleicher Art wie die Teilwerte aber nicht: Kein Teilwert der "
                                               "Prozessor-Punkte ist erkennbar betroffen."}}));
    EXPECT_FALSE(FlaggedBySpeedReference({{"cpu", findings}}));
}

TEST(SpeedReferenceFindings, FlaggedRecordsAndTheTerminalsText)
{
    const Finding slowed = Slowed("37 %", "RAM-Punkte", "Durchsatz");
    const Finding busy{"busy", Severity::Warning, "Andere Programme belegen 40 % der Prozessorzeit."};
    EXPECT_FALSE(FlaggedBySpeedReference({{"cpu", {busy}}, {"ram", {}}}));
    EXPECT_TRUE(FlaggedBySpeedReference({{"cpu", {busy}}, {"ram", {slowed}}}));
    EXPECT_TRUE(FlaggedBySpeedReference({{"cpu", {{"speed-reference-processors", Severity::Warning, "x"}}}}));
    EXPECT_TRUE(FlaggedBySpeedReference({{"cpu", {Waited("ZIP", "38 %", "Prozessor-Punkte")}}}));
    EXPECT_EQ(SpeedReferenceText("RAM", {slowed}), "Geschwindigkeits-Referenz im Test \"RAM\":\n  Warnung: " + slowed.text + "\n");
    EXPECT_EQ(SpeedReferenceText("RAM", {}), "");
    EXPECT_EQ(ReferencedWorkloads("gpu"), (std::vector<std::string>{"Radial-Blur", "Mirrorball"}));
}

}  // namespace
}  // namespace tarvok
