#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "common/kind_references.h"
#include "common/warm_up.h"
#include "common/workload_marks.h"
#include "platform/process.h"
#include "platform/processor_place.h"
#include "platform/processor_wait.h"

namespace tarvok {

// The speed reference: a small fixed piece of integer and floating-point work on 2 KiB (it stays
// in the first-level cache), about 3 ms long on a current processor, timed just before and just
// after each timed workload and never inside one. When it takes longer after a workload than
// before, the processor itself slowed down (heat, a boost that ended, other programs, a virtual
// machine's host), and the workload's score with it. No score reads the readings.

// One run of the kernel; the result only keeps the compiler from leaving the work out.
std::uint64_t RunReferenceKernel();

// One reading of a kind's reference on one processor, by the kernel's number (-1: wherever the
// calling thread ran).
struct ProcessorReading {
    int processor = -1;
    double us = 0;
    bool operator==(const ProcessorReading&) const = default;
};

// Where the test drivers take their readings from. The program installs the kernel below; tests
// install their own readings. Without one installed the drivers take no readings.
class SpeedReference {
public:
    virtual ~SpeedReference() = default;
    // One reading on the calling thread, in microseconds.
    virtual double ReadUs() = 0;
    // One reading on each of the given processors in their order, a processor the thread may not
    // run on left out: the thread is pinned to each in turn, then released on the processor it was
    // on before.
    virtual std::vector<ProcessorReading> ReadOnProcessorsUs(const std::vector<int>& processors) = 0;
    // What this process's threads and the given ended child processes have waited for a processor
    // so far (a few file reads, no timing); nothing when it cannot be told.
    virtual std::optional<ProcessorWait> ReadProcessorWait(const std::vector<pid_t>& /*children*/) { return std::nullopt; }
    // One reading of the reference of the given kind on the calling thread, in microseconds;
    // nothing when this reference has none.
    virtual std::optional<double> ReadKindUs(ReferenceKind /*kind*/) { return std::nullopt; }
    // A reading of the kind on each processor the thread may run on (above 16 processors a few of
    // each class, ProcessorsToRead), the thread released on the processor it was on; by default
    // the one reading on the calling thread, its processor unknown.
    virtual std::vector<ProcessorReading> ReadKindEachProcessorUs(ReferenceKind kind);
    // A reading of the kind on the given processor, the thread put back where it was; by default
    // the reading on the calling thread.
    virtual std::optional<double> ReadKindOnProcessorUs(ReferenceKind kind, int /*processor*/) { return ReadKindUs(kind); }
    // Where a workload ran: the last of the given ended child processes (the program it ran), or
    // the calling thread when there is none; nothing when it cannot be told.
    virtual std::optional<ProcessorPlace> ReadPlace(const std::vector<pid_t>& /*children*/) { return std::nullopt; }
};

// The kernel timed through the tick source's microsecond reading: a reading is the fastest of
// five timings back to back (about 17 ms). The first reading after a pause of the process comes
// after a warm-up of the processors (none when the given warm-up is zero). One thread reads at a
// time.
class KernelSpeedReference final : public SpeedReference {
public:
    explicit KernelSpeedReference(std::chrono::milliseconds warmUpAfterPause = kWarmUpAfterPause) : warmUp_(warmUpAfterPause) {}
    double ReadUs() override;
    std::vector<ProcessorReading> ReadOnProcessorsUs(const std::vector<int>& processors) override;
    std::optional<ProcessorWait> ReadProcessorWait(const std::vector<pid_t>& children) override;
    // The fastest of five timings of the kind's work, like ReadUs.
    std::optional<double> ReadKindUs(ReferenceKind kind) override;
    std::vector<ProcessorReading> ReadKindEachProcessorUs(ReferenceKind kind) override;
    std::optional<double> ReadKindOnProcessorUs(ReferenceKind kind, int processor) override;
    std::optional<ProcessorPlace> ReadPlace(const std::vector<pid_t>& children) override;

private:
    template <typename Kernel>
    double WarmReadingUs(Kernel&& kernel);

    std::chrono::milliseconds warmUp_;
    std::optional<ActivityMark> lastReading_;
};

// The processors the calling thread may run on, to be read one by one: all of them up to 16, else
// a few of each class as the kernel's files below the system root tell the classes.
std::vector<int> ProcessorsToReadNow();

// The installed reference; nullptr when there is none.
SpeedReference* InstalledSpeedReference();

// Installs a reference for the lifetime of this object, then puts the previous one back.
class ScopedSpeedReference {
public:
    explicit ScopedSpeedReference(SpeedReference& reference);
    ~ScopedSpeedReference();
    ScopedSpeedReference(const ScopedSpeedReference&) = delete;
    ScopedSpeedReference& operator=(const ScopedSpeedReference&) = delete;

private:
    SpeedReference* previous_;
};

// What a workload did on the processors, as seven values in a series: milliseconds running,
// milliseconds waiting for a processor while ready to run, involuntary context switches, the
// machine's steal time and the machine's busy time (all processors, every program), both in the
// kernel's ticks, the milliseconds the display server ran (0 without one) and how many of the
// machine's processors stood idle on average. Nothing is appended when either reading is missing.
// Where a control group's processor quota applies, the milliseconds it held the group back during
// the workload go to `throttledMs`, one value per workload, when it is given.
inline constexpr std::size_t kWaitValuesPerWorkload = 7;
void AppendWorkloadWait(std::vector<double>& waits, const std::optional<ProcessorWait>& before,
                        const std::optional<ProcessorWait>& after, std::vector<double>* throttledMs = nullptr);

// Where the readings around one workload go: the speed reference's and the reference of the
// workload's kind (before, after), what the workload waited for a processor and, under a quota,
// what the quota held it back.
struct ReadingsAround {
    std::vector<double>& speedUs;
    std::vector<double>& waits;
    std::vector<double>& kindUs;
    ReferenceKind kind;
    std::vector<double>* throttledMs = nullptr;  // the quota's hold around the workload; none when not asked for
};

// The kind's readings before a workload: one on each processor, and where the calling thread is.
struct KindReadingsBefore {
    std::vector<ProcessorReading> readings;
    std::optional<ProcessorPlace> place;
};
KindReadingsBefore ReadKindBefore(SpeedReference& reference, ReferenceKind kind);

// Appends the kind's readings before and after a workload on the processor it ran on: the one its
// program (the last of the children) or the calling thread ended on, when it never moved. One that
// moved, or of which it cannot be told, appends the readings of the processor that was slowest,
// so that a slow processor it may have run on is not missed. Nothing without readings.
void AppendKindReadings(SpeedReference& reference, ReferenceKind kind, const KindReadingsBefore& before,
                        const std::vector<pid_t>& children, std::vector<double>& kindUs);

// Runs a timed workload between two readings of the installed reference and of the reference of
// its kind on the processor it ran on, and appends them (before, after); with no reference
// installed it only runs the workload. Just inside those readings, and outside the workload's
// clock, it reads what the process waited for a processor, the programs the workload ran and
// waited for included (they are reaped only after that reading), and appends the difference. Installed workload marks (the
// energy counters) are read closest to the workload, inside all of those readings.
template <typename Workload>
void BetweenReferenceReadings(const ReadingsAround& into, Workload&& workload)
{
    SpeedReference* reference = InstalledSpeedReference();
    KindReadingsBefore kindBefore;
    if (reference != nullptr) {
        into.speedUs.push_back(reference->ReadUs());
        kindBefore = ReadKindBefore(*reference, into.kind);
    }
    const EndedChildrenKept children;
    const std::optional<ProcessorWait> before = reference != nullptr ? reference->ReadProcessorWait({}) : std::nullopt;
    WorkloadMarks* marks = InstalledWorkloadMarks();
    if (marks != nullptr) marks->WorkloadBegins();
    workload();
    if (marks != nullptr) marks->WorkloadEnded();
    if (reference != nullptr) {
        AppendWorkloadWait(into.waits, before, reference->ReadProcessorWait(children.Children()), into.throttledMs);
        AppendKindReadings(*reference, into.kind, kindBefore, children.Children(), into.kindUs);
        into.speedUs.push_back(reference->ReadUs());
    }
}

// The speed reference alone around a workload.
template <typename Workload>
void BetweenReferenceReadings(std::vector<double>& readings, Workload&& workload)
{
    std::vector<double> waits;
    std::vector<double> kindUs;
    BetweenReferenceReadings(ReadingsAround{readings, waits, kindUs, ReferenceKind::FloatingPoint, nullptr}, std::forward<Workload>(workload));
}

}  // namespace tarvok
