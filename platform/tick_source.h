#pragma once
#include <cstdint>

namespace tarvok {

// Every timed loop reads time through the process-wide tick source, so tests can swap in a fake
// clock and check exact scores. Ticks are milliseconds as unsigned 32 bits and wrap like the
// system tick counter.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual std::uint32_t Now() = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
};

// The monotonic clock of the system.
class SystemTickSource final : public TickSource {
public:
    std::uint32_t Now() override;
    void Sleep(std::uint32_t ms) override;
};

TickSource& Ticks();

// Current tick, milliseconds.
inline std::uint32_t TickCount() { return Ticks().Now(); }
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
