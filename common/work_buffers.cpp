#include "common/work_buffers.h"

namespace tarvok {

alignas(4096) std::array<std::uint8_t, kTestBufferBytes> TestBuffer{};
alignas(64) std::array<std::uint32_t, kChaseBufferWords> ChaseBuffer{};
WaveHeightGrid WaveHeights;
WaveNormalGrid WaveNormals;

}  // namespace tarvok
