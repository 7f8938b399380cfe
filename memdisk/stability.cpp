#include "memdisk/stability.h"

#include "common/fault_flags.h"
#include "common/work_buffers.h"
#include "memdisk/byte_patterns.h"

namespace tarvok {

void MemoryPatternTest()
{
    const std::span<std::uint8_t> buffer(TestBuffer);
    if (!FillAndVerify(buffer, 0x0F)) {
        RamFaultFlag = true;
    }
    if (!FillAndVerify(buffer, 0xF0)) {
        RamFaultFlag = true;
    }
    // A memory fault would make the replay compare against bad bytes; only sound memory lets a
    // difference count as a processor fault.
    if (RamFaultFlag) {
        return;
    }
    FillWithSeedPattern(buffer);
    constexpr int kReplays = 10;
    for (int replay = 0; replay < kReplays; ++replay) {
        if (!MatchesSeedPattern(buffer)) {
            CpuFaultFlag = true;
        }
    }
}

}  // namespace tarvok
