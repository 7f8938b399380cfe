/*
 * Supplies time from CLOCK_MONOTONIC and keeps the process-wide pointer to the source in use;
 * scopes must end in reverse order, since each puts back the pointer it found.
 */
#include "platform/tick_source.h"

#include <ctime>

namespace tarvok {
namespace {

SystemTickSource systemTicks;
TickSource* current = &systemTicks;

}  // namespace

std::uint32_t SystemTickSource::Now() { return NowWithMicros().ms; }

TickReading SystemTickSource::NowWithMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Computed in 64 bits and cut last: 5000000000 ms becomes 705032704.
    const auto us = static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
    return {static_cast<std::uint32_t>(us / 1000u), static_cast<std::uint32_t>(us)};
}

void SystemTickSource::Sleep(std::uint32_t ms)
{
    timespec ts{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
    // An interrupted nanosleep leaves the remaining time in ts.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

TickSource& Ticks() { return *current; }

ScopedTickSource::ScopedTickSource(TickSource& source) : previous_(current) { current = &source; }

ScopedTickSource::~ScopedTickSource() { current = previous_; }

}  // namespace tarvok
