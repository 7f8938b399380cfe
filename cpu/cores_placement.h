#pragma once
#include <vector>

#include "platform/processor_topology.h"

namespace tarvok {

// Where the thread-scaling test puts its threads: thread i runs on order[i]. First one thread on
// each of the fastest cores, then one on each slower core of a hybrid processor, then the second
// threads of the cores (and further ones), each round fastest cores first.
struct ThreadPlacement {
    std::vector<int> order;
    int cores = 0;
    // The thread count from which on a slower core or a core's second thread is in use; 0 when
    // the machine has none.
    int slowerCoresFrom = 0;
    int secondThreadsFrom = 0;
};

ThreadPlacement PlaceThreads(const std::vector<LogicalProcessor>& processors);

// The thread counts of the steps: 1, 2, 4, 8, ... below the number of processors, and that number
// itself.
std::vector<int> ThreadSteps(int processors);

}  // namespace tarvok
