#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "platform/tick_source.h"

namespace tarvok::testing {

// A clock for tests of code that reads time on several threads: every thread sees a common time
// plus a time of its own. Work that each thread does for itself (a copy of a workload) advances
// its own time, so each thread's readings do not depend on how the threads interleave; work done
// for all (the parts of a shared task) advances the common time, which only sums. Install it with
// ScopedTickSource.
class ThreadFakeClock final : public TickSource {
public:
    std::uint32_t Now() override { return common_.load() + Own(); }
    void Sleep(std::uint32_t ms) override { AdvanceOwn(ms); }

    void AdvanceOwn(std::uint32_t ms)
    {
        const std::lock_guard lock(mutex_);
        own_[std::this_thread::get_id()] += ms;
    }
    void AdvanceCommon(std::uint32_t ms) { common_ += ms; }

private:
    std::uint32_t Own()
    {
        const std::lock_guard lock(mutex_);
        return own_[std::this_thread::get_id()];
    }

    std::atomic<std::uint32_t> common_{0};
    std::mutex mutex_;
    std::map<std::thread::id, std::uint32_t> own_;
};

}  // namespace tarvok::testing
