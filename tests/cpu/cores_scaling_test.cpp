#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "common/random.h"
#include "cpu/cores_figures.h"
#include "cpu/cores_placement.h"
#include "cpu/cores_team.h"
#include "cpu/cores_test.h"
#include "cpu/cores_workloads.h"
#include "cpu/fractal.h"
#include "cpu/image_filters.h"
#include "cpu/mystic_wave.h"
#include "platform/processor_affinity.h"
#include "platform/stop_request.h"
#include "tests/support/recording_host.h"
#include "tests/support/scripted_speed_reference.h"
#include "tests/support/thread_fake_clock.h"

namespace tarvok {
namespace {

using testing::RecordingHost;
using testing::ScriptedSpeedReference;
using testing::ThreadFakeClock;

// ---- each thread's own state computes what the single-thread test computes ----

// A copy computes into a picture of its own: it needs none of the single-thread test's tiles and
// leaves them as they are.
TEST(CoresStateTest, AFractalCopyDrawsIntoAPictureOfItsOwn)
{
    FreeFractalTiles();
    const std::vector<ScalingWorkload> workloads = StandardScalingWorkloads(Picture(8, 8, 24), {"true"});
    const auto fractal = std::find_if(workloads.begin(), workloads.end(), [](const ScalingWorkload& w) { return w.name == "Fraktal-Berechnung"; });
    ASSERT_NE(fractal, workloads.end());
    std::unique_ptr<CopyWork> one = fractal->copies();
    std::unique_ptr<CopyWork> two = fractal->copies();
    std::thread other([&] { two->RunUnit(); });
    one->RunUnit();
    other.join();
    EXPECT_FALSE(FractalTilesReady);
    EXPECT_THROW(FractalCellColour(0, 0), std::logic_error) << "the test's own tiles stay uncreated";
}

TEST(CoresStateTest, WaveGridsOfTheirOwnAndInBandsEqualTheStaticOnes)
{
    constexpr std::int32_t n = 120;
    constexpr float phase = 2.5f;
    ComputeWaveFrame(n, phase);
    auto whole = std::make_unique<WaveGrids>();
    ComputeWaveFrameIn(*whole, n, phase);
    auto banded = std::make_unique<WaveGrids>();
    // Bands in reverse order, as threads may take them.
    for (int from = 60; from >= -60; from -= 20) ComputeWaveHeightRows(n, phase, banded->heights, from, std::min(from + 20, 62));
    for (int from = 60; from >= -60; from -= 20) ComputeWaveNormalRows(n, banded->heights, banded->normals, from, std::min(from + 20, 61));
    for (int r = -60; r <= 60; ++r) {
        for (int k = -60; k <= 60; ++k) {
            ASSERT_EQ(whole->heights.At(r, k), WaveHeights.At(r, k));
            ASSERT_EQ(banded->heights.At(r, k), WaveHeights.At(r, k));
            const Vector3f& expected = WaveNormals.At(r, k);
            for (const WaveGrids* grids : {whole.get(), banded.get()}) {
                const Vector3f& got = grids->normals.At(r, k);
                ASSERT_TRUE(got.x == expected.x && got.y == expected.y && got.z == expected.z) << r << "," << k;
            }
        }
    }
}

TEST(CoresStateTest, BlurInBandsOfRowsEqualsTheWholeBlur)
{
    Picture source(37, 29, 24);
    RandomSeed = 7;
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < 37 * 3; ++x) source.ScanLine(y)[x] = static_cast<std::uint8_t>(RandomBelow(256));
    }
    Picture whole(37, 29, 24);
    Picture banded(37, 29, 24);
    BoxBlur(8, 8, source, whole);
    for (int from = 0; from < 29; from += 5) BoxBlurRows(8, 8, source, banded, from, std::min(from + 5, 29));
    for (int y = 0; y < 29; ++y) ASSERT_TRUE(std::equal(whole.ScanLine(y), whole.ScanLine(y) + 37 * 3, banded.ScanLine(y))) << y;
    EXPECT_THROW(BoxBlurRows(8, 8, source, banded, 20, 30), std::invalid_argument);
}

// ---- placement and steps ----

TEST(CoresPlacementTest, StepsDoubleUpToTheProcessorsAndEndAtTheirNumber)
{
    EXPECT_EQ(ThreadSteps(1), (std::vector<int>{1}));
    EXPECT_EQ(ThreadSteps(2), (std::vector<int>{1, 2}));
    EXPECT_EQ(ThreadSteps(6), (std::vector<int>{1, 2, 4, 6}));
    EXPECT_EQ(ThreadSteps(64), (std::vector<int>{1, 2, 4, 8, 16, 32, 64}));
}

TEST(CoresPlacementTest, FirstOneThreadPerFastCoreThenSlowerCoresThenSecondThreads)
{
    struct Case {
        const char* machine;
        std::vector<LogicalProcessor> processors;
        std::vector<int> order;
        int cores, slowerFrom, secondFrom;
    };
    const std::vector<Case> cases = {
        {"one processor", {{0, 0, 0, 1024}}, {0}, 1, 0, 0},
        {"two cores with two threads each",
         {{0, 0, 0, 1024}, {1, 0, 0, 1024}, {2, 0, 1, 1024}, {3, 0, 1, 1024}},
         {0, 2, 1, 3},
         2, 0, 3},
        {"hybrid: two performance cores with siblings, two efficiency cores",
         {{0, 0, 0, 1024}, {1, 0, 0, 1024}, {2, 0, 4, 1024}, {3, 0, 4, 1024}, {4, 0, 8, 512}, {5, 0, 9, 512}},
         {0, 2, 4, 5, 1, 3},
         4, 3, 5},
        {"taskset to both threads of one core", {{1, 0, 1, 1024}, {3, 0, 1, 1024}}, {1, 3}, 1, 0, 2},
        {"two packages with the same core numbers", {{0, 0, 0, 1024}, {1, 1, 0, 1024}}, {0, 1}, 2, 0, 0},
    };
    for (const Case& c : cases) {
        const ThreadPlacement placement = PlaceThreads(c.processors);
        EXPECT_EQ(placement.order, c.order) << c.machine;
        EXPECT_EQ(placement.cores, c.cores) << c.machine;
        EXPECT_EQ(placement.slowerCoresFrom, c.slowerFrom) << c.machine;
        EXPECT_EQ(placement.secondThreadsFrom, c.secondFrom) << c.machine;
    }
}

// ---- the thread team under the fake clock ----

// The processor the tests' threads run on: the first one the test may use, every thread on it
// (the team pins, so any allowed number will do).
std::vector<int> OnFirstProcessor(int threads) { return std::vector<int>(static_cast<std::size_t>(threads), AllowedProcessors().front()); }

// A copy whose unit takes `unitMs` of its thread's own time.
class TimedCopy final : public CopyWork {
public:
    TimedCopy(ThreadFakeClock& clock, std::uint32_t unitMs) : clock_(clock), unitMs_(unitMs) {}
    void RunUnit() override { clock_.AdvanceOwn(unitMs_); }

private:
    ThreadFakeClock& clock_;
    std::uint32_t unitMs_;
};

// A task of `parts` parts in each of `stages` stages, each part taking `partMs` of common time.
class TimedShared final : public SharedWork {
public:
    TimedShared(ThreadFakeClock& clock, int stages, int parts, std::uint32_t partMs) : clock_(clock), stages_(stages), parts_(parts), partMs_(partMs) {}
    int Stages() const override { return stages_; }
    int Parts(int) const override { return parts_; }
    void RunPart(int stage, int) override
    {
        ++done[static_cast<std::size_t>(stage)];
        clock_.AdvanceCommon(partMs_);
    }
    std::array<std::atomic<int>, 2> done{};

private:
    ThreadFakeClock& clock_;
    int stages_, parts_;
    std::uint32_t partMs_;
};

TEST(CoresTeamTest, CopiesSumTheRatesOfTheirThreads)
{
    ThreadFakeClock clock;
    const ScopedTickSource ticks(clock);
    // 10 ms units in a 100 ms window: each thread ends with its 11th unit at 110 ms, 100 units/s.
    const TeamRun one = RunCopies([&] { return std::make_unique<TimedCopy>(clock, 10); }, OnFirstProcessor(1), 100, SystemProcessorWait());
    EXPECT_DOUBLE_EQ(one.unitsPerSecond, 100.0);
    const TeamRun three = RunCopies([&] { return std::make_unique<TimedCopy>(clock, 10); }, OnFirstProcessor(3), 100, SystemProcessorWait());
    EXPECT_DOUBLE_EQ(three.unitsPerSecond, 300.0);
}

TEST(CoresTeamTest, SharedTasksCountWholeTasksWithEveryPartOfEachStageDoneOnce)
{
    ThreadFakeClock clock;
    const ScopedTickSource ticks(clock);
    // A task is 2 stages of 5 parts of 4 ms: 40 ms; the third task ends at 120 ms, past 100 ms.
    TimedShared work(clock, 2, 5, 4);
    const TeamRun run = RunShared(work, OnFirstProcessor(3), 100, SystemProcessorWait());
    EXPECT_DOUBLE_EQ(run.unitsPerSecond, 3 * 1000.0 / 120);
    EXPECT_EQ(work.done[0].load(), 15);
    EXPECT_EQ(work.done[1].load(), 15);
}

// Fails on the thread that makes the n-th copy; the others run until they are told to leave.
TEST(CoresTeamTest, AFailureOnOneThreadEndsEveryThreadWithItsMessage)
{
    class FailingCopy final : public CopyWork {
    public:
        explicit FailingCopy(bool fails) : fails_(fails) {}
        void RunUnit() override
        {
            if (fails_) throw std::runtime_error("ZIP: Der entpackte Block weicht vom gepackten ab.");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }

    private:
        bool fails_;
    };
    std::atomic<int> made{0};
    // The real clock and a window of an hour: only the failure can end the others.
    try {
        RunCopies([&] { return std::make_unique<FailingCopy>(made++ == 1); }, OnFirstProcessor(3), 3600000, SystemProcessorWait());
        FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "ZIP: Der entpackte Block weicht vom gepackten ab.");
    }

    class FailingShared final : public SharedWork {
    public:
        int Parts(int) const override { return 8; }
        void RunPart(int, int part) override
        {
            if (part == 5) throw std::runtime_error("Teil 5 ging schief");
        }
    } shared;
    EXPECT_THROW(RunShared(shared, OnFirstProcessor(2), 3600000, SystemProcessorWait()), std::runtime_error);
}

TEST(CoresTeamTest, AStopEndsEveryThreadAndIsThrownAsAStop)
{
    class Endless final : public CopyWork {
    public:
        void RunUnit() override
        {
            if (++units == 50) RequestStop(2);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        int units = 0;
    };
    ClearStopRequest();
    EXPECT_THROW(RunCopies([] { return std::make_unique<Endless>(); }, OnFirstProcessor(2), 3600000, SystemProcessorWait()), TestStopped);
    ClearStopRequest();
}

// ---- the whole measurement under the fake clock ----

TEST(CoresMeasureTest, FiguresOfBothModelsAndTheMultiCorePoints)
{
    ThreadFakeClock clock;
    const ScopedTickSource ticks(clock);
    ScriptedSpeedReference reference({3000, 3010, 3020, 3030});
    const ScopedSpeedReference installed(reference);
    // A copy's unit takes 10 ms on one thread, 12.5 ms each on two, 20 ms each on four (a machine
    // whose second threads add little); a shared task's 8 parts take 10 ms each whatever the
    // threads, so the shared model does not speed up at all.
    std::atomic<int> threadsNow{1};
    const auto unitMs = [&] { return threadsNow == 1 ? 10u : threadsNow == 2 ? 12u : 20u; };
    std::vector<ScalingWorkload> workloads;
    workloads.push_back({"Eins", 40, [&] { return std::make_unique<TimedCopy>(clock, unitMs()); },
                         [&] { return std::make_unique<TimedShared>(clock, 1, 8, 10); },
                         [](double rate) { return static_cast<std::uint32_t>(rate * 10); }});
    workloads.push_back({"Zwei", 60, [&] { return std::make_unique<TimedCopy>(clock, 20); }, {},
                         [](double rate) { return static_cast<std::uint32_t>(rate * 100); }});
    ThreadPlacement placement;
    placement.order = OnFirstProcessor(4);
    placement.cores = 2;
    placement.secondThreadsFrom = 3;
    // The copy factories read threadsNow; the host hears of each step before its threads start.
    struct CountingHost : RecordingHost {
        std::atomic<int>* threads = nullptr;
        void ShowStepProgress(const StepProgress& progress) override
        {
            const auto open = progress.what.find(", ");
            *threads = std::stoi(progress.what.substr(open + 2));
            RecordingHost::ShowStepProgress(progress);
        }
    } counting;
    counting.threads = &threadsNow;
    const CoreScaling scaling = MeasureCoreScaling(workloads, placement, 100, counting, SystemProcessorWait());

    ASSERT_TRUE(scaling.measured);
    EXPECT_EQ(scaling.threadCounts, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(scaling.secondThreadsFrom, 3);
    ASSERT_EQ(scaling.curves.size(), 3u);
    const CoreCurve& copies = scaling.curves[0];
    EXPECT_EQ(copies.workload, "Eins");
    EXPECT_EQ(copies.model, CoreModel::Copies);
    // 1 thread: 11 units in 110 ms; 2: 9 units of 12 ms (108 ms) each; 4: 6 units of 20 ms each.
    EXPECT_DOUBLE_EQ(copies.steps[0].unitsPerSecond, 100.0);
    EXPECT_DOUBLE_EQ(copies.steps[1].speedUp, 2 * 9 * 1000.0 / 108 / 100);
    EXPECT_DOUBLE_EQ(copies.steps[2].speedUp, 4 * 6 * 1000.0 / 120 / 100);
    EXPECT_DOUBLE_EQ(copies.steps[2].efficiency, 2.0 / 4);
    EXPECT_DOUBLE_EQ(copies.steps[0].referenceBeforeUs, 3000);
    EXPECT_DOUBLE_EQ(copies.steps[0].referenceAfterUs, 3010);
    const CoreCurve& shared = scaling.curves[1];
    EXPECT_EQ(shared.model, CoreModel::Shared);
    for (const CoreStepFigures& step : shared.steps) EXPECT_DOUBLE_EQ(step.speedUp, 1.0) << step.threads;
    EXPECT_EQ(scaling.curves[2].workload, "Zwei");
    EXPECT_DOUBLE_EQ(scaling.curves[2].steps[2].speedUp, 4.0);
    // Single: Eins 100 units/s -> 1000, Zwei 50 units/s -> 5000: (40 x 1000 + 60 x 5000) / 100.
    EXPECT_EQ(scaling.singleThreadPoints, 3400u);
    // At four threads Eins is 2x, Zwei 4x: (40 x 2000 + 60 x 20000) / 100.
    EXPECT_EQ(scaling.multiCorePoints, 12800u);
    EXPECT_DOUBLE_EQ(scaling.multiToSingle, 12800.0 / 3400);
    EXPECT_EQ(counting.steps.size(), 9u);
}

TEST(CoresMeasureTest, OneProcessorGivesOneStepWhosePointsAreTheSingleThreadFigure)
{
    ThreadFakeClock clock;
    const ScopedTickSource ticks(clock);
    std::vector<ScalingWorkload> workloads;
    workloads.push_back({"Eins", 100, [&] { return std::make_unique<TimedCopy>(clock, 10); }, {},
                         [](double rate) { return static_cast<std::uint32_t>(rate * 10); }});
    ThreadPlacement placement;
    placement.order = OnFirstProcessor(1);
    placement.cores = 1;
    RecordingHost host;
    const CoreScaling scaling = MeasureCoreScaling(workloads, placement, 100, host, SystemProcessorWait());
    EXPECT_EQ(scaling.threadCounts, std::vector<int>{1});
    EXPECT_EQ(scaling.multiCorePoints, scaling.singleThreadPoints);
    EXPECT_DOUBLE_EQ(scaling.multiToSingle, 1.0);
}

// A disturbance made here: two busy threads on one processor wait for each other half the time,
// and the step is named; alone the thread is not.
TEST(CoresMeasureTest, ThreadsThatShareOneProcessorAreNamedAsDisturbed)
{
    if (!SystemProcessorWait().ReadThisThread()) GTEST_SKIP() << "the kernel keeps no scheduler statistics";
    class Busy final : public CopyWork {
    public:
        void RunUnit() override
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
            while (std::chrono::steady_clock::now() < end) {
            }
        }
    };
    std::vector<ScalingWorkload> workloads;
    workloads.push_back({"Busy", 100, [] { return std::make_unique<Busy>(); }, {}, [](double) { return 1u; }});
    ThreadPlacement placement;
    placement.order = OnFirstProcessor(2);
    placement.cores = 1;
    RecordingHost host;
    const CoreScaling scaling = MeasureCoreScaling(workloads, placement, 400, host, SystemProcessorWait());
    const CoreStepFigures& both = scaling.curves[0].steps[1];
    EXPECT_GT(both.waitShare, 0.3);
    EXPECT_TRUE(both.disturbed);
    EXPECT_NE(std::find(scaling.disturbedSteps.begin(), scaling.disturbedSteps.end(), 2), scaling.disturbedSteps.end());
}

// The kernel's files of a process in a group of half a processor: each reading of a thread's
// schedstat adds 100 ms run and 90 ms wait, each reading of the group's cpu.stat 80 ms held back.
class QuotaFiles final : public SystemFiles {
public:
    std::optional<std::string> Read(const std::string& path) const override
    {
        if (path == "/proc/self/cgroup") return "0::/job\n";
        if (path == "/proc/self/mountinfo") return "30 22 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";
        if (path == "/sys/fs/cgroup/job/cpu.max") return "50000 100000\n";
        if (path == "/sys/fs/cgroup/job/cpu.stat") return "usage_usec 1\nthrottled_usec " + std::to_string(80000 * ++heldReads_) + "\n";
        if (path == "/proc/thread-self/schedstat") {
            const std::uint64_t n = ++threadReads_;
            return std::to_string(100000000 * n) + " " + std::to_string(90000000 * n) + " 1\n";
        }
        return std::nullopt;
    }
    std::vector<std::string> List(const std::string&) const override { return {}; }

private:
    mutable std::atomic<std::uint64_t> heldReads_{0};
    mutable std::atomic<std::uint64_t> threadReads_{0};
};

TEST(CoresMeasureTest, AQuotaEndsTheStepsAtItsProcessorsRoundedUp)
{
    ThreadFakeClock clock;
    const ScopedTickSource ticks(clock);
    std::vector<ScalingWorkload> workloads;
    workloads.push_back({"Eins", 100, [&] { return std::make_unique<TimedCopy>(clock, 10); }, {},
                         [](double rate) { return static_cast<std::uint32_t>(rate * 10); }});
    ThreadPlacement placement;
    placement.order = OnFirstProcessor(8);
    placement.cores = 8;
    struct Case {
        double quota;
        std::vector<int> steps;
    };
    for (const Case& c : {Case{0, {1, 2, 4, 8}}, Case{2.5, {1, 2, 3}}, Case{0.5, {1}}, Case{4, {1, 2, 4}}, Case{12, {1, 2, 4, 8}}}) {
        RecordingHost host;
        const CoreScaling scaling = MeasureCoreScaling(workloads, placement, 100, host, SystemProcessorWait(), c.quota);
        EXPECT_EQ(scaling.threadCounts, c.steps) << c.quota;
        EXPECT_EQ(scaling.processors, 8) << "the processors the process may use stay the machine's";
        EXPECT_DOUBLE_EQ(scaling.quotaProcessors, c.quota);
    }
}

TEST(CoresMeasureTest, AStepTheQuotaHeldBackIsNamedForTheQuotaNotForOtherPrograms)
{
    ThreadFakeClock clock;
    const ScopedTickSource ticks(clock);
    const QuotaFiles files;
    const ProcessorWaitReader waits(files);
    std::vector<ScalingWorkload> workloads;
    workloads.push_back({"Eins", 100, [&] { return std::make_unique<TimedCopy>(clock, 10); }, {},
                         [](double rate) { return static_cast<std::uint32_t>(rate * 10); }});
    ThreadPlacement placement;
    placement.order = OnFirstProcessor(2);
    placement.cores = 2;
    RecordingHost host;
    const CoreScaling scaling = MeasureCoreScaling(workloads, placement, 100, host, waits, 0.5);
    ASSERT_EQ(scaling.threadCounts, std::vector<int>{1});
    const CoreStepFigures& step = scaling.curves[0].steps[0];
    EXPECT_DOUBLE_EQ(step.waitShare, 90.0 / 190);
    EXPECT_DOUBLE_EQ(step.throttledShare, 80.0 / 190);
    EXPECT_TRUE(step.disturbed) << "the wait stands as measured";
    EXPECT_EQ(scaling.throttledSteps, std::vector<int>{1});
    EXPECT_TRUE(scaling.disturbedSteps.empty()) << "the 10 ms the quota does not cover are no disturbance";

    // Without a quota nothing is read of the group, and the same wait is other programs'.
    const CoreScaling free = MeasureCoreScaling(workloads, placement, 100, host, waits);
    EXPECT_DOUBLE_EQ(free.curves[0].steps[0].throttledShare, -1);
    EXPECT_EQ(free.disturbedSteps, (std::vector<int>{1, 2}));
    EXPECT_TRUE(free.throttledSteps.empty());
}

}  // namespace
}  // namespace tarvok
