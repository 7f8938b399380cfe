#include "memdisk/ram_benchmark.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>

#include "common/fault_flags.h"
#include "common/speed_reference.h"
#include "common/work_buffers.h"
#include "memdisk/beyond_cache.h"
#include "memdisk/byte_patterns.h"
#include "memdisk/ram_workloads.h"
#include "memdisk/stability.h"
#include "platform/memory_guard.h"
#include "platform/memory_status.h"
#include "platform/processor_caches.h"
#include "platform/system_root.h"

namespace tarvok {
namespace {

std::unique_ptr<std::uint8_t[]> ObtainBlock(std::uint32_t bytes)
{
    try {
        return std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("Zu wenig Arbeitsspeicher: Der RAM-Stabilitätstest konnte keinen Block von " +
                                 std::to_string(bytes / 1048576u) + " MB belegen.");
    }
}

// Touches a block of the given size once, so the system hands the memory to this process.
void TouchBlock(std::uint32_t bytes)
{
    const auto block = ObtainBlock(bytes);
    std::memset(block.get(), 0, bytes);
    // The writes must happen although the block is freed unread.
    asm volatile("" : : "r"(block.get()) : "memory");
}

// Fills a block with 0x0F and checks every byte; false when one differs.
bool CheckBlock(std::uint32_t bytes)
{
    const auto block = ObtainBlock(bytes);
    return FillAndVerify(std::span<std::uint8_t>(block.get(), bytes), 0x0F);
}

}  // namespace

void RunRamStabilityPart(BenchResults& results, Host& host)
{
    host.SetProgressCaption(kRamStabilityCaption);
    if (results.PhysMemMB > 512) results.MemStatus.dwTotalPhys = kRamStabilityBlockCap;
    // Inside a control group's memory limit a block past what it leaves would have the kernel end
    // the program: the part is left out, and the RAM test keeps its figures.
    if (const std::optional<std::string> refusal = BlockRefusal("den RAM-Stabilitätstest", results.MemStatus.dwTotalPhys)) {
        host.ShowMessage(*refusal);
        return;
    }
    TouchBlock(results.MemStatus.dwTotalPhys);

    results.MemStatus = ReadMemoryStatus();
    std::uint32_t available = std::min(results.MemStatus.dwAvailPhys, kRamStabilityBlockCap);
    // The machine's free memory is the limit's headroom where that is less.
    if (const std::optional<std::uint64_t> headroom = MemoryHeadroom()) {
        const std::uint64_t room = *headroom > kGroupMemoryMargin ? *headroom - kGroupMemoryMargin : 0;
        available = static_cast<std::uint32_t>(std::min<std::uint64_t>(available, room));
    }
    if (!CheckBlock(available)) RamFaultFlag = true;

    MemoryPatternTest();
    if (RamFaultFlag) host.ShowMessage(kRamFaultWarning);
}

void RunRamBenchmark(BenchResults& results, Host& host, const Options& options)
{
    RunRamBenchmarkWithPlan(results, host, options, RamLatencyPlan{});
}

void RunRamBenchmarkWithPlan(BenchResults& results, Host& host, const Options& options, const RamLatencyPlan& plan)
{
    host.ShowProgressForm(kRamProgressCaption);
    host.FlushPendingInput();
    try {
        // Said, and the speed reference read, before the buffers are warmed, so nothing comes
        // between the warming and the copies.
        host.ShowStepProgress({.what = "Durchsatz", .lengthMs = kCopyDurationMs});
        const auto source = std::as_bytes(std::span(TestBuffer));
        const auto target = std::as_writable_bytes(std::span(ChaseBuffer)).first(source.size());
        std::vector<double> referenceUs;
        std::vector<double> waits;
        std::vector<double> kindUs;
        std::vector<double> throttledMs;
        std::uint32_t copies = 0;
        BetweenReferenceReadings({referenceUs, waits, kindUs, kRamWorkloadKinds[0], &throttledMs}, [&] {
            std::memcpy(target.data(), source.data(), source.size());  // warms both buffers, untimed
            copies = CountBlockCopies(source, target, kCopyDurationMs);
        });
        results.RamThroughputMBs = RamThroughputFromCopies(copies);
        results.RamThroughputScore = RamThroughputScoreFromCopies(copies);

        std::vector<double> passNs;
        RunningStats latency;
        BetweenReferenceReadings({referenceUs, waits, kindUs, kRamWorkloadKinds[1], &throttledMs}, [&] {
            latency = MeasureLatency(ChaseBuffer, options.Precision, plan.ringWords, plan.linksPerPass, &passNs, [&host](int done, int total) {
                host.ShowStepProgress({.what = "Latenz", .done = done, .total = total});
            });
        });
        results.Series.RamLatencyNs = std::move(passNs);
        results.Series.SpeedReferenceRamUs = std::move(referenceUs);
        results.Series.ProcessorWaitRam = std::move(waits);
        results.Series.QuotaThrottledRamMs = std::move(throttledMs);
        results.Series.KindReferenceRamUs = std::move(kindUs);
        results.RamLatency = static_cast<std::uint32_t>(latency.mean);
        results.RamLatencyScore = RamLatencyScoreFromLatency(results.RamLatency);
        results.RamScore = RamScoreFromParts(results.RamThroughputScore, results.RamLatencyScore);

        // Beside the scores and after their timed loops: main memory beyond the processor's caches,
        // which on a processor with a large cache the figures above never reach.
        const std::optional<ProcessorCache> largest = LargestDataCache(ReadProcessorCaches(RootedSystemFiles(SystemRoot())));
        results.RamBeyondCache = MeasureBeyondCache(largest ? largest->bytes : 0, ReadMemoryStatus().dwAvailPhys, [&host](const char* part) {
            host.ShowStepProgress({.what = std::string("Jenseits der Caches: ") + part, .lengthMs = kBeyondCacheSpanUs / 1000});
        });

        RamFaultFlag = false;
        if (options.RamStability) RunRamStabilityPart(results, host);
    } catch (...) {
        // The error box tells what went wrong; the progress window must not stay up with it.
        host.HideProgressForm();
        throw;
    }
    host.HideProgressForm();
    host.ShowScore(ResultButton::Ram, static_cast<std::int32_t>(results.RamScore));
    host.RebuildReport(true);
}

}  // namespace tarvok
