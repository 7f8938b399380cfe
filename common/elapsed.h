#pragma once
#include <cstdint>

#include "platform/tick_source.h"

namespace tarvok {

// Milliseconds from the start tick to the end tick, unsigned with wrap-around, never less than 5,
// so no score divides by zero.
constexpr std::uint32_t ElapsedMsBetween(std::uint32_t startTick, std::uint32_t endTick)
{
    const std::uint32_t difference = endTick - startTick;
    return difference < 5u ? 5u : difference;
}

// Milliseconds since the start tick, as ElapsedMsBetween with the current tick.
inline std::uint32_t ElapsedMs(std::uint32_t startTick) { return ElapsedMsBetween(startTick, TickCount()); }

}  // namespace tarvok
