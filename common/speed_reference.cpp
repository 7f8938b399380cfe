#include "common/speed_reference.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "common/record_limits.h"
#include "platform/processor_affinity.h"
#include "platform/processor_classes.h"
#include "platform/system_root.h"
#include "platform/tick_source.h"

namespace tarvok {
namespace {

// Rounds over the two tables: about 4 ms on a processor of 3 GHz. Changing the work makes
// readings of different versions incomparable.
constexpr std::uint32_t kKernelRounds = 12000;
constexpr std::size_t kTableSize = 256;
constexpr std::size_t kTimingsPerReading = 5;

SpeedReference* installed = nullptr;

}  // namespace

std::uint64_t RunReferenceKernel()
{
    std::array<std::uint32_t, kTableSize> integers{};
    std::array<float, kTableSize> fractions{};
    std::uint32_t seed = 2463534242u;
    for (std::size_t i = 0; i < kTableSize; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        integers[i] = seed;
        fractions[i] = static_cast<float>(seed & 0xFFFFu) / 65536.0f;
    }
    std::uint64_t sum = 0;
    float total = 0;
    for (std::uint32_t round = 0; round < kKernelRounds; ++round) {
        for (std::size_t i = 0; i < kTableSize; ++i) {
            std::uint32_t value = integers[i] * 2654435761u + round;
            value ^= value >> 15;
            integers[i] = value;
            // A chain of dependent additions: the floating-point unit's latency, not its width.
            const float fraction = fractions[i] * 0.999f + static_cast<float>(value & 1023u) * 9.765625e-7f;
            fractions[i] = fraction;
            total += fraction;
        }
        sum += integers[round % kTableSize];
    }
    return sum ^ std::bit_cast<std::uint32_t>(total);
}

namespace {

// The fastest of five timings: an interrupt, another thread's time slice or a busy sibling thread
// of the same core for a moment slows one timing; a processor that is slower for a while (heat,
// the end of a boost, other programs on every processor) slows all five.
template <typename Kernel>
double FastestTimingUs(Kernel&& kernel)
{
    double fastest = 0;
    for (std::size_t timing = 0; timing < kTimingsPerReading; ++timing) {
        const TickReading start = TickCountWithMicros();
        const std::uint64_t result = kernel();
        const TickReading end = TickCountWithMicros();
        // The result must be computed although nothing reads it.
        asm volatile("" : : "r"(result));
        const auto us = static_cast<double>(static_cast<std::uint32_t>(end.us - start.us));
        fastest = timing == 0 ? us : std::min(fastest, us);
    }
    return fastest;
}

}  // namespace

template <typename Kernel>
double KernelSpeedReference::WarmReadingUs(Kernel&& kernel)
{
    // The first reading of all counts as one after a pause: before a test the process waited for
    // the user or the conditions check.
    if (!lastReading_ || PausedBetween(*lastReading_, MarkActivity())) WarmUpProcessors(warmUp_);
    const double us = FastestTimingUs(std::forward<Kernel>(kernel));
    lastReading_ = MarkActivity();
    return us;
}

double KernelSpeedReference::ReadUs() { return WarmReadingUs(RunReferenceKernel); }

std::optional<double> KernelSpeedReference::ReadKindUs(ReferenceKind kind)
{
    return WarmReadingUs([kind] { return RunKindKernel(kind); });
}

namespace {

// A reading pinned to each of the given processors in turn. Freed after the last one the thread
// would stay on the last processor read; it goes back to the one it was on, so the next work
// starts where the scheduler had put it.
template <typename Read>
std::vector<ProcessorReading> OnProcessors(const std::vector<int>& processors, Read&& read)
{
    const int original = CurrentProcessor();
    std::vector<ProcessorReading> readings;
    for (const int processor : processors) {
        const PinnedToProcessor pinned(processor);
        if (pinned.Pinned()) readings.push_back({processor, read()});
    }
    if (original >= 0) MoveToProcessor(original);
    return readings;
}

}  // namespace

std::vector<ProcessorReading> KernelSpeedReference::ReadOnProcessorsUs(const std::vector<int>& processors)
{
    return OnProcessors(processors, [this] { return ReadUs(); });
}

std::vector<int> ProcessorsToReadNow()
{
    std::vector<int> allowed = AllowedProcessors();
    // Up to that many every processor is read, and the classes need not be known.
    if (allowed.size() <= kMostProcessorsReadEach) return allowed;
    // Reading the classes costs some 2 ms at 64 processors and 80 ms at 1024
    // (tarvok_class_readings_bench): they are read once for each set of allowed processors, not
    // before every workload. Only the drivers' thread takes these readings.
    static std::vector<int> readFor;
    static std::vector<int> sampled;
    if (allowed != readFor) {
        const RootedSystemFiles files(SystemRoot());
        sampled = ProcessorsToRead(ReadProcessorClasses(files, allowed, kMostProcessorClasses));
        readFor = std::move(allowed);
    }
    return sampled;
}

std::vector<ProcessorReading> KernelSpeedReference::ReadKindEachProcessorUs(ReferenceKind kind)
{
    return OnProcessors(ProcessorsToReadNow(), [this, kind] { return *ReadKindUs(kind); });
}

std::optional<double> KernelSpeedReference::ReadKindOnProcessorUs(ReferenceKind kind, int processor)
{
    const std::vector<ProcessorReading> readings = OnProcessors({processor}, [this, kind] { return *ReadKindUs(kind); });
    if (readings.empty()) return std::nullopt;
    return readings.front().us;
}

std::optional<ProcessorPlace> KernelSpeedReference::ReadPlace(const std::vector<pid_t>& children)
{
    return children.empty() ? PlaceOfThisThread() : PlaceOfProcess(children.back());
}

std::vector<ProcessorReading> SpeedReference::ReadKindEachProcessorUs(ReferenceKind kind)
{
    if (const std::optional<double> us = ReadKindUs(kind)) return {{-1, *us}};
    return {};
}

KindReadingsBefore ReadKindBefore(SpeedReference& reference, ReferenceKind kind)
{
    // The place last: reading each processor moves the thread, and back.
    KindReadingsBefore before{reference.ReadKindEachProcessorUs(kind), std::nullopt};
    before.place = reference.ReadPlace({});
    return before;
}

void AppendKindReadings(SpeedReference& reference, ReferenceKind kind, const KindReadingsBefore& before,
                        const std::vector<pid_t>& children, std::vector<double>& kindUs)
{
    // A program the workload ran starts where the kernel puts it (on a machine of two processors
    // mostly the one this thread is not on), and its start is not counted as a move.
    std::optional<int> ranOn;
    if (const std::optional<ProcessorPlace> after = reference.ReadPlace(children)) {
        const bool stayed = children.empty() ? before.place && before.place->migrations == after->migrations : after->migrations == 0;
        if (stayed) ranOn = after->processor;
    }
    const auto there = std::find_if(before.readings.begin(), before.readings.end(),
                                    [&](const ProcessorReading& reading) { return ranOn && reading.processor == *ranOn; });
    if (there != before.readings.end()) {
        if (const std::optional<double> us = reference.ReadKindOnProcessorUs(kind, *ranOn)) {
            kindUs.insert(kindUs.end(), {there->us, *us});
            return;
        }
    }
    const std::vector<ProcessorReading> after = reference.ReadKindEachProcessorUs(kind);
    std::optional<std::pair<double, double>> slowest;
    for (const ProcessorReading& was : before.readings) {
        for (const ProcessorReading& is : after) {
            if (is.processor != was.processor) continue;
            if (!slowest || std::min(was.us, is.us) > std::min(slowest->first, slowest->second)) slowest = {{was.us, is.us}};
        }
    }
    if (slowest) kindUs.insert(kindUs.end(), {slowest->first, slowest->second});
}

std::optional<ProcessorWait> KernelSpeedReference::ReadProcessorWait(const std::vector<pid_t>& children)
{
    return SystemProcessorWait().ReadProcess(children, DisplayServerProcess());
}

void AppendWorkloadWait(std::vector<double>& waits, const std::optional<ProcessorWait>& before,
                        const std::optional<ProcessorWait>& after, std::vector<double>* throttledMs)
{
    if (!before || !after) return;
    const ProcessorWait during = *after - *before;
    if (throttledMs != nullptr && during.quota) throttledMs->push_back(static_cast<double>(during.quotaThrottledNs) / 1e6);
    waits.insert(waits.end(), {static_cast<double>(during.runNs) / 1e6, static_cast<double>(during.waitNs) / 1e6,
                               static_cast<double>(during.involuntarySwitches), static_cast<double>(during.stealTicks),
                               static_cast<double>(during.busyTicks), static_cast<double>(during.displayNs) / 1e6,
                               during.IdleProcessors()});
}

SpeedReference* InstalledSpeedReference() { return installed; }

ScopedSpeedReference::ScopedSpeedReference(SpeedReference& reference) : previous_(installed) { installed = &reference; }

ScopedSpeedReference::~ScopedSpeedReference() { installed = previous_; }

}  // namespace tarvok
