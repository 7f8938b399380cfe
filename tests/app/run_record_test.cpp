#include "app/record/run_record.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "store/results_store.h"

namespace tarvok {
namespace {

TEST(RunRecord, ARecordWithSeriesComesBackFromTheStoreWhole)
{
    SavedRecord record;
    record.cpuName = "Prüf-CPU";
    record.results.CpuScore = 1000;
    record.results.GpuScore = 900;
    record.results.RamScore = 800;
    record.results.GpuRenderer = "llvmpipe";
    record.results.Series.MirrorballFps = {58, 61.5};
    record.results.Series.DiskWriteMBs = {1999.5, 1200};
    const MachineIdentity machine{"labor-3", "fedcba9876543210", "Linux 6.1"};
    const StoredRun run = StoredRunOf(record, "cpu,gpu,ram", machine, "2026-12-15T21:00:00Z");
    EXPECT_EQ(run.overallScore, std::nullopt);  // the disk total is missing
    EXPECT_EQ(run.renderer, "llvmpipe");
    EXPECT_EQ(run.cpuName, "Prüf-CPU");

    QTemporaryDir folder;
    ResultsStore store(ParseStoreAddress("", folder.path().toStdString()));
    const auto loaded = store.Load(store.Insert(run));
    ASSERT_TRUE(loaded);
    const SavedRecord back = ResultsFromJson(loaded->recordJson);
    EXPECT_EQ(back.results.Series, record.results.Series);
    EXPECT_EQ(back.results.GpuScore, 900u);
    EXPECT_EQ(back.cpuName, "Prüf-CPU");
    // The run's id is in the record as well as in its column, and every run gets its own.
    EXPECT_FALSE(run.runId.empty());
    EXPECT_EQ(back.runId, run.runId);
    EXPECT_EQ(loaded->runId, run.runId);
    EXPECT_NE(StoredRunOf(record, "cpu,gpu,ram", machine, "2026-12-15T21:00:00Z").runId, run.runId);
    record.runId = "gegeben";
    EXPECT_EQ(StoredRunOf(record, "cpu,gpu,ram", machine, "2026-12-15T21:00:00Z").runId, "gegeben");

    record.results.DiskScore = 700;
    EXPECT_TRUE(StoredRunOf(record, "cpu,gpu,ram,disk", machine, "2026-12-15T21:01:00Z").overallScore.has_value());
    // A run of the disk test alone carries the other totals in its record; its columns hold only
    // what it measured, and an overall rating needs all four measured by it.
    const StoredRun disk = StoredRunOf(record, "disk", machine, "2026-12-15T21:01:00Z");
    EXPECT_FALSE(disk.overallScore.has_value());
    EXPECT_EQ(disk.cpuScore, 0u);
    EXPECT_EQ(disk.diskScore, 700u);
    EXPECT_EQ(disk.carried, "cpu,gpu,ram");
    EXPECT_EQ(disk.revisions, "disk=1");
    EXPECT_EQ(ResultsFromJson(disk.recordJson).tests, (std::vector<std::string>{"disk"}));
    EXPECT_EQ(ResultsFromJson(disk.recordJson).results.CpuScore, 1000u);
}

}  // namespace
}  // namespace tarvok
