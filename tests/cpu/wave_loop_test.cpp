#include "cpu/wave_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "cpu/cpu_scores.h"
#include "fake_tick_source.h"

namespace tarvok {
namespace {

using testing::FakeTickSource;

// What the loop did with stand-in frames on a fake clock.
struct LoopRun {
    std::vector<std::int32_t> sizes;  // the size each frame computed and drew
    std::vector<float> phases;
    std::int32_t reached = 0;
    std::uint32_t endTick = 0;
    WaveSeries series;
};

// A machine whose computation of a frame of a given size takes computeMs(size) and whose drawing
// and presenting takes drawMs.
LoopRun RunOn(std::uint32_t startTick, const std::function<std::uint32_t(std::int32_t)>& computeMs, std::uint32_t drawMs)
{
    FakeTickSource ticks(startTick);
    const ScopedTickSource scope(ticks);
    LoopRun run;
    const WaveFrame frame{[] {},
                          [&](std::int32_t size, float phase) {
                              run.sizes.push_back(size);
                              run.phases.push_back(phase);
                              ticks.Advance(computeMs(size));
                          },
                          [&](std::int32_t size) {
                              EXPECT_EQ(size, run.sizes.back());
                              ticks.Advance(drawMs);
                          }};
    run.reached = RunWaveLoop(frame, run.series);
    run.endTick = ticks.Peek();
    return run;
}

std::function<std::uint32_t(std::int32_t)> Always(std::uint32_t ms)
{
    return [ms](std::int32_t) { return ms; };
}

TEST(WaveLoop, AMachineThatNeverComputesUnder50MsKeepsTheFirstSize)
{
    const LoopRun run = RunOn(0, Always(50), 0);
    EXPECT_EQ(run.sizes, std::vector<std::int32_t>(401, 50));  // 401 frames of 50 ms: the last ends at 20,050
    EXPECT_EQ(run.reached, 50);
    EXPECT_EQ(MysticWaveScoreFor(run.reached), 8u);
}

TEST(WaveLoop, AFastMachineGrowsFromTheSecondFrameAndStopsAt1000)
{
    const LoopRun run = RunOn(0, Always(0), 10);
    ASSERT_EQ(run.sizes.size(), 2001u);
    EXPECT_EQ(run.sizes[0], 50);  // the first frame never grows
    EXPECT_EQ(run.sizes[1], 55);
    int growingFrames = 0;
    for (std::size_t i = 1; i < run.sizes.size(); ++i) growingFrames += run.sizes[i] > run.sizes[i - 1];
    EXPECT_EQ(growingFrames, 190);
    EXPECT_EQ(run.sizes[190], 1000);
    EXPECT_EQ(run.sizes.back(), 1000);
    EXPECT_EQ(run.reached, 1000);
    EXPECT_EQ(MysticWaveScoreFor(run.reached), 3278u);
}

TEST(WaveLoop, OnlyAComputationUnder50MsGrowsTheNextFrame)
{
    // Quick up to 500, too slow from there on.
    const LoopRun run = RunOn(0, [](std::int32_t size) { return size < 500 ? 49u : 50u; }, 0);
    EXPECT_EQ(run.sizes[90], 500);
    EXPECT_EQ(run.sizes.back(), 500);
    EXPECT_EQ(run.reached, 500);
    EXPECT_EQ(MysticWaveScoreFor(run.reached), 819u);
    // Counted from the clock reading that ends each frame: 49 ms frames up to 500, then 50 ms ones;
    // the frame that ends past 20,000 ms has a second of its own.
    std::vector<double> frames(21, 20);
    frames[2] = 21;
    frames[20] = 1;
    EXPECT_EQ(run.series.frames.Series(), frames);
    std::vector<double> sizes(21, 500);
    sizes[0] = 145;
    sizes[1] = 245;
    sizes[2] = 350;
    sizes[3] = 450;
    EXPECT_EQ(run.series.size.Series(), sizes);
}

TEST(WaveLoop, ThePhaseIsTheFramesStartTickOver500)
{
    const LoopRun run = RunOn(1000000, Always(3), 4);
    ASSERT_GE(run.phases.size(), 3u);
    EXPECT_EQ(run.phases[0], 2000.0f);
    EXPECT_EQ(run.phases[1], static_cast<float>(1000007 / 500.0));
    EXPECT_EQ(run.phases[2], static_cast<float>(1000014 / 500.0));
}

struct EndCase {
    std::uint32_t startTick;
    std::uint32_t frameMs;
    std::size_t frames;
};

class WaveLoopEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(WaveLoopEnd, ComesAfterTheFirstFramePast20000Ms)
{
    const EndCase c = GetParam();
    const LoopRun run = RunOn(c.startTick, Always(0), c.frameMs);
    EXPECT_EQ(run.sizes.size(), c.frames);
    const std::uint32_t elapsed = run.endTick - c.startTick;
    EXPECT_GT(elapsed, 20000u);
    EXPECT_LE(elapsed - c.frameMs, 20000u);
}

INSTANTIATE_TEST_SUITE_P(Frames, WaveLoopEnd,
                         ::testing::Values(EndCase{0, 1000, 21}, EndCase{0, 1001, 20}, EndCase{0, 20001, 1},
                                           EndCase{0xFFFFF000u, 1000, 21}));  // across the tick counter's wrap

}  // namespace
}  // namespace tarvok
