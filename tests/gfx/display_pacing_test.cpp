#include "gfx/display_pacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/frame_end_log.h"
#include "gfx/timed_frames.h"

namespace tarvok {
namespace {

// A clock in microseconds that a scene's frames move: each frame renders for its time and, where
// the display holds the frames, then waits for the next refresh of the screen.
class FrameClock final : public TickSource {
public:
    std::uint32_t Now() override { return NowWithMicros().ms; }
    TickReading NowWithMicros() override
    {
        const auto us = static_cast<std::uint64_t>(us_);
        return {static_cast<std::uint32_t>(us / 1000), static_cast<std::uint32_t>(us)};
    }
    void Sleep(std::uint32_t ms) override { us_ += ms * 1000.0; }

    void Frame(double renderUs, double refreshHz, bool held)
    {
        us_ += renderUs;
        if (!held) return;
        const double interval = 1e6 / refreshHz;
        us_ = std::ceil(us_ / interval) * interval;
    }

private:
    double us_ = 4294000000.0;  // the microseconds wrap at 32 bits during the scene
};

struct Scene {
    double refreshHz;
    bool held;
    std::vector<double> renderIntervals;  // each frame's render time in refresh intervals, repeated
};

// Two seconds of a scene (or as long as asked) through the timed loop, its frames paced by the fake clock.
FramePacing RunScene(const Scene& scene, double refreshSeen, std::uint32_t sceneMs = 2000)
{
    FrameClock clock;
    const ScopedTickSource installed(clock);
    PerSecondCounter perSecond;
    FrameEndLog frameEnds;
    std::size_t frame = 0;
    RunTimedFrames(sceneMs, perSecond, frameEnds, [&](std::uint32_t) {
        const double render = scene.renderIntervals[frame++ % scene.renderIntervals.size()];
        clock.Frame(render * 1e6 / scene.refreshHz, scene.refreshHz, scene.held);
    });
    return JudgeFramePacing(frameEnds.Ends(), refreshSeen);
}

TEST(DisplayPacing, HeldFramesAreFoundAtTheRefreshRateOrAWholeFractionOfIt)
{
    for (const double hz : {60.0, 120.0, 144.0, 165.0}) {
        SCOPED_TRACE(hz);
        // Frames that render in part of an interval wait for the next refresh.
        const FramePacing every = RunScene({hz, true, {0.3, 0.9, 0.6}}, hz);
        EXPECT_NEAR(every.framesPerSecond, hz, hz * 0.001);
        EXPECT_DOUBLE_EQ(every.heldAtHz, hz);
        EXPECT_GE(every.bunchedShare, 0.99);
        // Frames that take between one and two intervals are shown at every second refresh.
        const FramePacing second = RunScene({hz, true, {1.2, 1.8}}, hz);
        EXPECT_DOUBLE_EQ(second.heldAtHz, hz / 2);
        // A missed refresh now and then leaves the rate within 2 % and the times bunched.
        const std::vector<double> rareMiss = [] {
            std::vector<double> renders(60, 0.5);
            renders[0] = 1.5;
            return renders;
        }();
        EXPECT_DOUBLE_EQ(RunScene({hz, true, rareMiss}, hz).heldAtHz, hz);
    }
}

TEST(DisplayPacing, FreeFramesAreNotHeldEvenAtTheRefreshRate)
{
    for (const double hz : {60.0, 120.0, 144.0, 165.0}) {
        SCOPED_TRACE(hz);
        // On average one frame per refresh interval, but the times spread as free frames do.
        const FramePacing spread = RunScene({hz, false, {0.7, 1.3, 0.8, 1.2}}, hz);
        EXPECT_NEAR(spread.framesPerSecond, hz, hz * 0.02);
        EXPECT_EQ(spread.heldAtHz, 0);
        EXPECT_LE(spread.bunchedShare, 0.5);
        // Steady frames at a rate that is no whole fraction of the refresh rate.
        EXPECT_EQ(RunScene({hz, false, {0.8}}, hz).heldAtHz, 0);
        EXPECT_EQ(RunScene({hz, false, {2.6}}, hz).heldAtHz, 0);
        // Slow free frames: near 60 Hz ÷ 162, but not ending at refreshes.
        EXPECT_EQ(RunScene({hz, false, {162.4, 161.6, 162.3, 161.7}}, hz, 60000).heldAtHz, 0);
        // Held frames seen against another screen's rate are not held at that one.
        EXPECT_EQ(RunScene({hz, true, {0.5}}, hz * 1.1).heldAtHz, 0);
    }
}

TEST(DisplayPacing, NothingIsHeldWithoutARefreshRateOrFrames)
{
    EXPECT_EQ(RunScene({60, true, {0.5}}, 0).heldAtHz, 0);
    EXPECT_NEAR(RunScene({60, true, {0.5}}, 0).framesPerSecond, 60, 0.1);
    EXPECT_EQ(JudgeFramePacing({}, 60), FramePacing{});
    const std::vector<std::uint32_t> two{16667, 33333};
    EXPECT_EQ(JudgeFramePacing(two, 60), FramePacing{});
    // Too few frame times to tell a display from chance.
    EXPECT_EQ(RunScene({60, true, {0.5}}, 60, 300).heldAtHz, 0);
}

TEST(DisplayPacing, TheLogKeepsItsRoomAndNotesNoFrameBeyondIt)
{
    FrameEndLog log;
    for (std::uint32_t i = 0; i < FrameEndLog::kFrames + 10; ++i) log.Note(i);
    ASSERT_EQ(log.Ends().size(), FrameEndLog::kFrames);
    EXPECT_EQ(log.Ends().back(), FrameEndLog::kFrames - 1);
}

}  // namespace
}  // namespace tarvok
