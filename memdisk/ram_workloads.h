#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "memdisk/running_stats.h"

namespace tarvok {

constexpr std::uint32_t kCopyDurationMs = 5000;

// Copies source to the start of target with the C library's block move (the fastest the platform
// has) until durationMs have passed on the tick source; returns the number of whole copies.
std::uint32_t CountBlockCopies(std::span<const std::byte> source, std::span<std::byte> target,
                               std::uint32_t durationMs);

// Builds the ring at offset, chases it for links links and returns the sample: elapsed
// milliseconds x 10, for 100,000,000 links the time per link in thousandths of a nanosecond.
std::int32_t TimeChasePass(std::span<std::uint32_t> words, std::uint32_t offset, std::uint32_t windowWords,
                           std::uint32_t links);

// One pass per offset of the precision position; the running mean is the latency. Each pass's
// sample in nanoseconds (thousandths of the sample) goes into passNs, when given, after the pass.
// beforePass, when given, hears (passes done, passes in all) before each pass builds its ring.
RunningStats MeasureLatency(std::span<std::uint32_t> words, int precision, std::uint32_t windowWords,
                            std::uint32_t links, std::vector<double>* passNs = nullptr,
                            const std::function<void(int, int)>& beforePass = {});

// Figures of the record. A copy moves 10 MiB in and 10 MiB out, over 5 seconds.
constexpr std::uint32_t RamThroughputFromCopies(std::uint32_t copies) { return copies * 4u; }
// round(copies x 1.4); copies x 14 never ends in 5, so the integer form rounds the same.
constexpr std::uint32_t RamThroughputScoreFromCopies(std::uint32_t copies)
{
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(copies) * 14u + 5u) / 10u);
}
// Latency is at least 50 (5 ms x 10), so the division is safe; 0 is answered with 0.
constexpr std::uint32_t RamLatencyScoreFromLatency(std::uint32_t latency)
{
    return latency == 0 ? 0u : 33000000u / latency;
}
constexpr std::uint32_t RamScoreFromParts(std::uint32_t throughputScore, std::uint32_t latencyScore)
{
    return (throughputScore + latencyScore) / 2u;
}

}  // namespace tarvok
