/*
 * Drives the graphics test from the fractal tiles to the filed scores, calling the drawing parts
 * through a GpuSteps set so that the sequence does not depend on a real window. The window is
 * opened first, and from then on a scope guard closes it even when a scene throws. Both scenes
 * fill counters and frame-end logs that were made beforehand, and the pacing and V-Sync judgements
 * use them while the window is still open. The scores reach the record after the window has
 * closed, so a run that fails in a scene leaves the earlier scores standing.
 */
#include "gfx/gpu_benchmark.h"

#include <stdexcept>

#include "common/speed_reference.h"
#include "cpu/fractal.h"
#include "gfx/display_pacing.h"
#include "gfx/gpu_scores.h"
#include "gfx/mirrorball_scene.h"
#include "gfx/radial_blur_scene.h"
#include "gl/gl_messages.h"
#include "gl/gl_window.h"
#include "gl/graphics_probe.h"
#include "platform/tick_source.h"

namespace tarvok {
namespace {

// Closes the window itself before each throw, because RunGpuBenchmarkWith creates its WindowCloser
// after this step has returned and would not clean up for it.
void OpenSceneWindow()
{
    OpenGlWindow(kGpuWindowWidth, kGpuWindowHeight, true);
    // The render context is tested first, so a window that did not open is reported as such and
    // not as a driver without multitexturing.
    const char* missing = GlWindow.RenderContext == nullptr ? kGlWindowMissing
                          : GlWindow.ActiveTextureProc == nullptr ? kMultitextureMissing
                                                                  : nullptr;
    if (missing != nullptr) {
        CloseGlWindow();
        throw std::runtime_error(missing);
    }
    // The scores count frames of exactly the asked pixels: a window the window system made
    // smaller would draw fewer.
    if (const std::string shortfall = FramebufferShortfall(); !shortfall.empty()) {
        CloseGlWindow();
        throw std::runtime_error(shortfall + kGpuTestFailedTail);
    }
}

// Closes the window on every way out of the test, so a failure leaves no window behind.
class WindowCloser {
public:
    // Keeps a reference, not a copy: the function passed in must outlive the closer. Here it
    // belongs to the caller's GpuSteps.
    explicit WindowCloser(const std::function<void()>& close) : close_(close) {}
    ~WindowCloser()
    {
        if (open_) close_();
    }
    WindowCloser(const WindowCloser&) = delete;
    WindowCloser& operator=(const WindowCloser&) = delete;
    void CloseNow()
    {
        // Cleared before the call, so that the destructor does not close a second time, even if
        // close_ throws.
        open_ = false;
        close_();
    }

private:
    const std::function<void()>& close_;
    bool open_ = true;
};

// Empty frames for at most a second and 1001 frames; true when fewer than 120 made it, which
// means that each swap waited for the display.
bool EmptyFramesShowVSync(const std::function<void()>& emptyFrame)
{
    const std::uint32_t start = TickCount();
    std::uint32_t frames = 0;
    // Draws at least one frame. With swaps held at 60 Hz about 60 frames fit into the second,
    // which gives true; a card that runs free reaches 1001 frames early and gives false.
    do {
        emptyFrame();
        ++frames;
    } while (TickCount() - start <= kEmptyFrameRunMs && frames < kEmptyFrameRunMostFrames);
    return frames < kVSyncFewestFrames;
}

}  // namespace

GpuSteps StandardGpuSteps()
{
    GpuSteps steps;
    steps.makeFractal = [] {
        CreateFractalTiles();
        ComputeFractal();
    };
    steps.openWindow = OpenSceneWindow;
    steps.probe = [](BenchResults& results, Host& host) {
        ProbeGraphicsSettings(results, host.GraphicsSettings(), [&host] { host.ShowGraphicsSettings(); });
    };
    steps.radialBlur = RunRadialBlurScene;
    // Read when the step is called, not when the set is built, so the rate is that of the window
    // open by then.
    steps.refreshRate = [] { return GlWindow.RefreshRate; };
    steps.mirrorball = RunMirrorballScene;
    steps.emptyFrame = [] {
        ClearFrame();
        PresentFrame();
    };
    steps.closeWindow = CloseGlWindow;
    return steps;
}

void RunGpuBenchmark(BenchResults& results, Host& host, const Options&)
{
    RunGpuBenchmarkWith(results, host, StandardGpuSteps());
}

void RunGpuBenchmarkWith(BenchResults& results, Host& host, const GpuSteps& steps)
{
    // The tiles outlast the run and are made once. The flag is set after makeFractal has returned,
    // so a failure there lets the next run try again.
    if (!FractalTilesReady) {
        host.ShowProgressForm(kFractalTextureCaption);
        steps.makeFractal();
        FractalTilesReady = true;
        host.HideProgressForm();
    }

    steps.openWindow();
    WindowCloser window(steps.closeWindow);
    steps.probe(results, host);
    SleepMs(kPauseAfterProbeMs);

    PerSecondCounter blurPerSecond;
    PerSecondCounter mirrorPerSecond;
    // Room for each scene's frame ends, made before the scenes: the loops only store a reading.
    FrameEndLog blurEnds;
    FrameEndLog mirrorEnds;
    // Both scenes hand these same four vectors to BetweenReferenceReadings; they are moved into
    // the series at the end.
    std::vector<double> referenceUs;
    std::vector<double> waits;
    std::vector<double> kindUs;
    std::vector<double> throttledMs;
    std::uint32_t blurFrames = 0;
    std::uint32_t mirrorFrames = 0;
    host.ShowStepProgress({.what = "Radial-Blur", .lengthMs = kRadialBlurSceneMs});
    BetweenReferenceReadings({referenceUs, waits, kindUs, kGpuWorkloadKinds[0], &throttledMs},
                             [&] { blurFrames = steps.radialBlur(blurPerSecond, blurEnds); });
    host.ShowStepProgress({.what = "Mirrorball", .lengthMs = kMirrorballSceneMs});
    BetweenReferenceReadings({referenceUs, waits, kindUs, kGpuWorkloadKinds[1], &throttledMs},
                             [&] { mirrorFrames = steps.mirrorball(mirrorPerSecond, mirrorEnds); });
    // The one step that may be left empty, which counts as an unknown rate. The others are called
    // untested, and an empty std::function throws.
    const double refreshHz = steps.refreshRate ? steps.refreshRate() : 0;
    const FramePacing blurPacing = JudgeFramePacing(blurEnds.Ends(), refreshHz);
    const FramePacing mirrorPacing = JudgeFramePacing(mirrorEnds.Ends(), refreshHz);

    bool vSyncOn = false;
    // The empty frames are drawn only when the scene's rate is suspicious: 1320 mirrorball frames
    // in 22 s are 60 per second and lead to the check, 4400 are 200 and skip it. Both the check
    // and its message need the window, so they come before CloseNow.
    if (NeedsVSyncCheck(mirrorFrames) && EmptyFramesShowVSync(steps.emptyFrame)) {
        vSyncOn = true;
        GlMessageBox(kVSyncCaption, kVSyncWarning);
    }
    window.CloseNow();
    SleepMs(kPauseAfterCloseMs);

    // Worked through: 1000 blur frames score 5500, 1116 mirrorball frames score 200, and the mean
    // is 2850.
    results.RadialBlurScore = RadialBlurScoreFor(blurFrames);
    results.MirrorballScore = MirrorballScoreFor(mirrorFrames);
    results.GpuScore = GpuScoreFor(results.RadialBlurScore, results.MirrorballScore);
    results.VSyncOn = vSyncOn;
    results.Series.RadialBlurFps = blurPerSecond.Series();
    results.Series.MirrorballFps = mirrorPerSecond.Series();
    // The order is fixed: the refresh rate, then three values for the blur scene, then the same
    // three for the mirrorball.
    results.Series.DisplayPacingGpu = {refreshHz,
                                       blurPacing.framesPerSecond,
                                       blurPacing.heldAtHz,
                                       blurPacing.bunchedShare,
                                       mirrorPacing.framesPerSecond,
                                       mirrorPacing.heldAtHz,
                                       mirrorPacing.bunchedShare};
    results.Series.SpeedReferenceGpuUs = std::move(referenceUs);
    results.Series.ProcessorWaitGpu = std::move(waits);
    results.Series.QuotaThrottledGpuMs = std::move(throttledMs);
    results.Series.KindReferenceGpuUs = std::move(kindUs);
    // Copies the three scores out of the record, so it has to follow their assignment above.
    FileModeScores(results, host.GraphicsSettings().Label9Caption);
    host.ShowScore(ResultButton::Gpu, static_cast<std::int32_t>(results.GpuScore));
    host.RebuildReport(true);
}

}  // namespace tarvok
