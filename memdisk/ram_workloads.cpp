/*
 * Holds the timed loops of the memory test: block copies counted against a time limit, and pointer
 * chases timed over a fixed number of links. MeasureLatency runs one chase per offset and folds
 * the samples into running statistics. The ring words are rewritten by each pass, so the buffer's
 * former content is lost.
 */
#include "memdisk/ram_workloads.h"

#include <algorithm>
#include <cstring>

#include "common/elapsed.h"
#include "memdisk/chase_ring.h"

namespace tarvok {

std::uint32_t CountBlockCopies(std::span<const std::byte> source, std::span<std::byte> target,
                               std::uint32_t durationMs)
{
    const std::size_t bytes = std::min(source.size(), target.size());
    const std::uint32_t start = TickCount();
    std::uint32_t copies = 0;
    // The clock is read after the copy, so even a duration of 0 counts one. The unsigned
    // difference stays right when the tick counter wraps.
    do {
        std::memcpy(target.data(), source.data(), bytes);
        // Every copy must reach memory, even though it stores what the last one stored.
        asm volatile("" : : "r"(target.data()) : "memory");
        ++copies;
    } while (TickCount() - start < durationMs);
    return copies;
}

std::int32_t TimeChasePass(std::span<std::uint32_t> words, std::uint32_t offset, std::uint32_t windowWords,
                           std::uint32_t links)
{
    BuildChaseRing(words, offset, windowWords);
    // Read after the ring is built, so building is not timed.
    const std::uint32_t tick = TickCount();
    const std::uint32_t end = ChaseRing(words.data(), offset, links);
    const std::uint32_t elapsed = ElapsedMs(tick);
    // The end of the chase is used, so the loads cannot be dropped.
    asm volatile("" : : "r"(end));
    // 500 ms over 100,000,000 links gives 5000, which is 5 ns per link.
    return static_cast<std::int32_t>(elapsed * 10u);
}

RunningStats MeasureLatency(std::span<std::uint32_t> words, int precision, std::uint32_t windowWords,
                            std::uint32_t links, std::vector<double>* passNs,
                            const std::function<void(int, int)>& beforePass)
{
    RunningStats stats;
    StatsReset(stats);
    const std::vector<std::uint32_t> offsets = ChaseOffsets(precision);
    int done = 0;
    for (const std::uint32_t offset : offsets) {
        if (beforePass) beforePass(done++, static_cast<int>(offsets.size()));
        const std::int32_t sample = TimeChasePass(words, offset, windowWords, links);
        StatsAdd(stats, sample);
        if (passNs != nullptr) passNs->push_back(sample / 1000.0);
    }
    return stats;
}

}  // namespace tarvok
