#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "common/bench_results.h"

namespace tarvok {

constexpr std::size_t kZipBlockBytes = 4096;
constexpr std::uint32_t kZipWindowMs = 10000;

// The block every run compresses: seed 1300; per byte, if RandomBelow(2) is not 0 a
// RandomBelow(256) byte, else (index mod 25) x 10.
std::vector<std::uint8_t> BuildZipSample();

// One compress-and-decompress cycle: deflate at level 9, inflate with the estimate 4096.
std::vector<std::uint8_t> ZipCycle(std::span<const std::uint8_t> block);

// A cycle with the shape of ZipCycle, so a test can put in a lossy or clock-driving one.
using ZipCycleFunction = std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)>;

// Cycles the block, each cycle feeding on the previous one's output, until the first cycle that
// finishes more than 10,000 ms after the start; sets ZipScore from the count. The final block is
// compared with the sample: a difference sets CpuFaultFlag. Returns the number of cycles.
std::uint32_t RunZipWorkload(BenchResults& results);
std::uint32_t RunZipWorkloadWith(BenchResults& results, const ZipCycleFunction& cycle);

}  // namespace tarvok
