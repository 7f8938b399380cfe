#include "app/record/record_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "consistent_record.h"

namespace tarvok {
namespace {

SavedRecord Labor()
{
    SavedRecord record = testing::ConsistentRecord(3000, 0, 900, 0);
    record.runId = "3f2c0e4a-1b2c-4d5e-8f90-0123456789ab";
    return record;
}

// The clock of the tests below: 2026-12-16T12:00:00Z.
const std::chrono::system_clock::time_point kNow = std::chrono::system_clock::from_time_t(1797422400);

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
    EXPECT_EQ(ResultsFromJson(run.recordJson).origin, Labor().origin);
    EXPECT_TRUE(run.imported);
}

TEST(RecordImport, ARecordWithoutRunIdGetsTheSameIdFromItsContentEachTime)
{
    SavedRecord record = Labor();
    record.runId.clear();
    const std::string id = ImportedRunOf(record).runId;
    EXPECT_EQ(id.rfind("import-", 0), 0u);
    EXPECT_EQ(id.size(), 7u + 32u);
    EXPECT_EQ(ImportedRunOf(record).runId, id);
    record.cpuName = "Andere CPU";
    EXPECT_NE(ImportedRunOf(record).runId, id);
}

TEST(RecordImport, RecordsNoStoreRowCanHoldAreRefusedWithTheReason)
{
    struct Case {
        const char* what;
        std::function<void(SavedRecord&)> spoil;
        const char* reason;
    };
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
        SavedRecord record = Labor();
        c.spoil(record);
        try {
            ImportedRunOf(record);
            ADD_FAILURE() << c.what << ": taken in";
        } catch (const ImportRefused& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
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
        try {
            ImportedRunOf(record, kNow);
            ADD_FAILURE() << c.what << ": taken in";
        } catch (const ImportRefused& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(RecordImport, TimesUpToADayAheadAndEveryTotalThatFollowsAreTakenIn)
{
    for (const char* time : {"2026-12-17T11:59:59Z", "2024-02-29T23:59:59Z", "1970-01-01T00:00:00Z"}) {
        SavedRecord record = Labor();
        record.origin.timeUtc = time;
        EXPECT_NO_THROW(ImportedRunOf(record, kNow)) << time;
    }
    // Truncating divisions and every group at the highest score a run gives.
    SavedRecord record = testing::ConsistentRecord(2000000, 2000000, 2000000, 2000000);
    BenchResults& r = record.results;
    r.QuicksortScore = 7;
    r.CpuScore = (10u * 7 + 15u * 2000000 * 2 + 10u * 2000000 + 20u * 2000000 + 30u * 2000000) / 100u;
    r.RamThroughputScore = 3;
    r.RamLatencyScore = 4;
    r.RamScore = 3;
    r.StdModeScores = {};
    r.CurModeScores = {5, 6, 5};
    r.CurModeLabel = "16 Bit";
    r.GlLoadSeconds = 0.25L;
    record.origin.hostName = "büro-7 ünd ß";
    EXPECT_EQ(ImportedRunOf(record, kNow).cpuScore, r.CpuScore);
}

}  // namespace
}  // namespace tarvok
