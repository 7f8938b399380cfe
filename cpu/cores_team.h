#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/processor_wait.h"

namespace tarvok {

// One thread's own copy of a workload: everything it works on is made by the factory before the
// clock starts, and each call does one unit of work on it alone.
class CopyWork {
public:
    virtual ~CopyWork() = default;
    virtual void RunUnit() = 0;
};
using CopyWorkFactory = std::function<std::unique_ptr<CopyWork>()>;

// One task that the threads share: stages of parts, every part of a stage done before any part
// of the next stage begins. The threads take the parts in turn; a part touches only its own share
// of the task's data.
class SharedWork {
public:
    virtual ~SharedWork() = default;
    virtual int Stages() const { return 1; }
    virtual int Parts(int stage) const = 0;
    virtual void RunPart(int stage, int part) = 0;
};

// What a team of threads did in one step.
struct TeamRun {
    double unitsPerSecond = 0;  // copies: units of all threads; shared: whole tasks
    // Summed over the threads from just after the common start to their end; nothing when the
    // kernel keeps no scheduler statistics.
    std::optional<ProcessorWait> wait;
};

// Runs one thread per processor in `processors` (the calling thread is the first), each pinned to
// its processor. Copies: every thread makes its own copy, then all start together and each does
// units until the first one that ends more than windowMs after its start; the step's rate is the
// sum of the threads' own units per second. Shared: the threads work on the task's parts until
// the first task that ends more than windowMs after the start. A stop request or a unit that
// fails on any thread makes every thread leave after its current unit; a failure is thrown again
// (std::runtime_error with its message) once all have ended, a stop as TestStopped.
TeamRun RunCopies(const CopyWorkFactory& make, const std::vector<int>& processors, std::uint32_t windowMs,
                  const ProcessorWaitReader& waits);
TeamRun RunShared(SharedWork& work, const std::vector<int>& processors, std::uint32_t windowMs, const ProcessorWaitReader& waits);

}  // namespace tarvok
