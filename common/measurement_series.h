#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "common/kind_references.h"
#include "common/sensor_series.h"
#include "platform/processor_classes.h"

namespace tarvok {

// What the tests measured along the way, for the history page, the charts and the HTML report.
// The drivers fill it after their timed work; nothing here is read by a score or the text report.
struct MeasurementSeries {
    std::vector<double> DiskWriteMBs;   // each block's write rate in MiB/s, in block order
    std::vector<double> DiskReadMBs;    // each block's read rate in MiB/s, in block order
    std::vector<double> DiskAccessMs;   // each timed access in milliseconds, in order
    std::vector<double> RamLatencyNs;   // each latency pass in nanoseconds
    std::vector<double> RadialBlurFps;  // frames in each second of the scene
    std::vector<double> MirrorballFps;
    // How the display paced the scenes, judged after their frames from the end of each frame: the
    // refresh rate of the GL window's screen in Hz (0 when unknown), then for the radial blur and
    // the mirrorball three values each: the scene's frames per second, the rate in Hz the display
    // held its frames at (the refresh rate or a whole fraction of it; 0 when it held none) and the
    // share of frame times at that rate's interval.
    std::vector<double> DisplayPacingGpu;
    std::vector<double> WaveFps;        // the wave demo's frames in each second
    std::vector<double> WaveGridSize;   // the wave demo's grid size at the end of each second
    // The processor workloads' timed milliseconds, in the order they ran: Quicksort, ZIP, image,
    // fractal, wave demo, encoder (0 for one that did not run).
    std::vector<double> CpuWorkloadMs;
    // The speed reference's readings in microseconds, before and after each timed workload: the
    // processor workloads in the order above, the RAM test's copying and latency passes, the
    // graphics test's two scenes. SpeedReferenceProcessorsUs holds one reading on each processor
    // at the start of the processor test (above 16 processors on a few of each class), and
    // SpeedReferenceProcessorNumbers the kernel's number of the processor of each (records of
    // earlier versions hold none: their readings are of the processors in order).
    std::vector<double> SpeedReferenceCpuUs;
    std::vector<double> SpeedReferenceProcessorsUs;
    std::vector<double> SpeedReferenceProcessorNumbers;
    std::vector<double> SpeedReferenceRamUs;
    std::vector<double> SpeedReferenceGpuUs;
    // What each of those workloads did on the processors, read beside the speed reference, seven
    // values per workload in the same order: milliseconds its threads (and the encoder's process)
    // ran, milliseconds they were ready but waited for a processor, involuntary context switches,
    // the machine's steal and busy time in the kernel's ticks (1/100 s, all processors together),
    // the milliseconds the display server ran and the number of processors that stood idle on
    // average. Records of earlier versions hold five values (no display server, no idle
    // processors) or four (no busy time) per workload.
    std::vector<double> ProcessorWaitCpu;
    std::vector<double> ProcessorWaitRam;
    std::vector<double> ProcessorWaitGpu;
    // Under a control group's processor quota: the milliseconds the quota held the group back
    // during each of those workloads, one value per workload in the same order (empty without a
    // quota). The kernel counts that time in the threads' wait above.
    std::vector<double> QuotaThrottledCpuMs;
    std::vector<double> QuotaThrottledRamMs;
    std::vector<double> QuotaThrottledGpuMs;
    // The reference of each workload's kind, before and after it, in microseconds: a sort before
    // and after Quicksort, a compression before and after ZIP, a floating-point loop around the
    // other processor workloads and the scenes, a memory copy around the RAM test's parts.
    std::vector<double> KindReferenceCpuUs;
    std::vector<double> KindReferenceRamUs;
    std::vector<double> KindReferenceGpuUs;
    // The revision of the kind references those readings come from (kKindReferenceRevision for
    // readings taken now; a record that does not say is of revision 1).
    int KindReferenceRevision = kKindReferenceRevision;
    // What the sensors showed during each test, sampled beside the test and never inside it.
    SensorsByTest Sensors;
    // The processor classes of the machine as the processor test found them, fastest first, and
    // the processors its workloads, their references and the encoder ran on: the fastest class on
    // a machine of several, none (not bound) on a machine of one.
    std::vector<ProcessorClass> ProcessorClasses;
    std::vector<int> CpuBoundProcessors;

    bool Empty() const
    {
        return DiskWriteMBs.empty() && DiskReadMBs.empty() && DiskAccessMs.empty() && RamLatencyNs.empty() &&
               RadialBlurFps.empty() && MirrorballFps.empty() && DisplayPacingGpu.empty() && WaveFps.empty() && WaveGridSize.empty() &&
               CpuWorkloadMs.empty() && SpeedReferenceCpuUs.empty() && SpeedReferenceProcessorsUs.empty() &&
               SpeedReferenceRamUs.empty() && SpeedReferenceGpuUs.empty() && ProcessorWaitCpu.empty() &&
               ProcessorWaitRam.empty() && ProcessorWaitGpu.empty() && QuotaThrottledCpuMs.empty() &&
               QuotaThrottledRamMs.empty() && QuotaThrottledGpuMs.empty() && KindReferenceCpuUs.empty() &&
               KindReferenceRamUs.empty() && KindReferenceGpuUs.empty() && SpeedReferenceProcessorNumbers.empty() &&
               Sensors.empty() && ProcessorClasses.empty() && CpuBoundProcessors.empty();
    }
    bool operator==(const MeasurementSeries&) const = default;
};

// Frames counted per whole second of a timed loop into a fixed array, so the loop neither
// allocates nor locks; the seconds past the last slot count into it.
class PerSecondCounter {
public:
    static constexpr std::size_t kSeconds = 64;

    void Count(std::uint32_t elapsedMs)
    {
        const std::size_t second = elapsedMs / 1000;
        ++slots_[second < kSeconds ? second : kSeconds - 1];
        if (second + 1 > used_) used_ = second + 1 < kSeconds ? second + 1 : kSeconds;
    }

    // The counts of the seconds reached, as a series.
    std::vector<double> Series() const { return std::vector<double>(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(used_)); }

private:
    std::array<std::uint32_t, kSeconds> slots_{};
    std::size_t used_ = 0;
};

// The latest value seen in each whole second of a timed loop, in a fixed array like
// PerSecondCounter; a second without a value repeats the one before.
class PerSecondLatest {
public:
    static constexpr std::size_t kSeconds = PerSecondCounter::kSeconds;

    void Note(std::uint32_t elapsedMs, double value)
    {
        const std::size_t second = elapsedMs / 1000 < kSeconds ? elapsedMs / 1000 : kSeconds - 1;
        for (std::size_t s = used_; s < second; ++s) slots_[s] = used_ > 0 ? slots_[used_ - 1] : value;
        slots_[second] = value;
        if (second + 1 > used_) used_ = second + 1;
    }

    std::vector<double> Series() const { return std::vector<double>(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(used_)); }

private:
    std::array<double, kSeconds> slots_{};
    std::size_t used_ = 0;
};

}  // namespace tarvok
