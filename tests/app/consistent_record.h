#pragma once
#include <cstdint>
#include <string>

#include "app/record/measured_tests.h"
#include "app/record/results_json.h"

namespace tarvok::testing {

// A record whose totals follow from their parts as a run's do: every part of a measured group holds
// the group's total (0 leaves the group unmeasured), made on the named machine at the given time by
// this program's procedures.
inline SavedRecord ConsistentRecord(std::uint32_t cpu, std::uint32_t gpu, std::uint32_t ram, std::uint32_t disk,
                                    const std::string& host = "labor-1", const std::string& hash = "aaaaaa0000000000",
                                    const std::string& time = "2026-12-01T10:00:00Z")
{
    SavedRecord record;
    BenchResults& r = record.results;
    r.QuicksortScore = r.ZipScore = r.ImageScore = r.FractalScore = r.MysticWaveScore = r.Mp3Score = cpu;
    r.ImageFilterScores = {cpu, cpu, cpu, cpu};
    r.CpuScore = cpu;
    r.RadialBlurScore = r.MirrorballScore = r.GpuScore = gpu;
    r.StdModeScores = {gpu, gpu, gpu};
    r.GpuRenderer = "llvmpipe";
    r.RamThroughputScore = r.RamLatencyScore = r.RamScore = ram;
    r.DiskWriteScore = r.DiskReadScore = r.DiskThroughputScore = r.DiskAccessScore = r.DiskScore = disk;
    r.CpuMHz = 2400;
    r.MemSizeScore = 1600;
    r.GlLoadScore = 950;
    r.AaLabel = "kein";
    record.cpuName = "Prüf-CPU";
    record.origin = {host, hash, "Linux 6.1", "9.4", time, ""};
    record.revisions = ProgramRevisions(TestsWithTotals(r));
    return record;
}

}  // namespace tarvok::testing
