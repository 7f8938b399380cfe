/*
 * Decides which processor each thread of the scaling test gets and which thread counts are
 * measured. PlaceThreads groups the logical processors into cores, sorts the cores by speed and
 * deals out one thread per core in each round. A step with n threads can then use the first n
 * entries of the order.
 */
#include "cpu/cores_placement.h"

#include <algorithm>
#include <map>
#include <utility>

namespace tarvok {

ThreadPlacement PlaceThreads(const std::vector<LogicalProcessor>& processors)
{
    struct Core {
        int capacity = 0;
        std::vector<int> threads;  // lowest number first
    };
    // The key includes the package because core numbers can repeat from one package to the next.
    std::map<std::pair<int, int>, Core> byCore;
    for (const LogicalProcessor& processor : processors) {
        Core& core = byCore[{processor.package, processor.core}];
        core.capacity = std::max(core.capacity, processor.capacity);
        core.threads.push_back(processor.number);
    }
    std::vector<Core> cores;
    for (auto& [key, core] : byCore) {
        std::sort(core.threads.begin(), core.threads.end());
        cores.push_back(std::move(core));
    }
    // Fastest first; among equals the one with the lowest processor number.
    std::stable_sort(cores.begin(), cores.end(), [](const Core& a, const Core& b) {
        if (a.capacity != b.capacity) return a.capacity > b.capacity;
        return a.threads.front() < b.threads.front();
    });

    ThreadPlacement placement;
    placement.cores = static_cast<int>(cores.size());
    if (cores.empty()) return placement;
    const int fastest = cores.front().capacity;
    std::size_t round = 0;
    bool more = true;
    // Fast cores {0,1} and {2,3} with slower cores {4} and {5} give the order 0, 2, 4, 5, 1, 3, so
    // slowerCoresFrom is 3 and secondThreadsFrom is 5. A round that finds no thread ends the loop.
    while (more) {
        more = false;
        for (const Core& core : cores) {
            if (round >= core.threads.size()) continue;
            more = true;
            placement.order.push_back(core.threads[round]);
            const int count = static_cast<int>(placement.order.size());
            if (round == 0 && core.capacity < fastest && placement.slowerCoresFrom == 0) placement.slowerCoresFrom = count;
            if (round == 1 && placement.secondThreadsFrom == 0) placement.secondThreadsFrom = count;
        }
        ++round;
    }
    return placement;
}

std::vector<int> ThreadSteps(int processors)
{
    std::vector<int> steps;
    // The strict comparison keeps the last count from appearing twice: 8 gives 1, 2, 4, 8 and 6
    // gives 1, 2, 4, 6. Zero or less gives no steps.
    for (int threads = 1; threads < processors; threads *= 2) steps.push_back(threads);
    if (processors >= 1) steps.push_back(processors);
    return steps;
}

}  // namespace tarvok
