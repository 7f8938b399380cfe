#pragma once
#include <vector>

#include <sched.h>

namespace tarvok {

// The processors the calling thread may run on, by the kernel's numbers, lowest first.
std::vector<int> AllowedProcessors();

// The processor the calling thread runs on now, -1 when the kernel does not say.
int CurrentProcessor();

// Moves the calling thread to the processor and frees it again to run on every processor it was
// allowed: the kernel leaves a freed thread where it is until its scheduler moves it. A processor
// the kernel refuses leaves the thread where it was.
void MoveToProcessor(int processor);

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
