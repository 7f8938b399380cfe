#pragma once
#include <cstdint>

#include "platform/tick_source.h"

namespace tarvok {

// Milliseconds since the start tick, unsigned with wrap-around, never less than 5, so no score
// divides by zero.
inline std::uint32_t ElapsedMs(std::uint32_t startTick)
{
    const std::uint32_t difference = TickCount() - startTick;
    return difference < 5u ? 5u : difference;
}

}  // namespace tarvok
