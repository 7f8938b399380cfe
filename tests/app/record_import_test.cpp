/*
 * Checks which saved records ImportedRunOf turns into a StoredRun and which it refuses, and that a
 * refusal says why. The tests start from a well-formed record, let a small function damage it and
 * look for a fragment of the German message in the exception. Records with sensor series, thread
 * scaling, processor classes and memory figures also go through WriteResultsFile and
 * ReadResultsFile, because the file reader has to refuse them with the same reason. The tests of
 * future times pass in a fixed clock, so their outcome does not depend on the day they run.
 */
#include "app/record/record_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "app/record/record_values.h"
#include "consistent_newer_parts.h"
#include "consistent_record.h"
#include "scratch_folder.h"

namespace tarvok {
namespace {

// The base record: 3000 processor points and 900 memory points with parts that fit them, graphics
// and disk at zero, which is why the row's tests read "cpu,ram". It is built anew on each call, so
// a test may alter its copy freely.
SavedRecord Labor()
{
    SavedRecord record = testing::ConsistentRecord(3000, 0, 900, 0);
    record.runId = "3f2c0e4a-1b2c-4d5e-8f90-0123456789ab";
    return record;
}

// The clock of the tests below: 2026-12-16T12:00:00Z.
const std::chrono::system_clock::time_point kNow = std::chrono::system_clock::from_time_t(1797422400);

// Expects read() to throw Refusal with a reason that holds the words given.
template <typename Refusal>
void ExpectRefused(const std::function<void()>& read, const std::string& reason, const std::string& what)
{
    // Three outcomes are told apart: no exception records a failure, the expected type has its
    // message searched, and another type leaves the function, so that gtest fails the whole test.
    // The first two do not end the test, so a loop over cases goes on to the next one.
    try {
        read();
        ADD_FAILURE() << what << ": taken in";
    } catch (const Refusal& e) {
        EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << what << ": " << e.what();
    }
}

// Host, time, kernel and version come from ConsistentRecord, since Labor() sets nothing but the
// scores and the run id; new values in that helper need new ones here.
TEST(RecordImport, ARecordBecomesARowOfTheMachineItNames)
{
    const StoredRun run = ImportedRunOf(Labor());
    EXPECT_EQ(run.hostName, "labor-1");
    EXPECT_EQ(run.machineHash, "aaaaaa0000000000");
    EXPECT_EQ(run.timeUtc, "2026-12-01T10:00:00Z");
    EXPECT_EQ(run.kernel, "Linux 6.1");
    EXPECT_EQ(run.programVersion, "9.4");
    EXPECT_EQ(run.renderer, "llvmpipe");
    EXPECT_EQ(run.tests, "cpu,ram");
    EXPECT_EQ(run.cpuScore, 3000u);
    EXPECT_EQ(run.runId, "3f2c0e4a-1b2c-4d5e-8f90-0123456789ab");
    // The row also carries the record as JSON, and parsing it must give back the same origin.
    EXPECT_EQ(ResultsFromJson(run.recordJson).origin, Labor().origin);
    EXPECT_TRUE(run.imported);
}

// The id may depend on the content alone: with a clock or a random part in it, importing one
// record twice would give two ids.
TEST(RecordImport, ARecordWithoutRunIdGetsTheSameIdFromItsContentEachTime)
{
    SavedRecord record = Labor();
    record.runId.clear();
    const std::string id = ImportedRunOf(record).runId;
    // rfind from position 0 can match at the start alone, so this is a prefix test. The size then
    // leaves 32 characters after the 7 of "import-".
    EXPECT_EQ(id.rfind("import-", 0), 0u);
    EXPECT_EQ(id.size(), 7u + 32u);
    EXPECT_EQ(ImportedRunOf(record).runId, id);
    // A constant id would pass the checks above, so one changed field has to give another.
    record.cpuName = "Andere CPU";
    EXPECT_NE(ImportedRunOf(record).runId, id);
}

TEST(RecordImport, RecordsNoStoreRowCanHoldAreRefusedWithTheReason)
{
    struct Case {
        const char* what;
        // Works on the record by reference; a function that changed a copy would leave the record
        // valid, and the case would fail as taken in.
        std::function<void(SavedRecord&)> spoil;
        const char* reason;
    };
    // The hash has 17 characters and ends in g, so both its length and its alphabet are wrong. The
    // bytes C2 9B are U+009B in UTF-8; the literal is split after them because the hex escape
    // would otherwise take in the 2 that follows. The last case clears two totals, as Labor() has
    // the other two at zero.
    const Case cases[] = {
        {"no machine", [](SavedRecord& r) { r.origin = {}; }, "nennt seinen Rechner nicht"},
        {"no time", [](SavedRecord& r) { r.origin.timeUtc.clear(); }, "wann der Lauf war"},
        {"hash of a machine id", [](SavedRecord& r) { r.origin.machineHash = "0123456789abcdefg"; }, "16 Hex-Ziffern"},
        {"time in another form", [](SavedRecord& r) { r.origin.timeUtc = "01.12.2026 10:00"; }, "keine Zeit"},
        {"escape in the host name", [](SavedRecord& r) { r.origin.hostName = "labor\x1b]0;x\a"; }, "HostName enthält Steuerzeichen"},
        {"C1 control in the kernel", [](SavedRecord& r) { r.origin.kernel = "Linux \xC2\x9B" "2J"; }, "Kernel enthält Steuerzeichen"},
        {"long processor name", [](SavedRecord& r) { r.cpuName.assign(300, 'x'); }, "CpuName ist länger als 255"},
        {"run id with a quote", [](SavedRecord& r) { r.runId = "x' OR '1'='1"; }, "keine Lauf-Kennung"},
        {"no total", [](SavedRecord& r) { r.results.CpuScore = r.results.RamScore = 0; }, "keine Gesamtpunkte"},
    };
    for (const Case& c : cases) {
        // A fresh record per case keeps the damage of one from causing the refusal of the next.
        SavedRecord record = Labor();
        c.spoil(record);
        ExpectRefused<ImportRefused>([&] { ImportedRunOf(record); }, c.reason, c.what);
    }
}

// What no run of the program can have written: times that are no dates or lie ahead, totals that
// do not follow from the record's own parts, scores beyond any machine, hidden characters.
TEST(RecordImport, RecordsNoRunCanHaveWrittenAreRefusedNamingTheField)
{
    struct Case {
        const char* what;
        std::function<void(SavedRecord&)> spoil;
        const char* reason;
    };
    // The 25-hour case is one hour beyond the day allowed after kNow, and 2027 is no leap year. A
    // forged total changes one side of a calculation: raising ImageFilterScores[2] to 9000 leaves
    // ImageScore at 3000, so the message names the stored mean. The mode scores 100 and 200
    // average to 150, not 999. The record built for 2147483648 memory points agrees with itself
    // and has to fail on the upper bound instead.
    const Case cases[] = {
        {"month 13", [](SavedRecord& r) { r.origin.timeUtc = "2026-13-45T99:99:99Z"; }, "RunTime 2026-13-45T99:99:99Z ist kein wirklicher"},
        {"day 0", [](SavedRecord& r) { r.origin.timeUtc = "0000-00-00T00:00:00Z"; }, "kein wirklicher Zeitpunkt"},
        {"29 February of 2027", [](SavedRecord& r) { r.origin.timeUtc = "2027-02-29T10:00:00Z"; }, "kein wirklicher Zeitpunkt"},
        {"31 April", [](SavedRecord& r) { r.origin.timeUtc = "2026-04-31T10:00:00Z"; }, "kein wirklicher Zeitpunkt"},
        {"far ahead", [](SavedRecord& r) { r.origin.timeUtc = "9999-12-31T23:59:59Z"; }, "mehr als einen Tag in der Zukunft"},
        {"25 hours ahead", [](SavedRecord& r) { r.origin.timeUtc = "2026-12-17T13:00:00Z"; }, "mehr als einen Tag in der Zukunft"},
        {"forged RAM total", [](SavedRecord& r) { r.results.RamScore = 1800; }, "Die Gesamtpunkte RamScore (1800) folgen nicht aus den Einzelwerten"},
        {"RAM total of 4000000000", [](SavedRecord& r) { r.results.RamScore = 4000000000u; }, "RamScore\": 4000000000 Punkte sind mehr"},
        {"forged processor total", [](SavedRecord& r) { r.results.CpuScore = 3001; }, "CpuScore (3001) folgen nicht aus den Einzelwerten"},
        {"forged image mean", [](SavedRecord& r) { r.results.ImageFilterScores[2] = 9000; }, "ImageScore (3000) folgen nicht"},
        {"forged graphics total", [](SavedRecord& r) { r.results.GpuScore = 500; r.results.RadialBlurScore = 400; }, "GpuScore (500)"},
        {"forged mode total", [](SavedRecord& r) { r.results.CurModeScores = {100, 200, 999}; }, "CurModeScores[2] (999)"},
        {"forged disk total", [](SavedRecord& r) { r.results.DiskScore = 700; r.results.DiskAccessScore = 600; }, "DiskScore (700)"},
        {"consistent but beyond any machine",
         [](SavedRecord& r) { r = testing::ConsistentRecord(0, 0, 2147483648u, 0); },
         "RamScore\": 2147483648 Punkte sind mehr, als ein Lauf erreichen kann"},
        {"score part beyond any machine", [](SavedRecord& r) { r.results.StdModeScores[0] = 3000000; }, "StdModeScores[0]"},
        {"negative clock", [](SavedRecord& r) { r.results.CpuMHz = -2400; }, "CpuMHz"},
        {"load time NaN", [](SavedRecord& r) { r.results.GlLoadSeconds = std::numeric_limits<long double>::quiet_NaN(); }, "GlLoadSeconds"},
        {"load time -inf", [](SavedRecord& r) { r.results.GlLoadSeconds = -std::numeric_limits<long double>::infinity(); }, "GlLoadSeconds"},
        {"right-to-left override", [](SavedRecord& r) { r.origin.hostName = "labor\u202E1-rebal"; }, "HostName enthält Steuerzeichen, unsichtbare Formatzeichen"},
        {"zero-width space", [](SavedRecord& r) { r.origin.hostName = "lab\u200Bor"; }, "HostName enthält"},
        {"isolate in the processor", [](SavedRecord& r) { r.cpuName = "CPU \u2067x\u2069"; }, "CpuName enthält"},
        {"line separator in the renderer", [](SavedRecord& r) { r.results.GpuRenderer = "GL\u2028x"; }, "GpuRenderer enthält"},
        {"override in the mode label", [](SavedRecord& r) { r.results.CurModeLabel = "\u202E"; }, "CurModeLabel enthält"},
    };
    for (const Case& c : cases) {
        SavedRecord record = Labor();
        c.spoil(record);
        ExpectRefused<ImportRefused>([&] { ImportedRunOf(record, kNow); }, c.reason, c.what);
    }
}

// A record with sensor series and a thread-scaling result as a run writes them.
SavedRecord LaborWithNewerParts()
{
    // Each part added here must pass the checks as it is, since the cases below rely on their own
    // damage being what gets refused.
    SavedRecord record = Labor();
    record.results.Series.Sensors["cpu"] = testing::ConsistentSensors();
    record.results.Cores = testing::ConsistentCores();
    // In order: buffer size, largest cache, copy rate, chase time. 256 MiB is exactly four times
    // 64 MiB, which is still accepted; the case that raises the cache to 96 MiB would need 384 MiB
    // and is refused.
    record.results.RamBeyondCache = {256u << 20, 64u << 20, 23456.5, 95.25};
    testing::AddConsistentProcessorClasses(record.results.Series);
    return record;
}

TEST(RecordImport, NewerPartsNoRunGivesAreRefusedOnEveryReadWithTheReason)
{
    // The declared return type matters: without it the lambda would return a copy of the series,
    // and the damage would be lost.
    const auto sensors = [](SavedRecord& r) -> SensorSeries& { return r.results.Series.Sensors["cpu"]; };
    // Makes sensor lines with distinct names and plausible values, five each like the five-entry
    // time list below, so that with 33 or 5001 of them their number is what is wrong.
    const auto temperatures = [](std::size_t count) {
        std::vector<SensorLine> lines;
        for (std::size_t i = 0; i < count; ++i) lines.push_back({"chip temp" + std::to_string(i), "/sys/x", {40, 40, 40, 40, 40}, std::nullopt, ""});
        return lines;
    };
    struct Case {
        const char* what;
        std::function<void(SavedRecord&)> spoil;
        const char* reason;
    };
    // Where a figure stands in several places or feeds others, a case changes them together, so
    // that the intended check is the one to fail. Where a derived figure is forged, it changes
    // alone. The second step has 2 threads, so a curve that claims 3 there contradicts the list of
    // steps.
    const Case cases[] = {
        {"series from -100000 s", [&](SavedRecord& r) { sensors(r).TimeS[0] = -100000; }, "TimeS[0]\": -100000 s liegt nicht im Test"},
        {"series from -1e12 s", [&](SavedRecord& r) { sensors(r).TimeS = {-1e12, -1e12 + 1, 2, 3, 4}; }, "liegt nicht im Test"},
        {"times going back", [&](SavedRecord& r) { sensors(r).TimeS[3] = 1.5; }, "TimeS[3]\": die Zeiten gehen zurück"},
        {"clock of -2000 MHz", [&](SavedRecord& r) { sensors(r).ClockMinMHz[0] = -2000; }, "ClockMinMHz[0]\": -2000 MHz liest kein Sensor"},
        {"slowest above fastest", [&](SavedRecord& r) { sensors(r).ClockMinMHz[1] = 3700; }, "langsamste Prozessor ist schneller"},
        {"-300 °C", [&](SavedRecord& r) { sensors(r).Temperatures[1].Values[2] = -300; }, "Temperatures[1].Values[2]\": -300 °C liest kein Sensor"},
        {"1e308 °C", [&](SavedRecord& r) { sensors(r).Temperatures[0].Values[0] = 1e308; }, "1e+308 °C liest kein Sensor"},
        {"limit of 1e308 °C", [&](SavedRecord& r) { sensors(r).Temperatures[0].Limit = 1e308; }, "Temperatures[0].Limit"},
        {"-1234.5 J", [&](SavedRecord& r) { sensors(r).TestJoules = -1234.5; }, "TestJoules\": -1234.5 J liest kein Sensor"},
        {"workload energy of -1 J", [&](SavedRecord& r) { sensors(r).Workloads[0].Joules = -1; }, "Workloads[0].Joules"},
        {"negative power", [&](SavedRecord& r) { sensors(r).Powers[0].Values[1] = -5; }, "Powers[0].Values[1]"},
        {"load of a million processors", [&](SavedRecord& r) { sensors(r).BusyProcessors[1] = 1e6; }, "BusyProcessors[1]"},
        {"workload after the test", [&](SavedRecord& r) { sensors(r).Workloads[1].EndS = 50; }, "Workloads[1]\": der Teiltest (2 bis 50 s) liegt nicht im Test"},
        {"workload ending before it began", [&](SavedRecord& r) { sensors(r).Workloads[0].EndS = 0.1; }, "liegt nicht im Test"},
        {"override in a sensor", [&](SavedRecord& r) { sensors(r).Temperatures[0].Name = "core\u202E0"; }, "Temperatures[0].Name\": enthält Steuerzeichen"},
        {"zero-width space in a workload", [&](SavedRecord& r) { sensors(r).Workloads[0].Name = "Quick\u200Bsort"; }, "Workloads[0].Name\": enthält"},
        {"escape in a note", [&](SavedRecord& r) { sensors(r).Notes[0] = "\x1b[2J"; }, "Notes[0]\": enthält"},
        {"bell in a source", [&](SavedRecord& r) { sensors(r).Powers[0].Source = "/sys/\a"; }, "Powers[0].Source\": enthält"},
        {"escape in a test's name", [](SavedRecord& r) { r.results.Series.Sensors["\x1b"] = testing::ConsistentSensors(); }, "Series.Sensors\": enthält"},
        {"33 temperature sensors", [&](SavedRecord& r) { sensors(r).Temperatures = temperatures(33); }, "mehr als 32 Sensoren"},
        {"5001 temperature sensors", [&](SavedRecord& r) { sensors(r).Temperatures = temperatures(5001); }, "mehr als 32 Sensoren"},
        {"70000 seconds of two series",
         [&](SavedRecord& r) {
             SensorSeries& s = sensors(r);
             // Emptying the series drops the other columns, whose lengths would not fit 70000
             // times.
             s = {};
             // The comma puts both calls under the loop and keeps the two lists equally long, at
             // 70000 entries each against the 65536 in the message.
             for (int i = 0; i < 70000; ++i) s.TimeS.push_back(i), s.BusyProcessors.push_back(1);
         },
         "mehr als 65536"},
        {"-5 processors", [](SavedRecord& r) { r.results.Cores.processors = -5; }, "Cores.Processors\": -5 ist keine Anzahl"},
        {"more cores than processors", [](SavedRecord& r) { r.results.Cores.cores = 5; }, "Cores.Cores\": 5 ist keine Anzahl von 1 bis 4"},
        {"a step of -100000 threads",
         [](SavedRecord& r) {
             // The thread count stands in the list of steps and again in each curve. Both are set
             // alike, so the refusal has to come from the value itself and not from a
             // contradiction between them.
             r.results.Cores.threadCounts[0] = -100000;
             for (CoreCurve& curve : r.results.Cores.curves) curve.steps[0].threads = -100000;
         },
         "Cores.ThreadCounts"},
        {"steps going down", [](SavedRecord& r) { r.results.Cores.threadCounts = {1, 4, 2}; }, "ThreadCounts[2]\": die Thread-Stufen steigen nicht an"},
        {"a step's threads not its step", [](SavedRecord& r) { r.results.Cores.curves[1].steps[1].threads = 3; }, "Curves[1].Steps[1].Threads\": 3 statt der Stufe 2"},
        {"MultiCorePoints 4294967295", [](SavedRecord& r) { r.results.Cores.multiCorePoints = 4294967295u; }, "MultiCorePoints\": 4294967295 Punkte sind mehr"},
        {"forged MultiCorePoints",
         [](SavedRecord& r) { r.results.Cores.multiCorePoints += 1; },
         "Cores.MultiCorePoints\": "},
        {"forged SingleThreadPoints", [](SavedRecord& r) { r.results.Cores.singleThreadPoints += 7; }, "SingleThreadPoints\""},
        {"forged ratio", [](SavedRecord& r) { r.results.Cores.multiToSingle = 64; }, "MultiToSingle\": 64 folgt nicht"},
        {"a speed-up of 1e308", [](SavedRecord& r) { r.results.Cores.curves[2].steps[2].speedUp = 1e308; }, "Curves[2].Steps[2].SpeedUp\": 1e+308 folgt nicht aus den Raten"},
        {"a rate of 1e300 and the speed-up it gives",
         [](SavedRecord& r) {
             // Speed-up and efficiency are recomputed from the huge rate: the first is its ratio
             // to the rate of the first step, the second divides that by this step's 4 threads.
             // The derived figures therefore follow, and the rate alone is left to refuse.
             CoreStepFigures& step = r.results.Cores.curves[2].steps[2];
             step.unitsPerSecond = 1e300;
             step.speedUp = 1e300 / r.results.Cores.curves[2].steps[0].unitsPerSecond;
             step.efficiency = step.speedUp / 4;
         },
         "Curves[2].Steps[2].UnitsPerSecond\": 1e+300 misst kein Lauf"},
        {"forged efficiency", [](SavedRecord& r) { r.results.Cores.curves[0].steps[1].efficiency = 0.2; }, "Efficiency\": 0.2 folgt nicht"},
        {"wait share of 3", [](SavedRecord& r) { r.results.Cores.curves[0].steps[1].waitShare = 3; }, "WaitShare\": 3 misst kein Lauf"},
        {"disturbed without waiting", [](SavedRecord& r) { r.results.Cores.curves[1].steps[1].disturbed = true; }, "Disturbed\": folgt nicht aus WaitShare"},
        {"forged disturbed steps", [](SavedRecord& r) { r.results.Cores.disturbedSteps = {}; }, "DisturbedSteps\": folgt nicht"},
        {"bell in a curve's workload", [](SavedRecord& r) { r.results.Cores.curves[0].workload = "Quick\asort"; }, "Curves[0].Workload\": kein Name eines Teiltests"},
        {"a workload the test does not run", [](SavedRecord& r) { r.results.Cores.curves[0].workload = "Bitcoin"; }, "\"Bitcoin\" ist kein Teiltest"},
        {"nine processor classes",
         [](SavedRecord& r) {
             r.results.Series.ProcessorClasses.clear();
             // Capacities fall from 1024 to 1016 and class c holds processor c, so order and
             // membership are fine and the count of nine exceeds the limit of 8.
             for (int c = 0; c < 9; ++c) r.results.Series.ProcessorClasses.push_back({1024 - c, {c}});
             // The bound processors must lie in the fastest class, which now holds processor 0
             // alone. The numbers in the next line likewise belong to the new classes.
             r.results.Series.CpuBoundProcessors = {0};
             r.results.Series.SpeedReferenceProcessorNumbers = {0, 1, 2, 3};
         },
         "Series.ProcessorClasses\": mehr als 8 Klassen"},
        {"a capacity of 5000", [](SavedRecord& r) { r.results.Series.ProcessorClasses[0].capacity = 5000; }, "ProcessorClasses[0].Capacity\": 5000 ist keine"},
        {"classes not fastest first", [](SavedRecord& r) { r.results.Series.ProcessorClasses[1].capacity = 1024; }, "ProcessorClasses[1].Capacity"},
        {"a class without processors", [](SavedRecord& r) { r.results.Series.ProcessorClasses[1].processors.clear(); }, "ohne Prozessoren"},
        {"a processor in two classes", [](SavedRecord& r) { r.results.Series.ProcessorClasses[1].processors = {0, 3}; }, "Prozessor 3 steht in zwei Klassen"},
        {"processor 100000", [](SavedRecord& r) { r.results.Series.ProcessorClasses[1].processors = {0, 100000}; }, "100000 ist keine Prozessornummer"},
        {"bound to the slow class", [](SavedRecord& r) { r.results.Series.CpuBoundProcessors = {0, 1}; }, "CpuBoundProcessors\": nur die Prozessoren"},
        {"a reading of a processor of no class", [](SavedRecord& r) { r.results.Series.SpeedReferenceProcessorNumbers[0] = 9; }, "SpeedReferenceProcessorNumbers\": keine Nummer"},
        {"a number short", [](SavedRecord& r) { r.results.Series.SpeedReferenceProcessorNumbers.pop_back(); }, "eine Nummer je Wert"},
        {"40 curves",
         [](SavedRecord& r) {
             while (r.results.Cores.curves.size() < 40) r.results.Cores.curves.push_back(r.results.Cores.curves.back());
         },
         "Cores.Curves\": mehr als 32 Kurven"},
        {"beyond the caches with buffers of 10 MiB", [](SavedRecord& r) { r.results.RamBeyondCache.bufferBytes = 10u << 20; },
         "RamBeyondCache.BufferBytes\": 10485760 Bytes liegen nicht zwischen"},
        {"beyond the caches with buffers the cache holds", [](SavedRecord& r) { r.results.RamBeyondCache.largestCacheBytes = 96u << 20; },
         "RamBeyondCache.BufferBytes\": kleiner als viermal der größte Cache"},
        {"a cache of a petabyte", [](SavedRecord& r) { r.results.RamBeyondCache.largestCacheBytes = 1ull << 50; }, "RamBeyondCache.LargestCacheBytes"},
        {"a copy of 1e308 MB/s", [](SavedRecord& r) { r.results.RamBeyondCache.copyMBs = 1e308; }, "RamBeyondCache.CopyMBs\": 1e+308 MB/s misst kein Lauf"},
        {"a chase of -1 ns", [](SavedRecord& r) { r.results.RamBeyondCache.chaseNs = -1; }, "RamBeyondCache.ChaseNs\": "},
        {"a chase without buffers", [](SavedRecord& r) { r.results.RamBeyondCache = {0, 0, 0, 80}; }, "RamBeyondCache.BufferBytes\": 0 (nicht gemessen), aber Werte"},
    };
    const testing::ScratchFolder scratch("fremd");
    for (const Case& c : cases) {
        SavedRecord record = LaborWithNewerParts();
        c.spoil(record);
        ExpectRefused<ImportRefused>([&] { ImportedRunOf(record, kNow); }, c.reason, c.what);
        // --report-from and --compare FILE read records through the same file reader.
        const std::string file = scratch.Path() + "/record.json";
        // The write stands outside ExpectRefused: the writer has to put down the damaged figures
        // as they are, and the refusal must come from reading. An exception here would end the
        // test.
        WriteResultsFile(file, record);
        ExpectRefused<RecordFormatError>([&] { ReadResultsFile(file); }, c.reason, std::string(c.what) + " (from the file)");
    }
}

// The counterpart to the refusals above: it shows that they stem from the damage and not from the
// presence of these parts.
TEST(RecordImport, NewerPartsAsARunWritesThemAreTakenInAndReadBack)
{
    const SavedRecord record = LaborWithNewerParts();
    EXPECT_NO_THROW(ImportedRunOf(record, kNow));
    const testing::ScratchFolder scratch("fremd");
    WriteResultsFile(scratch.Path() + "/record.json", record);
    const SavedRecord back = ReadResultsFile(scratch.Path() + "/record.json");
    EXPECT_EQ(back.results.Series, record.results.Series);
    EXPECT_EQ(back.results.Cores.multiCorePoints, record.results.Cores.multiCorePoints);
    // Equality would also hold with 0 on both sides, so the score has to be above zero as well.
    EXPECT_GT(record.results.Cores.multiCorePoints, 0u);
    EXPECT_EQ(back.results.RamBeyondCache, record.results.RamBeyondCache);
}

TEST(RecordImport, TimesUpToADayAheadAndEveryTotalThatFollowsAreTakenIn)
{
    // The first time is one second short of 24 hours after kNow, the second a real leap day, the
    // third the start of Unix time.
    for (const char* time : {"2026-12-17T11:59:59Z", "2024-02-29T23:59:59Z", "1970-01-01T00:00:00Z"}) {
        SavedRecord record = Labor();
        record.origin.timeUtc = time;
        EXPECT_NO_THROW(ImportedRunOf(record, kNow)) << time;
    }
    // Truncating divisions and every group at the highest score a run gives.
    SavedRecord record = testing::ConsistentRecord(2000000, 2000000, 2000000, 2000000);
    // A reference into record, so the changes below are what gets imported. Parts and totals have
    // to change together, or the import would refuse the record.
    BenchResults& r = record.results;
    r.QuicksortScore = 7;
    // The shares are 10, 15, 15, 10, 20 and 30 percent. The sum is 180000070, which fits in 32
    // bits, and the division drops the remainder of 70 to give 1800000; rounding to nearest would
    // give 1800001 and not match.
    r.CpuScore = (10u * 7 + 15u * 2000000 * 2 + 10u * 2000000 + 20u * 2000000 + 30u * 2000000) / 100u;
    r.RamThroughputScore = 3;
    r.RamLatencyScore = 4;
    r.RamScore = 3;
    r.StdModeScores = {};
    // The third value is the mean of the first two, cut down: (5 + 6) / 2 = 5. The memory total
    // above works the same way, with (3 + 4) / 2 = 3.
    r.CurModeScores = {5, 6, 5};
    r.CurModeLabel = "16 Bit";
    r.GlLoadSeconds = 0.25L;
    // Letters outside ASCII are allowed in a host name, unlike the control and invisible
    // characters refused above.
    record.origin.hostName = "büro-7 ünd ß";
    EXPECT_EQ(ImportedRunOf(record, kNow).cpuScore, r.CpuScore);
}

}  // namespace
}  // namespace tarvok
