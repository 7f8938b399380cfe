#include "common/speed_reference.h"

#include <gtest/gtest.h>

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
    explicit ListedMicros(std::vector<std::uint32_t> micros) : micros_(std::move(micros)) {}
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

TEST(SpeedReference, TheKernelDoesTheSameFixedWorkEveryTime)
{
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
    FakeTickSource ticks(0, 2);
    const ScopedTickSource installed(ticks);
    KernelSpeedReference reference;
    const std::vector<double> readings = reference.ReadEachProcessorUs();
    EXPECT_EQ(readings, std::vector<double>(allowed.size(), 2000.0));
    EXPECT_EQ(ticks.Reads(), 10 * allowed.size());
    EXPECT_EQ(AllowedProcessors(), allowed);
}

TEST(SpeedReference, PinningKeepsTheThreadOnOneProcessorUntilReleased)
{
    const std::vector<int> allowed = AllowedProcessors();
    {
        const PinnedToProcessor pinned(allowed.back());
        ASSERT_TRUE(pinned.Pinned());
        EXPECT_EQ(AllowedProcessors(), std::vector<int>{allowed.back()});
        EXPECT_EQ(sched_getcpu(), allowed.back());
    }
    EXPECT_EQ(AllowedProcessors(), allowed);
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
    EXPECT_EQ(order, (std::vector<std::string>{"work", "read", "work", "read"}));
}

}  // namespace
}  // namespace tarvok
