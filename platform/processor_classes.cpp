/*
 * Groups processors by capacity into classes and picks which of them to read one by one.
 * ReadProcessorClasses takes the topology from the kernel's files and hands it to
 * ClassesOfProcessors, whose result ProcessorsToRead then samples.
 */
#include "platform/processor_classes.h"

#include <algorithm>
#include <map>

namespace tarvok {

std::vector<ProcessorClass> ClassesOfProcessors(const std::vector<LogicalProcessor>& processors, std::size_t mostClasses)
{
    // Sorted by descending capacity, so the classes come out fastest first.
    std::map<int, std::vector<int>, std::greater<>> byCapacity;
    for (const LogicalProcessor& processor : processors) byCapacity[processor.capacity].push_back(processor.number);
    std::vector<ProcessorClass> classes;
    for (auto& [capacity, numbers] : byCapacity) {
        // With mostClasses 2 and capacities 1024, 700 and 400, the processors of 400 join the
        // class of 700, which keeps its capacity. A limit of 0 still gives one class.
        if (!classes.empty() && classes.size() >= mostClasses) {
            std::vector<int>& last = classes.back().processors;
            last.insert(last.end(), numbers.begin(), numbers.end());
        } else {
            classes.push_back({capacity, std::move(numbers)});
        }
    }
    for (ProcessorClass& found : classes) {
        // Merged groups were appended one after another, so the order is restored here; unique
        // needs it to find repeated numbers.
        std::sort(found.processors.begin(), found.processors.end());
        found.processors.erase(std::unique(found.processors.begin(), found.processors.end()), found.processors.end());
    }
    return classes;
}

std::vector<ProcessorClass> ReadProcessorClasses(const SystemFiles& files, const std::vector<int>& processors, std::size_t mostClasses)
{
    return ClassesOfProcessors(ReadProcessorTopology(files, processors), mostClasses);
}

std::vector<int> ProcessorsToRead(const std::vector<ProcessorClass>& classes)
{
    std::size_t total = 0;
    for (const ProcessorClass& found : classes) total += found.processors.size();
    std::vector<int> chosen;
    for (const ProcessorClass& found : classes) {
        const std::vector<int>& all = found.processors;
        // The limit counts all classes together. Past it, a class of 16 gives the positions 0, 5,
        // 10 and 15; sampled classes have more than four members, so no position repeats.
        if (total <= kMostProcessorsReadEach || all.size() <= kSampledPerClass) {
            chosen.insert(chosen.end(), all.begin(), all.end());
            continue;
        }
        // The first and the last and evenly between: on most machines the first threads of the
        // cores come first and their second threads after them, so both are read.
        for (std::size_t i = 0; i < kSampledPerClass; ++i) chosen.push_back(all[i * (all.size() - 1) / (kSampledPerClass - 1)]);
    }
    // The classes were walked by speed, not by number.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

}  // namespace tarvok
