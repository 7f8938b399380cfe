#pragma once
#include <cstdint>

#include "platform/tick_source.h"

namespace tarvok {

// The drive's own rate over the timed blocks of one phase: the blocks the scores time, at the
// microseconds of the same clock readings. A block's score rate stops at 10 MiB per 5 ms; this one
// does not.
class DeviceRate {
public:
    void AddBlock(TickReading start, TickReading end)
    {
        micros_ += static_cast<std::uint32_t>(end.us - start.us);
        ++blocks_;
    }

    // MiB/s over all blocks added; 0 before the first block or when no time passed.
    double MiBPerSecond() const;

private:
    std::uint64_t micros_ = 0;
    std::uint64_t blocks_ = 0;
};

}  // namespace tarvok
