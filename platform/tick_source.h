#pragma once
#include <cstdint>

namespace tarvok {

// One reading of the clock: the tick in milliseconds and the same moment in microseconds. Both
// wrap at 32 bits, so differences of readings less than about 71 minutes apart are exact.
struct TickReading {
    std::uint32_t ms = 0;
    std::uint32_t us = 0;
};

// Every timed loop reads time through the process-wide tick source, so tests can swap in a fake
// clock and check exact scores. Ticks are milliseconds as unsigned 32 bits and wrap like the
// system tick counter.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual std::uint32_t Now() = 0;
    virtual void Sleep(std::uint32_t ms) = 0;

    // The tick with its microseconds, from one reading of the clock (one Now() for a clock without
    // a finer reading, whose microseconds are then the tick's milliseconds times 1000).
    virtual TickReading NowWithMicros()
    {
        const std::uint32_t ms = Now();
        return {ms, ms * 1000u};
    }
};

// The monotonic clock of the system.
class SystemTickSource final : public TickSource {
public:
    std::uint32_t Now() override;
    void Sleep(std::uint32_t ms) override;
    TickReading NowWithMicros() override;
};

TickSource& Ticks();

// Current tick, milliseconds.
inline std::uint32_t TickCount() { return Ticks().Now(); }
// Current tick with its microseconds, read once.
inline TickReading TickCountWithMicros() { return Ticks().NowWithMicros(); }
inline void SleepMs(std::uint32_t ms) { Ticks().Sleep(ms); }

// Installs a tick source for the lifetime of this object, then puts the previous one back.
class ScopedTickSource {
public:
    explicit ScopedTickSource(TickSource& source);
    ~ScopedTickSource();
    ScopedTickSource(const ScopedTickSource&) = delete;
    ScopedTickSource& operator=(const ScopedTickSource&) = delete;

private:
    TickSource* previous_;
};

}  // namespace tarvok
