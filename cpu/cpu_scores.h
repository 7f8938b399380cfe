#pragma once
#include <array>
#include <cstdint>

#include "common/bench_results.h"

namespace tarvok {

// The processor test's score formulas. Every division is unsigned and truncating; an elapsed time
// is an ElapsedMs value, so it is never below 5.

// 500,000 sorts of 100 integers.
constexpr std::uint32_t QuicksortScoreFor(std::uint32_t elapsedMs) { return 1190000u / elapsedMs; }

// Compress-and-decompress cycles of the 4096-byte block in 10,000 ms.
constexpr std::uint32_t ZipScoreFor(std::uint32_t cycles) { return (cycles * 10u) / 274u; }

// Blur frames drawn while the blur strength was above 5: frames x 2.37, rounded half to even.
std::uint32_t BlurScoreFor(std::uint32_t frames);

// One high-pass filter pass.
constexpr std::uint32_t HighPassScoreFor(std::uint32_t elapsedMs) { return 69000u / elapsedMs; }

// Cross-fade frames in 500 ms.
constexpr std::uint32_t CrossFadeScoreFor(std::uint32_t frames) { return (frames * 42u) / 10u; }

// 500 level-stretch passes.
constexpr std::uint32_t BrightenScoreFor(std::uint32_t elapsedMs) { return 810000u / elapsedMs; }

// The 4096 x 4096 fractal picture.
constexpr std::uint32_t FractalScoreFor(std::uint32_t elapsedMs) { return 1100000u / elapsedMs; }

// The wave demo's grid size reached: N x N div 305 in signed arithmetic (N is at most 1000).
constexpr std::uint32_t MysticWaveScoreFor(std::int32_t gridSize)
{
    return static_cast<std::uint32_t>(gridSize * gridSize / 305);
}

// The external encoder's run.
constexpr std::uint32_t Mp3ScoreFor(std::uint32_t elapsedMs) { return 5080000u / elapsedMs; }

// Mean of the four image-filter scores.
constexpr std::uint32_t ImageScoreFor(const std::array<std::uint32_t, 4>& filterScores)
{
    return (filterScores[0] + filterScores[1] + filterScores[2] + filterScores[3]) / 4u;
}

// The weighted processor total: 10/15/15/10/20/30 per cent of the stored workload scores.
constexpr std::uint32_t CpuScoreFor(const BenchResults& results)
{
    return (10u * results.QuicksortScore + 15u * results.ZipScore + 15u * results.ImageScore +
            10u * results.FractalScore + 20u * results.MysticWaveScore + 30u * results.Mp3Score) /
           100u;
}

}  // namespace tarvok
