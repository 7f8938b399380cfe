#pragma once
#include <cstdint>

#include "platform/tick_source.h"

namespace tarvok::testing {

// A clock that a test drives: every read advances it by `step` ms after returning the current
// tick, and a sleep advances it by the slept time. Install it with ScopedTickSource.
class FakeTickSource final : public TickSource {
public:
    explicit FakeTickSource(std::uint32_t start = 0, std::uint32_t step = 0) : now_(start), step_(step) {}

    std::uint32_t Now() override
    {
        const std::uint32_t current = now_;
        now_ += step_;
        ++reads_;
        return current;
    }
    void Sleep(std::uint32_t ms) override
    {
        now_ += ms;
        slept_ += ms;
    }

    void Set(std::uint32_t now) { now_ = now; }
    void Advance(std::uint32_t ms) { now_ += ms; }
    void SetStep(std::uint32_t step) { step_ = step; }
    std::uint32_t Peek() const { return now_; }
    std::uint64_t Reads() const { return reads_; }
    std::uint64_t Slept() const { return slept_; }

private:
    std::uint32_t now_;
    std::uint32_t step_;
    std::uint64_t reads_ = 0;
    std::uint64_t slept_ = 0;
};

}  // namespace tarvok::testing
