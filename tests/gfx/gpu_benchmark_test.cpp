#include "gfx/gpu_benchmark.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "cpu/fractal.h"
#include "fake_tick_source.h"
#include "gl_test_support.h"
#include "recording_host.h"
#include "scripted_speed_reference.h"

namespace tarvok {
namespace {

using testing::BoxRecorder;
using testing::FakeTickSource;
using testing::RecordingHost;

// The driver with stand-in scenes: each step notes itself, the scenes return set frame counts,
// and every empty frame of the V-Sync check takes emptyFrameMs on the fake clock (the frame
// numbered jumpAt takes a whole second instead).
class GpuBenchmarkTest : public ::testing::Test {
protected:
    void SetUp() override { FractalTilesReady = true; }
    void TearDown() override { FractalTilesReady = false; }

    GpuSteps StandIns()
    {
        GpuSteps steps;
        steps.makeFractal = [this] { order.push_back("fractal"); };
        steps.openWindow = [this] { order.push_back("open"); };
        steps.probe = [this](BenchResults& r, Host& h) {
            order.push_back("probe");
            r.GpuRenderer = "llvmpipe";
            h.GraphicsSettings().Label9Caption = caption;
        };
        steps.radialBlur = [this](PerSecondCounter& perSecond, FrameEndLog& frameEnds) {
            order.push_back("blur");
            perSecond.Count(0);
            perSecond.Count(1500);
            for (const std::uint32_t end : blurEnds) frameEnds.Note(end);
            EXPECT_EQ(ticks.Slept() - sleptBefore, 2000u);
            return blurFrames;
        };
        steps.mirrorball = [this](PerSecondCounter&, FrameEndLog& frameEnds) {
            order.push_back("mirror");
            for (const std::uint32_t end : mirrorEnds) frameEnds.Note(end);
            return mirrorFrames;
        };
        steps.refreshRate = [this] { return refreshHz; };
        steps.emptyFrame = [this] {
            ++emptyFrames;
            ticks.Advance(emptyFrames == jumpAt ? 1001 : emptyFrameMs);
        };
        steps.closeWindow = [this] {
            order.push_back("close");
            EXPECT_EQ(ticks.Slept() - sleptBefore, 2000u);
        };
        return steps;
    }

    void Run()
    {
        sleptBefore = ticks.Slept();
        RunGpuBenchmarkWith(results, host, StandIns());
    }

    FakeTickSource ticks{500000};
    ScopedTickSource installed{ticks};
    BoxRecorder boxes;
    RecordingHost host;
    BenchResults results;
    std::vector<std::string> order;
    std::string caption = "32 Bit,4x AA";
    std::uint32_t blurFrames = 900;
    std::uint32_t mirrorFrames = 1320;
    std::uint32_t emptyFrameMs = 0;
    std::uint32_t jumpAt = 0;
    std::uint32_t emptyFrames = 0;
    std::uint64_t sleptBefore = 0;
    double refreshHz = 0;
    std::vector<std::uint32_t> blurEnds;
    std::vector<std::uint32_t> mirrorEnds;
};

// Frame ends in microseconds: `count` frames `intervalUs` apart.
std::vector<std::uint32_t> EvenEnds(std::uint32_t count, double intervalUs)
{
    std::vector<std::uint32_t> ends;
    for (std::uint32_t i = 1; i <= count; ++i) ends.push_back(static_cast<std::uint32_t>(i * intervalUs));
    return ends;
}

// Each scene is judged against the refresh rate after its frames; the scores do not see it.
TEST_F(GpuBenchmarkTest, TheDisplaysPacingOfEachSceneIsKeptBesideTheScores)
{
    refreshHz = 144;
    blurEnds = EvenEnds(400, 1e6 / 72);  // every second refresh
    mirrorEnds = EvenEnds(400, 1e6 / 100);
    Run();
    const std::vector<double>& pacing = results.Series.DisplayPacingGpu;
    ASSERT_EQ(pacing.size(), 7u);
    EXPECT_EQ(pacing[0], 144);
    EXPECT_NEAR(pacing[1], 72, 0.01);
    EXPECT_DOUBLE_EQ(pacing[2], 72);
    EXPECT_EQ(pacing[3], 1);
    EXPECT_NEAR(pacing[4], 100, 0.01);
    EXPECT_EQ(pacing[5], 0);
    EXPECT_EQ(results.GpuScore, 2593u);
    EXPECT_FALSE(results.VSyncOn);  // the specified check looks at its own window of rates only

    // Without a known refresh rate nothing is held.
    refreshHz = 0;
    Run();
    EXPECT_EQ(results.Series.DisplayPacingGpu[2], 0);
}

// The reference is read just before and just after each scene, outside its frames.
TEST_F(GpuBenchmarkTest, TheSpeedReferenceIsReadAroundEachSceneAndKeptInTheSeries)
{
    testing::ScriptedSpeedReference reference({1000, 1010, 1020, 1500});
    reference.onRead = [this] { order.push_back("reference"); };
    const ScopedSpeedReference reading(reference);
    Run();
    EXPECT_EQ(order, (std::vector<std::string>{"open", "probe", "reference", "blur", "reference", "reference", "mirror",
                                               "reference", "close"}));
    EXPECT_EQ(results.Series.SpeedReferenceGpuUs, (std::vector<double>{1000, 1010, 1020, 1500}));
    EXPECT_EQ(results.GpuScore, 2593u);  // the scores do not see it
    EXPECT_EQ(reference.ProcessorRounds(), 0u);
}

TEST_F(GpuBenchmarkTest, RunsTheStepsInOrderAndShowsTheScores)
{
    emptyFrameMs = 17;  // a 60 Hz display holds every swap
    Run();
    EXPECT_EQ(order, (std::vector<std::string>{"open", "probe", "blur", "mirror", "close"}));
    EXPECT_EQ(results.RadialBlurScore, 4950u);
    EXPECT_EQ(results.MirrorballScore, 237u);
    EXPECT_EQ(results.GpuScore, 2593u);
    EXPECT_EQ(results.GpuRenderer, "llvmpipe");
    EXPECT_EQ(results.Series.RadialBlurFps, (std::vector<double>{1, 1}));  // the scene's frames per second
    EXPECT_TRUE(results.Series.MirrorballFps.empty());
    EXPECT_EQ(ticks.Slept(), 5000u);
    EXPECT_EQ(emptyFrames, 59u);
    EXPECT_TRUE(results.VSyncOn);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Warnung");
    EXPECT_EQ(boxes.boxes[0].text, "V-Sync ist eingeschaltet! Das führt in der Regel zu falschen Grafikkarten-Ergebnissen.");
    // No fractal work when the tiles are ready; the score and the report page come last.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"score 1 2593", "report page"}));
    // The terminal's status line hears of each scene and its fixed time.
    EXPECT_EQ(host.steps, (std::vector<StepProgress>{{.what = "Radial-Blur", .lengthMs = 15000}, {.what = "Mirrorball", .lengthMs = 22000}}));
}

TEST_F(GpuBenchmarkTest, VSyncCheckCountsEmptyFrames)
{
    struct Case {
        std::uint32_t mirrorFrames, emptyFrameMs, jumpAt, emptyFrames;
        bool flagged;
    };
    for (const Case c : {
             Case{1121, 17, 0, 0, false},     // rate 50: no check
             Case{2640, 17, 0, 0, false},     // rate 120: no check
             Case{1320, 0, 0, 1001, false},   // 1001 frames within the second stop the run
             Case{1320, 0, 120, 120, false},  // exactly 120 frames
             Case{1320, 0, 119, 119, true},
         }) {
        SCOPED_TRACE(c.mirrorFrames * 1000 + c.jumpAt);
        results.VSyncOn = true;  // left from an earlier run: every run decides anew
        boxes.boxes.clear();
        mirrorFrames = c.mirrorFrames;
        emptyFrameMs = c.emptyFrameMs;
        jumpAt = c.jumpAt;
        emptyFrames = 0;
        Run();
        EXPECT_EQ(emptyFrames, c.emptyFrames);
        EXPECT_EQ(results.VSyncOn, c.flagged);
        EXPECT_EQ(boxes.boxes.size(), c.flagged ? 1u : 0u);
    }
}

TEST_F(GpuBenchmarkTest, ScoresGoUnderTheModeOfTheProbe)
{
    results.CurModeScores = {1, 2, 3};
    results.CurModeLabel = "16 Bit,kein AA";
    Run();
    EXPECT_EQ(results.StdModeScores, (std::array<std::uint32_t, 3>{4950, 237, 2593}));
    EXPECT_EQ(results.CurModeScores, (std::array<std::uint32_t, 3>{1, 2, 3}));

    caption = "16 Bit,2x AA";
    blurFrames = 101;
    mirrorFrames = 2640;
    Run();
    EXPECT_EQ(results.StdModeScores, (std::array<std::uint32_t, 3>{4950, 237, 2593}));
    EXPECT_EQ(results.CurModeScores, (std::array<std::uint32_t, 3>{556, 473, 514}));
    EXPECT_EQ(results.CurModeLabel, "16 Bit,2x AA");
}

TEST_F(GpuBenchmarkTest, FractalIsMadeUnderTheProgressWindowOnlyWhenNotReady)
{
    FractalTilesReady = false;
    Run();
    EXPECT_EQ(order.front(), "fractal");
    EXPECT_TRUE(FractalTilesReady);
    EXPECT_EQ(host.calls.at(0), "show Erzeuge Fraktal-Textur...");
    EXPECT_EQ(host.calls.at(1), "hide");

    order.clear();
    host.calls.clear();
    Run();  // a second graphics test uses the tiles as they are
    EXPECT_EQ(order.front(), "open");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"score 1 2593", "report page"}));
}

TEST_F(GpuBenchmarkTest, FailureClosesTheWindowAndLeavesTheScores)
{
    results.RadialBlurScore = 7;
    results.GpuScore = 8;
    results.VSyncOn = true;
    GpuSteps steps = StandIns();
    steps.mirrorball = [this](PerSecondCounter&, FrameEndLog&) -> std::uint32_t {
        order.push_back("mirror");
        throw std::runtime_error("scene failed");
    };
    EXPECT_THROW(RunGpuBenchmarkWith(results, host, steps), std::runtime_error);
    EXPECT_EQ(order.back(), "close");
    EXPECT_EQ(results.RadialBlurScore, 7u);
    EXPECT_EQ(results.GpuScore, 8u);
    EXPECT_TRUE(results.VSyncOn);
    EXPECT_TRUE(host.scores.empty());

    // A window that cannot be opened closes itself; nothing else runs.
    order.clear();
    steps = StandIns();
    steps.openWindow = [] { throw std::runtime_error(kGlWindowMissing); };
    EXPECT_THROW(RunGpuBenchmarkWith(results, host, steps), std::runtime_error);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(host.scores.empty());
}

}  // namespace
}  // namespace tarvok
