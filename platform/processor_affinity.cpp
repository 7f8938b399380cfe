#include "platform/processor_affinity.h"

namespace tarvok {

std::vector<int> AllowedProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return {};
    std::vector<int> processors;
    for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
        if (CPU_ISSET(processor, &allowed)) processors.push_back(processor);
    }
    return processors;
}

int CurrentProcessor() { return sched_getcpu(); }

void MoveToProcessor(int processor)
{
    // Pinning migrates the thread at once; the pin's end gives the other processors back.
    const PinnedToProcessor moved(processor);
}

PinnedToProcessor::PinnedToProcessor(int processor)
{
    CPU_ZERO(&allowed_);
    if (processor < 0 || processor >= CPU_SETSIZE || sched_getaffinity(0, sizeof(allowed_), &allowed_) != 0) return;
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(processor, &only);
    pinned_ = sched_setaffinity(0, sizeof(only), &only) == 0;
}

PinnedToProcessor::~PinnedToProcessor()
{
    if (pinned_) sched_setaffinity(0, sizeof(allowed_), &allowed_);
}

}  // namespace tarvok
