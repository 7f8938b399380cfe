#include "common/work_buffers.h"

namespace tarvok {

alignas(kLargePageBytes) std::array<std::uint8_t, kTestBufferBytes> TestBuffer{};
alignas(64) std::array<std::uint32_t, kChaseBufferWords> ChaseBuffer{};
WaveHeightGrid WaveHeights;
WaveNormalGrid WaveNormals;

namespace {

// Runs at start-up, before anything has touched the buffer, so its first use already faults in
// large pages.
[[maybe_unused]] const bool testBufferAdvised = AdviseLargePages(TestBuffer.data(), TestBuffer.size());

}  // namespace

}  // namespace tarvok
