// Measures the thread-scaling test ("Mehrkern") on this machine with the system clock and prints,
// side by side from one run:
//   - each workload's speed-up at every step in both models, with the threads' processor wait;
//   - plain references run as copies by this program: std::sort on the Quicksort values and the
//     fractal's escape loop in double precision, on 1 thread and on 2 at once (their speed-up);
//   - sysbench cpu with --threads=1 and --threads=2 (events per second, their ratio), when
//     installed;
//   - the cost of starting and joining the threads of a step;
//   - with --subscores N, the processor test's own Quicksort, ZIP and fractal sub-scores against the
//     single-thread figures of the copies model, in N rounds taken in turns, and the median ratio;
//   - with --disturb, the same measurement again while a busy loop at nice -20 runs pinned to the
//     last processor: the 2-thread step should fall and be named as disturbed.
// The machine may be shared: the load average is printed before and after.
//
//   tarvok_cores_bench [--precision N] [--skip-encoder] [--only NAME,NAME] [--subscores ROUNDS] [--disturb]
//
// A step lasts until each thread's first unit that ends after the step's time: under a busy loop
// at nice -20 a unit on its processor takes about a hundred times as long, and so does the step.

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "archive/folder_tree.h"
#include "bench/support/machine_load.h"
#include "bench/support/median.h"
#include "bench/support/null_host.h"
#include "bench/support/tool_output.h"
#include "common/bench_results.h"
#include "cpu/cores_placement.h"
#include "cpu/cores_test.h"
#include "cpu/cpu_benchmark.h"
#include "cpu/fractal.h"
#include "cpu/image_workload.h"
#include "cpu/mp3_workload.h"
#include "cpu/quicksort.h"
#include "cpu/work_folder.h"
#include "cpu/zip_workload.h"
#include "cpu_references.h"
#include "platform/processor_affinity.h"
#include "platform/processor_topology.h"

namespace tarvok::bench {
namespace {

void PrintScaling(const char* title, const CoreScaling& scaling)
{
    std::printf("%s\n", title);
    std::printf("  %-20s %-8s %7s %12s %9s %8s\n", "workload", "model", "threads", "units/s", "speed-up", "wait");
    for (const CoreCurve& curve : scaling.curves) {
        for (const CoreStepFigures& step : curve.steps) {
            // The encoder's steps have no wait (negative): its work runs in child processes.
            char wait[16] = "       -";
            if (step.waitShare >= 0) std::snprintf(wait, sizeof wait, "%7.0f%%", step.waitShare * 100);
            std::printf("  %-20s %-8s %7d %12.3f %9.2f %s%s\n", curve.workload.c_str(),
                        curve.model == CoreModel::Copies ? "Kopien" : "Geteilt", step.threads, step.unitsPerSecond, step.speedUp, wait,
                        step.disturbed ? "  disturbed" : "");
        }
    }
    std::printf("  single-thread points %u, multi-core points %u, ratio %.2f; disturbed steps:", scaling.singleThreadPoints,
                scaling.multiCorePoints, scaling.multiToSingle);
    for (const int threads : scaling.disturbedSteps) std::printf(" %d", threads);
    std::printf("%s\n", scaling.disturbedSteps.empty() ? " none" : "");
}

// Runs `work` on `copies` threads at once, each pinned to its own processor of `order`, and
// returns each copy's milliseconds.
template <typename Work>
std::vector<double> CopiesMs(int copies, const std::vector<int>& order, Work work)
{
    std::vector<double> ms(static_cast<std::size_t>(copies));
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < copies; ++i) {
        threads.emplace_back([&, i] {
            const PinnedToProcessor pin(order[static_cast<std::size_t>(i) % order.size()]);
            ++ready;
            while (ready < copies) {
            }
            const auto start = Clock::now();
            work();
            ms[static_cast<std::size_t>(i)] = MsSince(start);
        });
    }
    for (std::thread& thread : threads) thread.join();
    return ms;
}

template <typename Work>
void ReferenceSpeedUp(const char* name, const std::vector<int>& order, Work work)
{
    const double one = CopiesMs(1, order, work).front();
    const std::vector<double> two = CopiesMs(2, order, work);
    const double slower = *std::max_element(two.begin(), two.end());
    std::printf("  %-34s 1 copy %8.0f ms, 2 copies %8.0f / %8.0f ms, speed-up %.2f\n", name, one, two[0], two[1], 2 * one / slower);
}

void PlainReferences(const std::vector<int>& order)
{
    std::printf("Plain references as copies (this program's own loops)\n");
    const QuicksortData source = BuildQuicksortSource();
    ReferenceSpeedUp("std::sort, 500,000 sorts", order, [&source] {
        QuicksortData work{};
        long long sum = 0;
        for (int pass = 0; pass < 500000; ++pass) {
            work = source;
            std::sort(work.begin(), work.end());
            sum += work[0];
        }
        if (sum == 42) std::printf(" ");
    });
    ReferenceSpeedUp("fractal half in double precision", order, [] {
        long long steps = 0;
        for (int a = 0; a < kFractalSide / 2; ++a) {
            for (int b = 0; b < kFractalSide; ++b) steps += DoubleEscapeSteps(a, b);
        }
        if (steps == 42) std::printf(" ");
    });
}

std::optional<double> SysbenchEventsPerSecond(int threads)
{
    const auto output = RunAndCapture({"sysbench", "cpu", "--time=5", "--threads=" + std::to_string(threads), "run"});
    if (!output) return std::nullopt;
    const auto at = output->find("events per second:");
    if (at == std::string::npos) return std::nullopt;
    return std::atof(output->c_str() + at + 18);
}

void Sysbench()
{
    if (!ToolInstalled("sysbench")) {
        std::printf("sysbench is not installed: no sysbench figures\n");
        return;
    }
    const auto one = SysbenchEventsPerSecond(1);
    const auto two = SysbenchEventsPerSecond(2);
    if (!one || !two) {
        std::printf("sysbench gave no figures\n");
        return;
    }
    std::printf("sysbench cpu: --threads=1 %.1f events/s, --threads=2 %.1f events/s, ratio %.2f\n", *one, *two, *two / *one);
}

void StartJoinCost(const std::vector<int>& order)
{
    class Nothing final : public CopyWork {
    public:
        void RunUnit() override {}
    };
    std::printf("Thread start and join per step (empty units, window 0 ms, 50 steps each)\n");
    for (const int threads : ThreadSteps(static_cast<int>(order.size()))) {
        const std::vector<int> processors(order.begin(), order.begin() + threads);
        const auto start = Clock::now();
        for (int i = 0; i < 50; ++i) RunCopies([] { return std::make_unique<Nothing>(); }, processors, 0, SystemProcessorWait());
        std::printf("  %3d threads: %.3f ms per step\n", threads, MsSince(start) / 50);
    }
}

// The copies model alone of the workloads whose names keep accepts.
template <typename Keep>
std::vector<ScalingWorkload> CopiesOnly(const std::vector<ScalingWorkload>& workloads, Keep&& keep)
{
    std::vector<ScalingWorkload> copies;
    for (const ScalingWorkload& workload : workloads) {
        if (!keep(workload.name)) continue;
        copies.push_back(workload);
        copies.back().shared = {};
    }
    return copies;
}

// The processor test's Quicksort, ZIP and fractal sub-scores against the single-thread figures of
// the copies model, measured in turns (test first, then Mehrkern; the other way round the next
// round) so that a machine whose speed changes for minutes at a time moves both alike.
void SubScores(const std::vector<ScalingWorkload>& workloads, const ThreadPlacement& placement, std::uint32_t window, int rounds)
{
    static const std::vector<std::string> kCompared = {"Quicksort", "ZIP", "Fraktal-Berechnung"};
    const std::vector<ScalingWorkload> singles = CopiesOnly(workloads, [](const std::string& name) {
        return std::find(kCompared.begin(), kCompared.end(), name) != kCompared.end();
    });
    ThreadPlacement one;
    one.order = {placement.order.front()};
    one.cores = 1;
    NullHost host;
    std::printf("The processor test's sub-scores against the copies model's single-thread figures, %d rounds in turns\n", rounds);
    std::vector<std::vector<double>> ratios(kCompared.size());
    for (int round = 0; round < rounds; ++round) {
        BenchResults test;
        CoreScaling cores;
        const auto runTest = [&] {
            RunQuicksortWorkload(test);
            RunZipWorkload(test);
            RunFractalWorkload(test);
        };
        const auto runCores = [&] { cores = MeasureCoreScaling(singles, one, window, host, SystemProcessorWait()); };
        if (round % 2 == 0) {
            runTest();
            runCores();
        } else {
            runCores();
            runTest();
        }
        const std::uint32_t testScores[] = {test.QuicksortScore, test.ZipScore, test.FractalScore};
        for (std::size_t i = 0; i < kCompared.size(); ++i) {
            std::uint32_t single = 0;
            for (std::size_t c = 0; c < cores.curves.size(); ++c) {
                if (cores.curves[c].workload == kCompared[i]) single = singles[c].score(cores.curves[c].steps.front().unitsPerSecond);
            }
            if (single == 0) continue;  // left out with --only
            const double ratio = testScores[i] > 0 ? static_cast<double>(single) / testScores[i] : 0;
            ratios[i].push_back(ratio);
            std::printf("  round %d  %-20s processor test %6u, one thread of Mehrkern %6u, %+.1f %%\n", round + 1, kCompared[i].c_str(),
                        testScores[i], single, 100 * (ratio - 1));
        }
    }
    for (std::size_t i = 0; i < kCompared.size(); ++i) {
        if (ratios[i].empty()) continue;
        std::printf("  %-20s median of the rounds' ratios %+.1f %%\n", kCompared[i].c_str(), 100 * (Median(ratios[i]) - 1));
    }
}

// A busy loop in a child process at nice -20 on one processor, ended when the object goes.
class BusyLoop {
public:
    explicit BusyLoop(int processor)
    {
        pid_ = fork();
        if (pid_ == 0) {
            const PinnedToProcessor pinned(processor);  // for the child's whole life
            if (setpriority(PRIO_PROCESS, 0, -20) != 0) std::perror("setpriority -20");
            volatile unsigned long spin = 0;
            while (true) spin = spin + 1;
        }
    }
    ~BusyLoop()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    BusyLoop(const BusyLoop&) = delete;
    BusyLoop& operator=(const BusyLoop&) = delete;

private:
    pid_t pid_ = -1;
};

}  // namespace
}  // namespace tarvok::bench

int main(int argc, char** argv)
{
    using namespace tarvok;
    using namespace tarvok::bench;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int precision = 3;
    bool encoder = true;
    int subscores = 0;
    bool disturb = false;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--precision" && i + 1 < argc) {
            precision = std::clamp(std::atoi(argv[++i]), 1, 10);
        } else if (arg == "--skip-encoder") {
            encoder = false;
        } else if (arg == "--only" && i + 1 < argc) {
            only = std::string(",") + argv[++i] + ",";
        } else if (arg == "--subscores" && i + 1 < argc) {
            subscores = std::clamp(std::atoi(argv[++i]), 1, 50);
        } else if (arg == "--disturb") {
            disturb = true;
        } else {
            std::fprintf(stderr, "usage: %s [--precision N] [--skip-encoder] [--only NAME,NAME] [--subscores ROUNDS] [--disturb]\n", argv[0]);
            return 2;
        }
    }
    std::printf("load average before: %s\n", LoadAverage().c_str());
    const RootedSystemFiles system;
    const ThreadPlacement placement = PlaceThreads(ReadProcessorTopology(system, AllowedProcessors()));
    std::printf("processors allowed: %zu, cores %d, threads placed on:", placement.order.size(), placement.cores);
    for (const int processor : placement.order) std::printf(" %d", processor);
    std::printf("\n");

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("tarvok-cores-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    int status = 0;
    {
        NullHost host;
        const WorkFolderScope scope(folder.string());
        UnpackCpuDataFiles(host);
        const Picture picture = LoadTestPicture(TestPicturePath("Regenbogen"));
        std::vector<ScalingWorkload> workloads;
        for (ScalingWorkload& workload : StandardScalingWorkloads(picture, StandardEncoderCommand())) {
            if (!encoder && workload.name == "MP3-Encoding") continue;
            if (!only.empty() && only.find("," + workload.name + ",") == std::string::npos) continue;
            workloads.push_back(std::move(workload));
        }
        try {
            const std::uint32_t window = CoreStepWindowMs(precision);
            std::printf("window per step and workload: %u ms\n", window);
            const auto start = Clock::now();
            const CoreScaling idle = MeasureCoreScaling(workloads, placement, window, host, SystemProcessorWait());
            std::printf("measured in %.1f s\n", MsSince(start) / 1000);
            PrintScaling("Mehrkern, as found (idle unless other developers are busy)", idle);
            if (disturb && placement.order.size() >= 2) {
                const int victim = placement.order[1];
                std::printf("busy loop at nice -20 on processor %d\n", victim);
                // The copies model only: a shared task waits for its slowest thread, and on the busy
                // processor that thread gets about a hundredth of it, so the shared steps would
                // keep the busy loop (and everyone else on the machine) going for minutes. The
                // encoder is left out for the same reason: its copy on the busy processor runs at
                // this bench's priority, below the loop's, and would take half an hour.
                const std::vector<ScalingWorkload> copiesOnly =
                    CopiesOnly(workloads, [](const std::string& name) { return name != "MP3-Encoding"; });
                const BusyLoop busy(victim);
                const CoreScaling disturbed = MeasureCoreScaling(copiesOnly, placement, window, host, SystemProcessorWait());
                PrintScaling("Mehrkern with the busy loop", disturbed);
            }
            PlainReferences(placement.order);
            Sysbench();
            StartJoinCost(placement.order);
            if (subscores > 0) SubScores(workloads, placement, window, subscores);
        } catch (const std::exception& error) {
            std::printf("failed: %s\n", error.what());
            status = 1;
        }
        DeleteFolderTree(kCpuDataMask, host);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::printf("load average after: %s\n", LoadAverage().c_str());
    return status;
}
