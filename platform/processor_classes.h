#pragma once
#include <cstddef>
#include <vector>

#include "platform/processor_topology.h"

namespace tarvok {

// The processors of one speed: the performance or the efficiency cores of a hybrid processor, the
// big or the little cluster of an ARM machine. A machine of equal cores has one class.
struct ProcessorClass {
    int capacity = 1024;          // as LogicalProcessor::capacity, 1024 the fastest
    std::vector<int> processors;  // by the kernel's numbers, lowest first
    bool operator==(const ProcessorClass&) const = default;
};

// The classes of the given processors, fastest first, by their capacity; beyond mostClasses (a
// machine where each processor tells a capacity of its own) the slowest count with the last.
std::vector<ProcessorClass> ClassesOfProcessors(const std::vector<LogicalProcessor>& processors, std::size_t mostClasses);

// The classes of the given processors (those the process may use) as the kernel's files tell them
// (ReadProcessorTopology).
std::vector<ProcessorClass> ReadProcessorClasses(const SystemFiles& files, const std::vector<int>& processors, std::size_t mostClasses);

// Above this many processors, readings on each processor take too long before every workload (a
// reading is about 17 ms): only a sample of each class is read.
inline constexpr std::size_t kMostProcessorsReadEach = 16;
inline constexpr std::size_t kSampledPerClass = 4;

// The processors to read one by one: all of them up to kMostProcessorsReadEach, else up to
// kSampledPerClass of each class, spread evenly over its processors; lowest first.
std::vector<int> ProcessorsToRead(const std::vector<ProcessorClass>& classes);

}  // namespace tarvok
