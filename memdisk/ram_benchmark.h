#pragma once
#include <cstdint>

#include "common/bench_results.h"
#include "common/host.h"
#include "common/options.h"
#include "memdisk/chase_ring.h"

namespace tarvok {

inline constexpr const char* kRamProgressCaption = "RAM-Benchmark läuft...";
inline constexpr const char* kRamStabilityCaption = "RAM-Stabilitätstest läuft...";
inline constexpr const char* kRamFaultWarning =
    "Warnung!\rFehler beim RAM-Test. Entweder sind 1 oder mehrere Speicherzellen defekt, oder "
    "RAM/Mainboard laufen instabil.";

// The largest block the stability part touches: 512 MiB.
constexpr std::uint32_t kRamStabilityBlockCap = 536870912;

// The sizes of the latency passes. The test uses the full ring; test programs may chase
// shorter rings through the same code.
struct RamLatencyPlan {
    std::uint32_t ringWords = kChaseRingWords;
    std::uint32_t linksPerPass = kChaseLinksPerPass;
};

// The memory test: block-copy throughput for 5 seconds, the latency passes of the precision
// position, the scores into the memory group of the record, beside them memory beyond the caches
// (MeasureBeyondCache, by the largest cache below the system root), and with the RAM box the
// stability part. A memory block that cannot be obtained there ends the test with an exception; the
// progress window is taken down and no score is shown.
void RunRamBenchmark(BenchResults& results, Host& host, const Options& options);
void RunRamBenchmarkWithPlan(BenchResults& results, Host& host, const Options& options, const RamLatencyPlan& plan);

// The stability part alone: a block of the physical memory size (at most 512 MiB) filled with 0,
// a block of the available memory (at most 512 MiB) filled with 0x0F and checked, then
// MemoryPatternTest; warns when RamFaultFlag is set. Refreshes results.MemStatus.
void RunRamStabilityPart(BenchResults& results, Host& host);

}  // namespace tarvok
