/*
 * Counts how many compress-and-decompress cycles fit into a time window and scores the count. The
 * sample and the heap reserve are prepared before the clock starts, and the result is compared
 * after the last reading, so neither costs cycles. A mismatch raises CpuFaultFlag but leaves the
 * score.
 */
#include "cpu/zip_workload.h"

#include <algorithm>

#include "archive/zlib_buffer.h"
#include "common/fault_flags.h"
#include "common/random.h"
#include "cpu/cpu_scores.h"
#include "cpu/heap_reserve.h"
#include "platform/tick_source.h"

namespace tarvok {
namespace {

template <typename Cycle>
std::uint32_t TimeCycles(BenchResults& results, Cycle cycle)
{
    const std::vector<std::uint8_t> sample = BuildZipSample();
    std::vector<std::uint8_t> working = sample;
    // zlib's level-9 state (about 270 KB) is made and freed in every cycle; keep it in the heap.
    const HeapReserve reserve(4u << 20);
    const std::uint32_t start = TickCount();
    std::uint32_t cycles = 0;
    do {
        // Each output is the next input, so a loss is carried along and one comparison at the end
        // suffices.
        working = cycle(std::span<const std::uint8_t>(working));
        ++cycles;
    } while (TickCount() - start <= kZipWindowMs);
    results.ZipScore = ZipScoreFor(cycles);
    if (!std::ranges::equal(working, sample)) CpuFaultFlag = true;
    return cycles;
}

}  // namespace

std::vector<std::uint8_t> BuildZipSample()
{
    std::vector<std::uint8_t> sample(kZipBlockBytes);
    RandomSeed = 1300;
    // A patterned byte depends on its index alone: i = 30 gives (30 mod 25) x 10 = 50, and the
    // largest, 240, still fits a byte.
    for (std::size_t i = 0; i < sample.size(); ++i) {
        // The second draw is made only for a noise byte.
        sample[i] = RandomBelow(2) != 0 ? static_cast<std::uint8_t>(RandomBelow(256)) : static_cast<std::uint8_t>((i % 25) * 10);
    }
    return sample;
}

std::vector<std::uint8_t> ZipCycle(std::span<const std::uint8_t> block)
{
    const std::vector<std::uint8_t> compressed = DeflateBuffer(block);
    return InflateBuffer(compressed, kZipBlockBytes);
}

std::uint32_t RunZipWorkload(BenchResults& results) { return TimeCycles(results, ZipCycle); }

std::uint32_t RunZipWorkloadWith(BenchResults& results, const ZipCycleFunction& cycle) { return TimeCycles(results, cycle); }

}  // namespace tarvok
