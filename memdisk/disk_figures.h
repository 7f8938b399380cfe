#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "common/work_buffers.h"
#include "platform/memory_status.h"

namespace tarvok {

constexpr std::size_t kDiskBlockBytes = kTestBufferBytes;  // 10 MiB: TestBuffer is the block written and read
constexpr int kRateTableEntries = 1000;
constexpr int kDiskAccesses = 200;
constexpr std::uint32_t kDiskSettleMs = 5000;

using RateTable = std::array<std::int32_t, kRateTableEntries>;

// Sorts values[0..last] largest first by exchanges over a halving gap; at gap 1 the passes repeat
// until one makes no exchange. Fewer than two values are left alone.
void SortDescending(std::span<std::int32_t> values, int last);

// Blocks in the test file: about twice the physical memory, at most one per rate-table entry.
int DiskBlockCount(std::int32_t physMemMB);

// Index of the rate the score takes from the sorted table: (PhysMemMB div 10) - 1, about the
// middle of the measured blocks; 0 when the memory is below 20 MiB (one block at most).
int MedianRateIndex(std::int32_t physMemMB);

// Rate of one 10 MiB block in thousandths of MiB/s.
constexpr std::int32_t BlockRate(std::uint32_t elapsedMs)
{
    return static_cast<std::int32_t>(10000000u / (elapsedMs == 0 ? 1u : elapsedMs));
}
constexpr std::uint32_t DiskRateScore(std::uint32_t rate) { return rate / 140u; }

// The highest rate a block can get: 10 MiB in the 5 ms that ElapsedMs never goes below.
constexpr std::int32_t kBlockRateCeiling = BlockRate(5);

// True when the write or the read median sits on that ceiling, so the drive is faster than the
// scores can tell.
bool DiskMedianAtCeiling(std::uint32_t writeRate, std::uint32_t readRate);

// k = 1 / (1 - available / (2 x total)): how much of the file the cache could have held.
// 1 when the total is unknown (0).
float DiskCacheFactor(const MemoryStatus& status);

// round(E x (k x 5)): E ms for 200 accesses as thousandths of a millisecond per access, scaled by k.
std::uint32_t DiskAccessTimeFromElapsed(std::uint32_t elapsedMs, float k);
constexpr std::uint32_t DiskAccessScoreFromTime(std::uint32_t accessTime)
{
    return accessTime == 0 ? 0u : 1400000u / accessTime;
}

// Next access position from the generator: a byte in twice the physical memory; a position that
// does not fit a signed 32-bit file offset is replaced by RandomBelow(2147483647).
std::int64_t NextDiskAccessPosition(std::int32_t physMemMB);

}  // namespace tarvok
