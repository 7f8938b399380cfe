/*
 * Checks the timing of a fixed reference kernel and the way BetweenReferenceReadings brackets a
 * workload with readings. Timings go through the installed tick source and workloads through the
 * installed speed reference, so tests put scripted ones in place with scoped objects. Around a
 * workload the speed is read outermost and the scheduler's wait figures inside it. Some tests use
 * the real machine: they pin the thread to processors, start short shell programs or read process
 * statistics, and two skip themselves where the machine lacks what they need.
 */
#include "common/speed_reference.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>

#include "fake_tick_source.h"
#include "platform/processor_affinity.h"
#include "scripted_speed_reference.h"

namespace tarvok {
namespace {

using testing::FakeTickSource;
using testing::ScriptedSpeedReference;

// A clock that gives the microseconds of a list, one a reading.
class ListedMicros final : public TickSource {
public:
    // The list needs at least one entry, because readings past its end repeat the last one.
    explicit ListedMicros(std::vector<std::uint32_t> micros) : micros_(std::move(micros)) {}
    // This uses up an entry too, so a stray millisecond reading would shift the start and end
    // pairs.
    std::uint32_t Now() override { return NowWithMicros().ms; }
    void Sleep(std::uint32_t) override {}
    TickReading NowWithMicros() override
    {
        const std::uint32_t us = next_ < micros_.size() ? micros_[next_] : micros_.back();
        ++next_;
        return {us / 1000u, us};
    }
    std::size_t Reads() const { return next_; }

private:
    std::vector<std::uint32_t> micros_;
    std::size_t next_ = 0;
};

TEST(SpeedReference, AReadingIsTheFastestOfFiveTimingsOfTheKernelThroughTheTickSource)
{
    struct Case {
        const char* name;
        std::vector<std::uint32_t> micros;  // start and end of each timing
        double reading;
    };
    // The first case has timings of 7400, 3300, 7400, 3400 and 11500 us, so 3300 is the fastest.
    // In the last, the clock starts 1000 us below 2^32 and reads 2300 at the end: unsigned
    // subtraction gives 3300, less than the 3700 of the other four, so a mishandled wrap changes
    // the result.
    const Case cases[] = {
        {"some timings interrupted", {0, 7400, 7400, 10700, 10700, 18100, 18100, 21500, 21500, 33000}, 3300},
        {"all five slow", {0, 4500, 4500, 9000, 9000, 13600, 13600, 18100, 18100, 22700}, 4500},
        {"across the wrap of the microseconds", {4294966296u, 2300, 2300, 6000, 6000, 9700, 9700, 13400, 13400, 17100}, 3300},
    };
    for (const Case& c : cases) {
        ListedMicros clock(c.micros);
        const ScopedTickSource installed(clock);
        KernelSpeedReference reference;
        EXPECT_EQ(reference.ReadUs(), c.reading) << c.name;
        EXPECT_EQ(clock.Reads(), 10u) << c.name;
    }
}

TEST(SpeedReference, APauseIsTimeInWhichTheProcessUsedLessThanHalfAProcessor)
{
    struct Case {
        const char* name;
        // Elapsed time comes first, then processor time, which can exceed it when several threads
        // run.
        ActivityMark earlier, later;
        bool paused;
    };
    // An interval of 200 is too short for a pause even when idle, while 250 is enough. The
    // processor's share must lie below half: 124 of 250 counts as a pause, 500 of 1000 does not.
    const Case cases[] = {
        {"the settling pause", {1000, 500}, {3000, 510}, true},
        {"waiting for an encoder process", {0, 0}, {4000, 40}, true},
        {"a busy workload", {0, 0}, {3000, 2900}, false},
        {"rendering threads on two processors", {0, 0}, {2000, 3500}, false},
        {"a short wait between readings", {0, 0}, {200, 0}, false},
        {"just long enough, just idle enough", {0, 0}, {250, 124}, true},
        {"half a processor is no pause", {0, 0}, {1000, 500}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(PausedBetween(c.earlier, c.later), c.paused) << c.name;
}

TEST(SpeedReference, TheKernelDoesTheSameFixedWorkEveryTime)
{
    // Two equal results show that a run leaves no state behind that changes the next one's work.
    const std::uint64_t first = RunReferenceKernel();
    EXPECT_EQ(RunReferenceKernel(), first);
    // Changing the kernel makes readings of different versions incomparable: this value changes
    // with it.
    EXPECT_EQ(first, 25896788223620u);
}

TEST(SpeedReference, EachProcessorIsReadPinnedAndTheThreadIsReleasedAfterwards)
{
    const std::vector<int> allowed = AllowedProcessors();
    ASSERT_FALSE(allowed.empty());
    // The fake clock moves on 2 ms with each read, so a timing lasts 2000 us however fast the
    // machine is.
    FakeTickSource ticks(0, 2);
    const ScopedTickSource installed(ticks);
    KernelSpeedReference reference;
    std::vector<ProcessorReading> expected;
    for (const int processor : allowed) expected.push_back({processor, 2000.0});
    EXPECT_EQ(reference.ReadOnProcessorsUs(allowed), expected);
    EXPECT_EQ(ticks.Reads(), 10 * allowed.size());
    // Pinning narrowed the thread's affinity, so the whole set must be back.
    EXPECT_EQ(AllowedProcessors(), allowed);
}

// Reading each processor must not leave the thread on the last one read: the first workload starts
// where the scheduler had put the thread.
TEST(SpeedReference, AfterReadingEachProcessorTheThreadIsBackOnTheProcessorItWasOn)
{
    const std::vector<int> allowed = AllowedProcessors();
    // With one processor the first and the last are the same, and going back could not be told
    // from staying.
    if (allowed.size() < 2) GTEST_SKIP() << "only one processor";
    FakeTickSource ticks(0, 2);
    const ScopedTickSource installed(ticks);
    KernelSpeedReference reference;
    // The thread starts on the first processor while the readings end on the last. Restoring the
    // affinity alone need not move it, since a wider mask still allows the processor it runs on.
    MoveToProcessor(allowed.front());
    ASSERT_EQ(CurrentProcessor(), allowed.front());
    EXPECT_EQ(reference.ReadOnProcessorsUs(allowed).size(), allowed.size());
    EXPECT_EQ(CurrentProcessor(), allowed.front());
    const std::vector<ProcessorReading> kinds = reference.ReadKindEachProcessorUs(ReferenceKind::Sort);
    ASSERT_EQ(kinds.size(), allowed.size());
    EXPECT_EQ(kinds.back(), (ProcessorReading{allowed.back(), 2000}));
    EXPECT_EQ(CurrentProcessor(), allowed.front());
    EXPECT_EQ(reference.ReadKindOnProcessorUs(ReferenceKind::Sort, allowed.back()), 2000);
    EXPECT_EQ(CurrentProcessor(), allowed.front());
    EXPECT_EQ(AllowedProcessors(), allowed);
}

// Readings of each processor that a test chooses: processor 0 fast, processor 1 slow, and where
// the workload ran.
class PlacedReference final : public SpeedReference {
public:
    double ReadUs() override { return 1000; }
    std::vector<ProcessorReading> ReadOnProcessorsUs(const std::vector<int>&) override { return {}; }
    std::vector<ProcessorReading> ReadKindEachProcessorUs(ReferenceKind) override
    {
        ++eachRounds;
        // The rounds give different numbers, so the expected values tell a reading before the
        // workload from one after it.
        return eachRounds == 1 ? std::vector<ProcessorReading>{{0, 300}, {1, 650}} : std::vector<ProcessorReading>{{0, 310}, {1, 700}};
    }
    // These equal the second round's values, so only eachRounds shows whether one processor or all
    // were read after the workload.
    std::optional<double> ReadKindOnProcessorUs(ReferenceKind, int processor) override { return processor == 0 ? 310 : 700; }
    std::optional<ProcessorPlace> ReadPlace(const std::vector<pid_t>& children) override
    {
        // Each call overwrites the count, so the one from after the workload remains.
        childrenSeen = children.size();
        // The last place repeats, so a single entry serves both before and after; places must not
        // be empty.
        return places[std::min(placesRead++, places.size() - 1)];
    }

    std::vector<std::optional<ProcessorPlace>> places;
    std::size_t placesRead = 0;
    std::size_t childrenSeen = 0;
    int eachRounds = 0;
};

// A slow processor slows only the work on it: the kind's readings are those of the processor the
// workload ran on, and of the slowest when it moved or nobody can tell.
TEST(SpeedReference, TheKindIsReadOnTheProcessorTheWorkloadRanOn)
{
    struct Case {
        const char* what;
        bool child;
        std::vector<std::optional<ProcessorPlace>> places;  // before, after
        std::vector<double> kindUs;
        int eachRounds;
    };
    // The second number of a place counts moves. The thread's count is compared before and after:
    // 5 to 7 is a move, though the processor is the same. A child's count stands alone, so {0, 0}
    // never moved and {0, 2} did. A workload that stayed put takes its processor's figure from the
    // first round and a single reading afterwards, such as 300 and 310. Otherwise a second full
    // round follows and the slowest of each round counts, 650 and 700.
    const std::vector<Case> cases = {
        {"the thread stayed on the slow processor", false, {ProcessorPlace{1, 5}, ProcessorPlace{1, 5}}, {650, 700}, 1},
        {"the thread stayed on the fast processor", false, {ProcessorPlace{0, 5}, ProcessorPlace{0, 5}}, {300, 310}, 1},
        {"the thread moved", false, {ProcessorPlace{0, 5}, ProcessorPlace{0, 7}}, {650, 700}, 2},
        {"its program ended on the fast processor, never moved", true, {ProcessorPlace{1, 5}, ProcessorPlace{0, 0}}, {300, 310}, 1},
        {"its program moved", true, {ProcessorPlace{1, 5}, ProcessorPlace{0, 2}}, {650, 700}, 2},
        {"no place known", false, {std::nullopt}, {650, 700}, 2},
    };
    for (const Case& c : cases) {
        // A new object for each case starts the counters at zero; declared before the scope, it
        // outlives its installation.
        PlacedReference placed;
        placed.places = c.places;
        const ScopedSpeedReference installed(placed);
        std::vector<double> speedUs;
        std::vector<double> waits;
        std::vector<double> kindUs;
        BetweenReferenceReadings({speedUs, waits, kindUs, ReferenceKind::Compression}, [&] {
            if (c.child) RunToEnd({"sh", "-c", "exit 0"});
        });
        EXPECT_EQ(kindUs, c.kindUs) << c.what;
        EXPECT_EQ(placed.eachRounds, c.eachRounds) << c.what;
        EXPECT_EQ(placed.childrenSeen, c.child ? 1u : 0u) << c.what;
    }
}

TEST(SpeedReference, PinningKeepsTheThreadOnOneProcessorUntilReleased)
{
    const std::vector<int> allowed = AllowedProcessors();
    {
        // The inner block limits the pin, whose destructor gives back the former affinity.
        const PinnedToProcessor pinned(allowed.back());
        ASSERT_TRUE(pinned.Pinned());
        EXPECT_EQ(AllowedProcessors(), std::vector<int>{allowed.back()});
        EXPECT_EQ(sched_getcpu(), allowed.back());
    }
    EXPECT_EQ(AllowedProcessors(), allowed);
    // No processor is numbered -1, so pinning fails and must leave the affinity untouched.
    const PinnedToProcessor refused(-1);
    EXPECT_FALSE(refused.Pinned());
    EXPECT_EQ(AllowedProcessors(), allowed);
}

TEST(SpeedReference, WorkloadsRunBetweenTwoReadingsOfTheInstalledReference)
{
    std::vector<double> readings;
    std::vector<std::string> order;
    BetweenReferenceReadings(readings, [&] { order.push_back("work"); });
    EXPECT_TRUE(readings.empty()) << "no reference installed";

    ScriptedSpeedReference scripted({1000, 1370});
    scripted.onRead = [&] { order.push_back("read"); };
    const ScopedSpeedReference installed(scripted);
    EXPECT_EQ(InstalledSpeedReference(), &scripted);
    BetweenReferenceReadings(readings, [&] { order.push_back("work"); });
    EXPECT_EQ(readings, (std::vector<double>{1000, 1370}));
    // The first "work" comes from the call without a reference, as order is not cleared in
    // between.
    EXPECT_EQ(order, (std::vector<std::string>{"work", "read", "work", "read"}));
}

ProcessorWait Wait(std::uint64_t runNs, std::uint64_t waitNs, std::uint64_t switches, std::uint64_t steal, std::uint64_t busy,
                   std::uint64_t idle, std::uint64_t displayNs)
{
    return {.runNs = runNs, .waitNs = waitNs, .involuntarySwitches = switches, .stealTicks = steal, .busyTicks = busy,
            .idleTicks = idle, .processors = 2, .displayNs = displayNs};
}

// The wait is read inside the reference readings and outside the workload, and a program the
// workload waited for is read before it is reaped.
TEST(SpeedReference, TheWaitIsReadAroundTheWorkloadWithItsEndedChildrenStillThere)
{
    ScriptedSpeedReference scripted({1000, 1010});
    // The counters start above zero, so that only their differences can give the expected values.
    scripted.waits = {Wait(5'000'000, 1'000'000, 10, 7, 500, 300, 3'000'000), Wait(905'000'000, 401'000'000, 52, 9, 690, 400, 153'000'000)};
    std::vector<std::string> order;
    pid_t child = 0;
    bool childReadable = false;
    scripted.onRead = [&] { order.push_back("read"); };
    scripted.onWaitRead = [&](const std::vector<pid_t>& children) {
        order.push_back("wait of " + std::to_string(children.size()) + " children");
        if (children.empty()) return;
        child = children.front();
        // The lookup has to happen inside this hook, because the /proc entry of an ended child
        // vanishes once it is reaped.
        childReadable = std::filesystem::exists("/proc/" + std::to_string(child) + "/schedstat");
    };
    const ScopedSpeedReference installed(scripted);
    std::vector<double> readings;
    std::vector<double> waits;
    std::vector<double> kindUs;
    BetweenReferenceReadings({readings, waits, kindUs, ReferenceKind::Sort}, [&] {
        order.push_back("work");
        EXPECT_EQ(RunToEnd({"sh", "-c", "exit 0"}), (ProcessEnd{ProcessEnd::Way::Exited, 0}));
    });
    EXPECT_EQ(order, (std::vector<std::string>{"read", "wait of 0 children", "work", "wait of 1 children", "read"}));
    EXPECT_EQ(readings, (std::vector<double>{1000, 1010}));
    // In order: 905 - 5 ms run, 401 - 1 ms waited, 52 - 10 switches, 9 - 7 steal ticks, 690 - 500
    // busy ticks and 153 - 3 ms of display. The last value divides by 292, the sum of 2 steal, 190
    // busy and 100 idle ticks.
    EXPECT_EQ(waits, (std::vector<double>{900, 400, 42, 2, 190, 150, 2.0 * 100 / 292}));
    EXPECT_TRUE(childReadable);
    // With the child reaped, waitpid fails with ECHILD. Clearing errno keeps an older value from
    // passing for it, and child > 0 keeps an unset 0 from meaning any child of the process group.
    errno = 0;
    EXPECT_TRUE(child > 0 && waitpid(child, nullptr, WNOHANG) < 0 && errno == ECHILD) << "reaped afterwards";

    // Without a wait reading nothing is kept, and the readings go on.
    ScriptedSpeedReference unknown({1000});
    const ScopedSpeedReference noWait(unknown);
    // Two readings join the two already there, while waits still holds only the first workload's
    // values.
    BetweenReferenceReadings({readings, waits, kindUs, ReferenceKind::Sort}, [] {});
    EXPECT_EQ(waits.size(), kWaitValuesPerWorkload);
    EXPECT_EQ(readings.size(), 4u);
}

double ChildrenCpuMs()
{
    rusage usage{};
    // RUSAGE_CHILDREN covers only children that have ended and been waited for, summed over the
    // life of the process, so a caller needs the difference around a reaped child.
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// The encoder runs as a program of its own: its time on the processors counts for its workload,
// though this process only waits for it.
TEST(SpeedReference, AChildsProcessorTimeCountsForItsWorkload)
{
    FakeTickSource ticks(0, 2);
    const ScopedTickSource clock(ticks);
    KernelSpeedReference reference;
    const ScopedSpeedReference installed(reference);
    if (!reference.ReadProcessorWait({})) GTEST_SKIP() << "the kernel keeps no scheduler statistics";
    std::vector<double> readings;
    std::vector<double> waits;
    std::vector<double> kindUs;
    const double childrenBefore = ChildrenCpuMs();
    BetweenReferenceReadings({readings, waits, kindUs, ReferenceKind::FloatingPoint}, [] {
        // The loop runs on shell builtins, so its time is spent in this one child.
        RunToEnd({"sh", "-c", "i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done"});
    });
    // By now the child has been reaped; before that its time would be absent from the sum.
    const double childMs = ChildrenCpuMs() - childrenBefore;
    ASSERT_EQ(waits.size(), kWaitValuesPerWorkload);
    // A very short run would make the proportions below meaningless, as busy time is counted in
    // whole ticks.
    ASSERT_GT(childMs, 100.0);
    EXPECT_GT(waits[0], 0.8 * childMs) << "ran " << waits[0] << " ms, the child used " << childMs << " ms";
    // The machine's busy time (sampled each tick) holds the child's running too.
    EXPECT_GT(waits[4] * 10, 0.5 * childMs) << "busy " << waits[4] << " ticks, the child used " << childMs << " ms";
}

}  // namespace
}  // namespace tarvok
