/*
 * Measures how workloads gain from more threads, and runs that measurement as a complete test with
 * its data files and progress display. RunCoresTest prepares the folder, the picture and the
 * thread placement, then hands them to MeasureCoreScaling. That function runs each workload at
 * each thread count, first as separate copies and then, where the workload offers it, as one
 * shared task. Each run becomes a step, the steps of a workload and model become a curve, and the
 * curves yield the final points. Stops and errors travel as exceptions, so the results are stored
 * only after a complete run.
 */
#include "cpu/cores_test.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "archive/folder_tree.h"
#include "common/speed_reference.h"
#include "cpu/cores_figures.h"
#include "cpu/cpu_benchmark.h"
#include "cpu/heap_reserve.h"
#include "cpu/image_workload.h"
#include "cpu/mp3_workload.h"
#include "cpu/work_folder.h"
#include "platform/control_group.h"
#include "platform/memory_guard.h"
#include "platform/processor_affinity.h"
#include "platform/stop_request.h"
#include "platform/system_root.h"

namespace tarvok {
namespace {

// Gives 0 when no speed reference is installed, so a step can be recorded without one.
double ReadReference()
{
    SpeedReference* reference = InstalledSpeedReference();
    return reference != nullptr ? reference->ReadUs() : 0;
}

std::string ModelName(CoreModel model) { return model == CoreModel::Copies ? "Kopien" : "Geteilt"; }

// Removes the unpacked data files when the test ends, however it ends, while still in the folder
// they were unpacked into.
class DataFilesRemoval {
public:
    DataFilesRemoval(const WorkFolderScope& folder, Host& host) : folder_(folder), host_(host) {}
    ~DataFilesRemoval()
    {
        if (!folder_.StillInside()) return;
        // A destructor is noexcept by default: an exception leaving it would end the program, even
        // more surely while another one is already unwinding.
        try {
            DeleteFolderTree(kCpuDataMask, host_);
        } catch (...) {
            // The test's own outcome (a score or its error) is what the user hears of.
        }
    }
    DataFilesRemoval(const DataFilesRemoval&) = delete;
    DataFilesRemoval& operator=(const DataFilesRemoval&) = delete;

private:
    // Both are references, so the folder scope and the host must outlive this object.
    const WorkFolderScope& folder_;
    Host& host_;
};

}  // namespace

CoreScaling MeasureCoreScaling(const std::vector<ScalingWorkload>& workloads, const ThreadPlacement& placement, std::uint32_t windowMs,
                               Host& host, const ProcessorWaitReader& waits, double quotaProcessors)
{
    CoreScaling scaling;
    scaling.processors = static_cast<int>(placement.order.size());
    scaling.cores = placement.cores;
    scaling.secondThreadsFrom = placement.secondThreadsFrom;
    scaling.slowerCoresFrom = placement.slowerCoresFrom;
    int mostThreads = scaling.processors;
    if (quotaProcessors > 0) {
        scaling.quotaProcessors = quotaProcessors;
        // The thread limit is the quota rounded up, at least 1 and at most the number of
        // processors: 2.5 allows 3 threads and 0.3 allows 1. The small subtraction keeps a quota a
        // hair above 2 through rounding from becoming 3.
        mostThreads = std::min(mostThreads, std::max(1, static_cast<int>(std::ceil(quotaProcessors - 1e-6))));
    }
    scaling.threadCounts = ThreadSteps(mostThreads);
    // This also guards the calls of back() and front() below, which need at least one step.
    if (scaling.threadCounts.empty()) throw std::runtime_error("Es ist kein Prozessor für die Threads bekannt.");
    for (const ScalingWorkload& workload : workloads) {
        // Room is checked for the largest step of every workload before the first measurement, so
        // that a lack of memory shows up at once and not after long runs. The needs are not added
        // up, because the copies of one step are freed before the next begins.
        const int copies = scaling.threadCounts.back();
        if (workload.copyBytes > 0) {
            RequireRoomFor("die " + std::to_string(copies) + (copies == 1 ? " Kopie" : " Kopien") + " von " + workload.name + " im Mehrkern-Test",
                           static_cast<std::uint64_t>(copies) * workload.copyBytes);
        }
    }

    int runs = 0;
    // Must count the same runs as the loops below, one curve per workload or two with a shared
    // task, or the progress would not end at its total.
    for (const ScalingWorkload& workload : workloads) runs += static_cast<int>(scaling.threadCounts.size()) * (workload.shared ? 2 : 1);
    int done = 0;
    // zlib's state is made and freed in every ZIP cycle on every thread; keep it in the heaps.
    const HeapReserve reserve(4u << 20);
    std::vector<std::uint32_t> singleScores;
    std::vector<std::uint32_t> weights;
    for (const ScalingWorkload& workload : workloads) {
        for (const CoreModel model : {CoreModel::Copies, CoreModel::Shared}) {
            if (model == CoreModel::Shared && !workload.shared) continue;
            CoreCurve curve{workload.name, model, {}};
            for (const int threads : scaling.threadCounts) {
                // The window hears of a close between the steps only (the stop a close asks for).
                host.FlushPendingInput();
                StopIfRequested();
                host.ShowStepProgress({.what = workload.name + " (" + ModelName(model) + ", " + std::to_string(threads) + (threads == 1 ? " Thread)" : " Threads)"),
                                       .done = done++,
                                       .total = runs});
                // Each step takes the front of the placement order, so a larger step keeps the
                // processors of the smaller ones and adds to them. The range is valid because no
                // thread count exceeds the order's length.
                const std::vector<int> processors(placement.order.begin(), placement.order.begin() + threads);
                CoreStepFigures step;
                step.threads = threads;
                // The shared task is made before the reference is read, like a copy's data.
                std::unique_ptr<SharedWork> shared = model == CoreModel::Shared ? workload.shared() : nullptr;
                // The reference is read directly before and after the run, outside its timing, so
                // each step carries the machine's speed on both sides of it.
                step.referenceBeforeUs = ReadReference();
                // The counter is read only under a quota, and after the run only if the first
                // reading succeeded. The zeros put in for missing readings are never used, since
                // the share is computed only when heldAfter has a value.
                const std::optional<std::uint64_t> heldBefore = quotaProcessors > 0 ? waits.ReadQuotaThrottledNs() : std::nullopt;
                const std::uint64_t heldFrom = heldBefore.value_or(0);
                const TeamRun run = model == CoreModel::Copies ? RunCopies(workload.copies, processors, windowMs, waits)
                                                               : RunShared(*shared, processors, windowMs, waits);
                const std::optional<std::uint64_t> heldAfter = heldBefore ? waits.ReadQuotaThrottledNs() : std::nullopt;
                const std::uint64_t heldTo = heldAfter.value_or(0);
                step.referenceAfterUs = ReadReference();
                step.unitsPerSecond = run.unitsPerSecond;
                // If the threads do not do the work themselves, their waiting does not describe
                // the workload, so the step keeps its initial wait figures.
                if (run.wait && workload.threadsDoTheWork) {
                    step.waitShare = run.wait->WaitShare();
                    step.involuntarySwitches = run.wait->involuntarySwitches;
                    step.disturbed = step.waitShare >= kDisturbedWaitShare;
                    const double wantedNs = static_cast<double>(run.wait->runNs + run.wait->waitNs);
                    if (heldAfter && wantedNs > 0) {
                        // The subtraction is unsigned; a counter that went backwards would wrap to
                        // a huge hold, so it counts as none. With 900 ms run and 300 ms waited, a
                        // hold of 240 ms is a share of 0.2.
                        const double held = static_cast<double>(heldTo >= heldFrom ? heldTo - heldFrom : 0);
                        // The hold is read around the whole step, the copies' making included, and
                        // the kernel counts it in the wait: it explains at most that wait.
                        step.throttledShare = std::clamp(held / wantedNs, 0.0, step.waitShare);
                    }
                }
                curve.steps.push_back(step);
            }
            // Has to come before the curve is moved into scaling.curves, as ComputeCorePoints
            // reads the speed-ups there.
            ComputeSpeedUps(curve);
            if (model == CoreModel::Copies) {
                // Scores and weights are added only for copies curves and in the order of the
                // workloads, which is how ComputeCorePoints pairs them. The score comes from the
                // first step, the one with a single thread.
                singleScores.push_back(workload.score(curve.steps.front().unitsPerSecond));
                weights.push_back(workload.weight);
            }
            scaling.curves.push_back(std::move(curve));
        }
    }
    ComputeCorePoints(scaling, singleScores, weights);
    // Set last, after everything that can throw, so the mark stands only on a complete result.
    scaling.measured = true;
    return scaling;
}

void RunCoresTest(BenchResults& results, Host& host, const Options& options)
{
    const ListeningForStop listening;
    const WorkFolderScope workFolder(options.WorkFolder);
    host.ShowProgressForm(kCoresProgressCaption);
    UnpackCpuDataFiles(host);
    CoreScaling scaling;
    {
        // Declared after workFolder and inside its own block: the files go as soon as the
        // measurement ends or throws, while the folder scope still exists.
        const DataFilesRemoval removal(workFolder, host);
        const Picture picture = LoadTestPicture(TestPicturePath(options.TestPicture));
        const RootedSystemFiles system(SystemRoot());
        const ThreadPlacement placement = PlaceThreads(ReadProcessorTopology(system, AllowedProcessors()));
        // A missing quota is passed as 0, which MeasureCoreScaling takes as no limit.
        scaling = MeasureCoreScaling(StandardScalingWorkloads(picture, StandardEncoderCommand()), placement,
                                     CoreStepWindowMs(options.Precision), host, SystemProcessorWait(),
                                     ProcessLimits().quotaProcessors.value_or(0));
    }
    host.FlushPendingInput();
    host.HideProgressForm();
    results.Cores = std::move(scaling);
}

}  // namespace tarvok
