#pragma once
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tarvok {

// Where a thread or process ran last, and how often the scheduler has moved it between processors
// so far. A machine whose processors are not equally fast at a time (a virtual machine's processors
// are threads of its host, each sharing a core with whatever else the host runs) slows only the
// work on the slow one, so what a workload's speed is compared with must be read where it ran.
struct ProcessorPlace {
    int processor = -1;
    std::uint64_t migrations = 0;
    bool operator==(const ProcessorPlace&) const = default;
};

class SystemFiles;

// The place of a task under /proc ("thread-self", "1234"), read through the given files.
std::optional<ProcessorPlace> PlaceOfTask(const SystemFiles& files, const std::string& task);

// The calling thread's place; nothing when the kernel does not say (no scheduler statistics).
std::optional<ProcessorPlace> PlaceOfThisThread();

// The place of a process's main thread, also of one that has ended and is not yet reaped: its last
// processor is then the one it ended on.
std::optional<ProcessorPlace> PlaceOfProcess(pid_t pid);

}  // namespace tarvok
