#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/centered_grid.h"
#include "common/vector3f.h"
#include "platform/large_pages.h"

namespace tarvok {

// Static work buffers that live for the whole run. Their combined size (47,497,308 bytes) is
// what start-up subtracts from the memory in use.
constexpr std::size_t kTestBufferBytes = 10485760;  // 10 MiB
constexpr std::size_t kChaseBufferWords = 5242880;  // 20 MiB of 32-bit words
constexpr int kWaveGridHalf = 500;                  // the wave grids' rows and columns run from -500

// The wave demo's grids: heights of rows and columns -500..501, normals of rows and columns -500..500.
using WaveHeightGrid = CenteredGrid<float, -kWaveGridHalf, kWaveGridHalf + 1>;
using WaveNormalGrid = CenteredGrid<Vector3f, -kWaveGridHalf, kWaveGridHalf>;

// On a large-page boundary, and advised onto large pages before its first use (where the kernel
// offers them): every direct transfer of the disk test pins each page of the block it moves, and
// pinning 2,560 small pages costs more than a fast drive takes for the 10 MiB themselves.
alignas(kLargePageBytes) extern std::array<std::uint8_t, kTestBufferBytes> TestBuffer;
alignas(64) extern std::array<std::uint32_t, kChaseBufferWords> ChaseBuffer;
extern WaveHeightGrid WaveHeights;
extern WaveNormalGrid WaveNormals;

constexpr std::int64_t kStaticBufferBytes = static_cast<std::int64_t>(kTestBufferBytes) +
                                            static_cast<std::int64_t>(kChaseBufferWords) * 4 +
                                            static_cast<std::int64_t>(sizeof(WaveHeightGrid)) +
                                            static_cast<std::int64_t>(sizeof(WaveNormalGrid));
static_assert(sizeof(WaveHeightGrid) == 1002 * 1002 * 4 && sizeof(WaveNormalGrid) == 1001 * 1001 * 12);
static_assert(kStaticBufferBytes == 47497308);

}  // namespace tarvok
