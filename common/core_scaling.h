#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tarvok {

// The thread-scaling test ("Mehrkern"): how the processor test's workloads speed up with more
// threads. It stands beside the processor test and never enters its scores, the rating or the
// text report; `measured` false means it did not run.

// One workload at one thread count in one model.
struct CoreStepFigures {
    int threads = 0;
    double unitsPerSecond = 0;  // the work done by all threads together
    double speedUp = 0;         // against the same workload and model on one thread
    double efficiency = 0;      // speed-up / threads
    // What the threads waited for a processor while they ran (0..1; -1 when the kernel keeps no
    // scheduler statistics), their involuntary switches, and the speed reference read just before
    // and just after the step on the driver's thread (0 when none is installed).
    double waitShare = -1;
    std::uint64_t involuntarySwitches = 0;
    double referenceBeforeUs = 0;
    double referenceAfterUs = 0;
    bool disturbed = false;  // the threads waited for a processor long enough to lower the figure
    // Under a control group's processor quota: the share of the time the threads wanted a
    // processor that the quota held them back (0..1; -1 without a quota). The kernel counts it in
    // waitShare.
    double throttledShare = -1;
};

// "Kopien": every thread runs its own copy; "Geteilt": one task split over the threads.
enum class CoreModel { Copies, Shared };

struct CoreCurve {
    std::string workload;  // "Quicksort", "ZIP", ...
    CoreModel model = CoreModel::Copies;
    std::vector<CoreStepFigures> steps;  // in the order of the thread counts
};

struct CoreScaling {
    bool measured = false;
    int processors = 0;  // the processors the process was allowed
    int cores = 0;       // distinct cores among them
    // Thread counts from which on the steps use the second threads of cores and the slower cores
    // of a hybrid processor; 0 when the machine has none.
    int secondThreadsFrom = 0;
    int slowerCoresFrom = 0;
    std::vector<int> threadCounts;
    std::vector<CoreCurve> curves;
    // The processor test's weighting over the single-thread figures of the copies model, and over
    // the same times each workload's speed-up at all threads ("Mehrkern-Punkte").
    std::uint32_t singleThreadPoints = 0;
    std::uint32_t multiCorePoints = 0;
    double multiToSingle = 0;
    // Thread counts at which any workload's threads waited for a processor (see disturbed) for
    // other programs: more than the quota's hold accounts for.
    std::vector<int> disturbedSteps;
    // The processors the control group's quota allowed (0.5 for half a processor; 0 without a
    // quota): the steps went up to that many, rounded up, and no further, and the figures are the
    // quota's, not the processor's. Thread counts at which any workload was held back by it.
    double quotaProcessors = 0;
    std::vector<int> throttledSteps;
};

}  // namespace tarvok
