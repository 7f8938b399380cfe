#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvok {

// Static work buffers that live for the whole run. Their combined size (47,497,308 bytes) is
// what start-up subtracts from the memory in use.
constexpr std::size_t kTestBufferBytes = 10485760;  // 10 MiB
constexpr std::size_t kChaseBufferWords = 5242880;  // 20 MiB of 32-bit words
constexpr int kWaveHeightsSide = 1002;              // rows and columns -500..501
constexpr int kWaveNormalsSide = 1001;              // rows and columns -500..500

struct WaveNormal {
    float x, y, z;
};

// Page-aligned so that the disk test can hand it to direct I/O.
alignas(4096) extern std::array<std::uint8_t, kTestBufferBytes> TestBuffer;
alignas(64) extern std::array<std::uint32_t, kChaseBufferWords> ChaseBuffer;
extern std::array<float, kWaveHeightsSide * kWaveHeightsSide> WaveHeights;
extern std::array<WaveNormal, kWaveNormalsSide * kWaveNormalsSide> WaveNormals;

constexpr std::int64_t kStaticBufferBytes = static_cast<std::int64_t>(kTestBufferBytes) +
                                            static_cast<std::int64_t>(kChaseBufferWords) * 4 +
                                            static_cast<std::int64_t>(kWaveHeightsSide) * kWaveHeightsSide * 4 +
                                            static_cast<std::int64_t>(kWaveNormalsSide) * kWaveNormalsSide * 12;
static_assert(kStaticBufferBytes == 47497308);

// Element of the wave grids by signed row and column (-500 based).
inline float& WaveHeightAt(int row, int column)
{
    return WaveHeights[static_cast<std::size_t>((row + 500) * kWaveHeightsSide + (column + 500))];
}
inline WaveNormal& WaveNormalAt(int row, int column)
{
    return WaveNormals[static_cast<std::size_t>((row + 500) * kWaveNormalsSide + (column + 500))];
}

}  // namespace tarvok
