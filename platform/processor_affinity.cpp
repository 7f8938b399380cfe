/*
 * Reads which processors a thread may run on, changes that set and gives the old one back when a
 * scope ends. ProcessorSet owns the kernel's mask, and the other classes work through it.
 * BoundToProcessors saves the calling thread's set before applying a new one; PinnedToProcessor is
 * the same for one processor, and ProcessBoundToProcessors extends it to the process's other
 * threads. The restoring destructors act on the thread that runs them, so these objects must end
 * on the thread that made them, nested ones in reverse order.
 */
#include "platform/processor_affinity.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>
#include <new>

namespace tarvok {
namespace {

// Beyond this many processors the kernel's answer is no longer believed to be a matter of size.
constexpr int kMostProcessors = 1 << 22;

int ConfiguredProcessors()
{
    const long configured = sysconf(_SC_NPROCESSORS_CONF);
    // sysconf gives -1 on failure; the 1 returned then is only a lower bound, which OfThread
    // raises to CPU_SETSIZE.
    return configured > 0 && configured < kMostProcessors ? static_cast<int>(configured) : 1;
}

}  // namespace

ProcessorSet::ProcessorSet(int count)
    : count_(std::max(count, 1)), bytes_(CPU_ALLOC_SIZE(count_)), set_(CPU_ALLOC(count_))
{
    if (!set_) throw std::bad_alloc();
    // CPU_ALLOC does not clear its memory, so without this the set would start with stray members.
    CPU_ZERO_S(bytes_, set_.get());
}

std::optional<ProcessorSet> ProcessorSet::OfCallingThread() { return OfThread(0); }

std::optional<ProcessorSet> ProcessorSet::OfThread(pid_t thread)
{
    // Doubles the room on each EINVAL, for example 1024, 2048, 4096. ConfiguredProcessors stays
    // below the limit, so at least one size is tried.
    for (int count = std::max(CPU_SETSIZE, ConfiguredProcessors()); count <= kMostProcessors; count *= 2) {
        ProcessorSet set(count);
        if (sched_getaffinity(thread, set.bytes_, set.set_.get()) == 0) return set;
        // Any other error, such as a thread that has ended, would not go away with a larger mask.
        if (errno != EINVAL) return std::nullopt;
    }
    return std::nullopt;
}

void ProcessorSet::Add(int processor)
{
    // The check comes before the cast, which would turn a negative number into a huge index.
    if (processor >= 0 && processor < count_) CPU_SET_S(static_cast<std::size_t>(processor), bytes_, set_.get());
}

bool ProcessorSet::Has(int processor) const
{
    return processor >= 0 && processor < count_ && CPU_ISSET_S(static_cast<std::size_t>(processor), bytes_, set_.get());
}

// Lists numbers only, not the room, so operator== finds {2,3} equal in sets sized for 1024 and
// 2048.
std::vector<int> ProcessorSet::Members() const
{
    std::vector<int> processors;
    for (int processor = 0; processor < count_; ++processor) {
        if (Has(processor)) processors.push_back(processor);
    }
    return processors;
}

bool ProcessorSet::ApplyToCallingThread() const { return ApplyToThread(0); }

bool ProcessorSet::ApplyToThread(pid_t thread) const { return sched_setaffinity(thread, bytes_, set_.get()) == 0; }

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

namespace {

// This process's threads but the calling one, by the kernel's ids.
std::vector<pid_t> OtherThreads()
{
    std::vector<pid_t> threads;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const std::string name = entry.path().filename().string();
        pid_t thread = 0;
        const auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), thread);
        if (failed == std::errc() && end == name.data() + name.size() && thread != gettid()) threads.push_back(thread);
    }
    return threads;
}

}  // namespace

ProcessBoundToProcessors::ProcessBoundToProcessors(const std::vector<int>& processors) : caller_(processors)
{
    if (!caller_.Bound()) return;
    // Read back instead of built from the list, since the kernel drops processors that do not
    // exist: asked for 2, 3 and 99 on eight processors, it keeps 2 and 3. The destructor compares
    // with this effective set.
    bound_ = ProcessorSet::OfCallingThread();
    if (!bound_) return;
    for (const pid_t thread : OtherThreads()) {
        // A thread that ended meanwhile, or one the kernel does not let us move, is left as it is.
        std::optional<ProcessorSet> allowed = ProcessorSet::OfThread(thread);
        // Only threads that were really changed are recorded, each with the set read before the
        // change.
        if (allowed && bound_->ApplyToThread(thread)) others_.push_back({thread, std::move(*allowed)});
    }
}

ProcessBoundToProcessors::~ProcessBoundToProcessors()
{
    if (!bound_) return;
    for (const Kept& kept : others_) kept.allowed.ApplyToThread(kept.thread);
    // caller_ is a member, so its own destructor gives the calling thread its set back only after
    // this body has run; the saved set can still be read here.
    const std::optional<ProcessorSet>& callers = caller_.Allowed();
    for (const pid_t thread : OtherThreads()) {
        const bool kept = std::any_of(others_.begin(), others_.end(), [thread](const Kept& k) { return k.thread == thread; });
        if (kept || !callers) continue;
        // Started meanwhile with the bound set: the processors the calling thread gets back. One
        // that chose its own set keeps it.
        if (const std::optional<ProcessorSet> now = ProcessorSet::OfThread(thread); now && *now == *bound_) callers->ApplyToThread(thread);
    }
}

PinnedToProcessor::PinnedToProcessor(int processor) : bound_(processor < 0 ? std::vector<int>{} : std::vector<int>{processor}) {}

PinnedToProcessor::~PinnedToProcessor() = default;

BoundToProcessors::BoundToProcessors(const std::vector<int>& processors)
{
    // One negative number rejects the whole list, while Add alone would just skip it.
    if (processors.empty() || std::any_of(processors.begin(), processors.end(), [](int p) { return p < 0; })) return;
    allowed_ = ProcessorSet::OfCallingThread();
    // Without a known former set there would be nothing to give back, so the thread is not bound.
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
