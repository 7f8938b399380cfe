#pragma once
#include <cstdint>
#include <vector>

#include "common/workload_marks.h"

namespace tarvok {

// The speed reference: a small fixed piece of integer and floating-point work on 2 KiB (it stays
// in the first-level cache), about 3 ms long on a current processor, timed just before and just
// after each timed workload and never inside one. When it takes longer after a workload than
// before, the processor itself slowed down (heat, a boost that ended, other programs, a virtual
// machine's host), and the workload's score with it. No score reads the readings.

// One run of the kernel; the result only keeps the compiler from leaving the work out.
std::uint64_t RunReferenceKernel();

// Where the test drivers take their readings from. The program installs the kernel below; tests
// install their own readings. Without one installed the drivers take no readings.
class SpeedReference {
public:
    virtual ~SpeedReference() = default;
    // One reading on the calling thread, in microseconds.
    virtual double ReadUs() = 0;
    // One reading on each processor the thread may run on, lowest number first: the thread is
    // pinned to each in turn and released afterwards.
    virtual std::vector<double> ReadEachProcessorUs() = 0;
};

// The kernel timed through the tick source's microsecond reading: a reading is the fastest of
// five timings back to back (about 17 ms).
class KernelSpeedReference final : public SpeedReference {
public:
    double ReadUs() override;
    std::vector<double> ReadEachProcessorUs() override;
};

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

// Runs a timed workload between two readings of the installed reference and appends both to
// `readings` (before, after); with no reference installed it only runs the workload. Installed
// workload marks (the energy counters) are read closest to the workload, inside the two readings.
template <typename Workload>
void BetweenReferenceReadings(std::vector<double>& readings, Workload&& workload)
{
    SpeedReference* reference = InstalledSpeedReference();
    WorkloadMarks* marks = InstalledWorkloadMarks();
    if (reference != nullptr) readings.push_back(reference->ReadUs());
    if (marks != nullptr) marks->WorkloadBegins();
    workload();
    if (marks != nullptr) marks->WorkloadEnded();
    if (reference != nullptr) readings.push_back(reference->ReadUs());
}

}  // namespace tarvok
