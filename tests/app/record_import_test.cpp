#include "app/record/record_import.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvok {
namespace {

SavedRecord Labor()
{
    SavedRecord record;
    record.results.CpuScore = 3000;
    record.results.RamScore = 900;
    record.results.GpuRenderer = "llvmpipe";
    record.cpuName = "Prüf-CPU";
    record.runId = "3f2c0e4a-1b2c-4d5e-8f90-0123456789ab";
    record.origin = {"labor-1", "aaaaaa0000000000", "Linux 6.1", "9.4", "2026-12-01T10:00:00Z", ""};
    return record;
}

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
}

TEST(RecordImport, ARecordWithoutRunIdGetsTheSameIdFromItsContentEachTime)
{
    SavedRecord record = Labor();
    record.runId.clear();
    const std::string id = ImportedRunOf(record).runId;
    EXPECT_EQ(id.rfind("import-", 0), 0u);
    EXPECT_EQ(id.size(), 7u + 32u);
    EXPECT_EQ(ImportedRunOf(record).runId, id);
    record.results.CpuScore = 3001;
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

}  // namespace
}  // namespace tarvok
