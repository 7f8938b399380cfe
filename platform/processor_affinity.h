#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include <sched.h>
#include <sys/types.h>

namespace tarvok {

// A set of processors by the kernel's numbers, sized for as many as the kernel has (CPU_ALLOC):
// the C library's fixed cpu_set_t holds 1024, and past that the kernel refuses to fill it.
class ProcessorSet {
public:
    // An empty set with room for the processors 0 to count - 1.
    explicit ProcessorSet(int count);

    // The processors the calling thread may run on; nothing when the kernel does not say. The set
    // grows while the kernel finds it too small (EINVAL).
    static std::optional<ProcessorSet> OfCallingThread();
    // The same of one of this process's threads by its id (0: the calling thread).
    static std::optional<ProcessorSet> OfThread(pid_t thread);

    void Add(int processor);  // one outside the set's room is left out
    bool Has(int processor) const;
    std::vector<int> Members() const;  // lowest first
    // Lets the calling thread run on these processors only; false when the kernel refuses.
    bool ApplyToCallingThread() const;
    bool ApplyToThread(pid_t thread) const;
    bool operator==(const ProcessorSet& other) const { return Members() == other.Members(); }

private:
    struct Release {
        void operator()(cpu_set_t* set) const { CPU_FREE(set); }
    };
    int count_;
    std::size_t bytes_;
    std::unique_ptr<cpu_set_t, Release> set_;
};

// The processors the calling thread may run on, by the kernel's numbers, lowest first.
std::vector<int> AllowedProcessors();

// The processor the calling thread runs on now, -1 when the kernel does not say.
int CurrentProcessor();

// Moves the calling thread to the processor and frees it again to run on every processor it was
// allowed: the kernel leaves a freed thread where it is until its scheduler moves it. A processor
// the kernel refuses leaves the thread where it was.
void MoveToProcessor(int processor);

// Keeps the calling thread on the given processors for the lifetime of this object, then gives it
// back the processors it was allowed before. Threads and processes it starts meanwhile inherit
// the set. None given, or a set the kernel refuses, leaves the thread as it was (Bound() says so).
class BoundToProcessors {
public:
    explicit BoundToProcessors(const std::vector<int>& processors);
    ~BoundToProcessors();
    BoundToProcessors(const BoundToProcessors&) = delete;
    BoundToProcessors& operator=(const BoundToProcessors&) = delete;

    bool Bound() const { return bound_; }
    // The processors the thread was allowed before it was bound (when Bound()).
    const std::optional<ProcessorSet>& Allowed() const { return allowed_; }

private:
    std::optional<ProcessorSet> allowed_;
    bool bound_ = false;
};

// Keeps every thread of this process on the given processors for the lifetime of this object: the
// calling thread, those already running (a renderer's helpers, a pool's threads) and, by
// inheritance, those started meanwhile. Afterwards each thread that was running gets back the
// processors it was allowed, and those started meanwhile the calling thread's. Bound() is false,
// and nothing changed, when the kernel refuses the set for the calling thread.
class ProcessBoundToProcessors {
public:
    explicit ProcessBoundToProcessors(const std::vector<int>& processors);
    ~ProcessBoundToProcessors();
    ProcessBoundToProcessors(const ProcessBoundToProcessors&) = delete;
    ProcessBoundToProcessors& operator=(const ProcessBoundToProcessors&) = delete;

    bool Bound() const { return caller_.Bound(); }

private:
    struct Kept {
        pid_t thread;
        ProcessorSet allowed;
    };
    BoundToProcessors caller_;
    std::optional<ProcessorSet> bound_;
    std::vector<Kept> others_;
};

// Keeps the calling thread on one processor for the lifetime of this object, then gives it back
// the processors it was allowed before. A processor the kernel refuses leaves the thread where it
// was (Pinned() says so).
class PinnedToProcessor {
public:
    explicit PinnedToProcessor(int processor);
    ~PinnedToProcessor();
    PinnedToProcessor(const PinnedToProcessor&) = delete;
    PinnedToProcessor& operator=(const PinnedToProcessor&) = delete;

    bool Pinned() const { return bound_.Bound(); }

private:
    BoundToProcessors bound_;
};

}  // namespace tarvok
