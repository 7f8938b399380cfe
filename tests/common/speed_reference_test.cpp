#include "common/speed_reference.h"

#include <gtest/gtest.h>

#include "fake_tick_source.h"
#include "platform/processor_affinity.h"
#include "scripted_speed_reference.h"

namespace tarvok {
namespace {

using testing::FakeTickSource;
using testing::ScriptedSpeedReference;

TEST(SpeedReference, AReadingIsTheKernelTimedThroughTheTickSourceInMicroseconds)
{
    // Every reading of the fake clock moves it on by 3 ms; the kernel reads it once before and
    // once after. The second start sits just below the wrap of the microseconds.
    for (const std::uint32_t start : {1000u, 4294967u}) {
        FakeTickSource ticks(start, 3);
        const ScopedTickSource installed(ticks);
        KernelSpeedReference reference;
        EXPECT_EQ(reference.ReadUs(), 3000.0) << start;
        EXPECT_EQ(ticks.Reads(), 2u);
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
