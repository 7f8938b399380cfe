#include "platform/processor_affinity.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace tarvok {
namespace {

// Beyond this many processors the kernel's answer is no longer believed to be a matter of size.
constexpr int kMostProcessors = 1 << 22;

int ConfiguredProcessors()
{
    const long configured = sysconf(_SC_NPROCESSORS_CONF);
    return configured > 0 && configured < kMostProcessors ? static_cast<int>(configured) : 1;
}

}  // namespace

ProcessorSet::ProcessorSet(int count)
    : count_(std::max(count, 1)), bytes_(CPU_ALLOC_SIZE(count_)), set_(CPU_ALLOC(count_))
{
    if (!set_) throw std::bad_alloc();
    CPU_ZERO_S(bytes_, set_.get());
}

std::optional<ProcessorSet> ProcessorSet::OfCallingThread()
{
    for (int count = std::max(CPU_SETSIZE, ConfiguredProcessors()); count <= kMostProcessors; count *= 2) {
        ProcessorSet set(count);
        if (sched_getaffinity(0, set.bytes_, set.set_.get()) == 0) return set;
        if (errno != EINVAL) return std::nullopt;
    }
    return std::nullopt;
}

void ProcessorSet::Add(int processor)
{
    if (processor >= 0 && processor < count_) CPU_SET_S(static_cast<std::size_t>(processor), bytes_, set_.get());
}

bool ProcessorSet::Has(int processor) const
{
    return processor >= 0 && processor < count_ && CPU_ISSET_S(static_cast<std::size_t>(processor), bytes_, set_.get());
}

std::vector<int> ProcessorSet::Members() const
{
    std::vector<int> processors;
    for (int processor = 0; processor < count_; ++processor) {
        if (Has(processor)) processors.push_back(processor);
    }
    return processors;
}

bool ProcessorSet::ApplyToCallingThread() const { return sched_setaffinity(0, bytes_, set_.get()) == 0; }

std::vector<int> AllowedProcessors()
{
    const std::optional<ProcessorSet> allowed = ProcessorSet::OfCallingThread();
    return allowed ? allowed->Members() : std::vector<int>{};
}

int CurrentProcessor() { return sched_getcpu(); }

void MoveToProcessor(int processor)
{
    // Pinning migrates the thread at once; the pin's end gives the other processors back.
    const PinnedToProcessor moved(processor);
}

PinnedToProcessor::PinnedToProcessor(int processor) : bound_(processor < 0 ? std::vector<int>{} : std::vector<int>{processor}) {}

PinnedToProcessor::~PinnedToProcessor() = default;

BoundToProcessors::BoundToProcessors(const std::vector<int>& processors)
{
    if (processors.empty() || std::any_of(processors.begin(), processors.end(), [](int p) { return p < 0; })) return;
    allowed_ = ProcessorSet::OfCallingThread();
    if (!allowed_) return;
    const int highest = *std::max_element(processors.begin(), processors.end());
    ProcessorSet only(std::max(highest + 1, CPU_SETSIZE));
    for (const int processor : processors) only.Add(processor);
    bound_ = only.ApplyToCallingThread();
}

BoundToProcessors::~BoundToProcessors()
{
    if (bound_) allowed_->ApplyToCallingThread();
}

}  // namespace tarvok
