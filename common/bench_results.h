#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "common/beyond_cache.h"
#include "common/core_scaling.h"
#include "common/measurement_series.h"
#include "platform/memory_status.h"

namespace tarvok {

// The one record of every measurement and score. A group's total of 0 means the group has not been
// measured. Times and rates printed with decimals are kept in thousandths of their unit.
struct BenchResults {
    // Processor group.
    std::uint32_t CpuScore = 0;
    std::uint32_t QuicksortScore = 0;
    std::uint32_t ZipScore = 0;
    std::array<std::uint32_t, 4> ImageFilterScores{};
    std::uint32_t ImageScore = 0;
    std::uint32_t FractalScore = 0;
    std::uint32_t MysticWaveScore = 0;
    std::uint32_t Mp3Score = 0;

    // Graphics group.
    std::uint32_t GpuScore = 0;
    std::uint32_t RadialBlurScore = 0;
    std::uint32_t MirrorballScore = 0;
    std::array<std::uint32_t, 3> StdModeScores{};  // blur, mirrorball, total in "32 Bit,4x AA"
    std::array<std::uint32_t, 3> CurModeScores{};  // the same in any other mode
    std::string CurModeLabel;
    bool VSyncOn = false;
    std::string GpuRenderer;

    // Memory group.
    std::uint32_t RamScore = 0;
    std::uint32_t RamThroughputMBs = 0;
    std::uint32_t RamThroughputScore = 0;
    std::uint32_t RamLatency = 0;  // thousandths of a nanosecond
    std::uint32_t RamLatencyScore = 0;
    // Beside them, memory beyond the caches; no score, rating or report line reads it.
    BeyondCacheFigures RamBeyondCache;

    // Disk group. DiskDrive is the tested volume as the drive selector shows it (a mount point).
    std::uint32_t DiskScore = 0;
    std::string DiskDrive;
    std::uint32_t DiskThroughput = 0;  // thousandths of MiB/s
    std::uint32_t DiskThroughputScore = 0;
    std::uint32_t DiskAccessTime = 0;  // thousandths of a millisecond
    std::uint32_t DiskAccessScore = 0;
    std::uint32_t DiskWriteRate = 0;
    std::uint32_t DiskWriteScore = 0;
    std::uint32_t DiskReadRate = 0;
    std::uint32_t DiskReadScore = 0;
    // The drive's rates over all timed blocks at microseconds, MiB/s, beside the scores (which stop
    // at 2000 MiB/s per block); 0 when the phase did not run. No score or report line reads them.
    double DiskDeviceWriteMBs = 0;
    double DiskDeviceReadMBs = 0;

    // Graphics probe.
    long double GlLoadSeconds = 0;
    std::uint32_t GlLoadScore = 0;
    std::string AaLabel;
    std::string AaLabelPrev;
    std::int32_t AaShadesVert = 0;
    std::int32_t AaShadesHorz = 0;

    // Machine facts from start-up.
    std::int32_t CpuMHz = 0;
    std::int32_t PhysMemMB = 0;
    std::int32_t TotalMemMB = 0;
    std::int32_t MemInUseAtStartMB = 0;
    std::int32_t MemSizeScore = 0;
    MemoryStatus MemStatus;

    // Kept beside the scores for charts; no score and no report line reads it.
    MeasurementSeries Series;

    // The thread-scaling test beside the processor test; no score, rating or report line reads it.
    CoreScaling Cores;
};

}  // namespace tarvok
