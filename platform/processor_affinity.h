#pragma once
#include <vector>

#include <sched.h>

namespace tarvok {

// The processors the calling thread may run on, by the kernel's numbers, lowest first.
std::vector<int> AllowedProcessors();

// Keeps the calling thread on one processor for the lifetime of this object, then gives it back
// the processors it was allowed before. A processor the kernel refuses leaves the thread where it
// was (Pinned() says so).
class PinnedToProcessor {
public:
    explicit PinnedToProcessor(int processor);
    ~PinnedToProcessor();
    PinnedToProcessor(const PinnedToProcessor&) = delete;
    PinnedToProcessor& operator=(const PinnedToProcessor&) = delete;

    bool Pinned() const { return pinned_; }

private:
    cpu_set_t allowed_{};
    bool pinned_ = false;
};

}  // namespace tarvok
