// Runs both scenes of the graphics test as the test does (15 s and 22 s in a full-screen
// 1024 x 768 window) and prints for each:
//   frames and frames per second, and the score the count gives;
//   the share of a frame that the loop's own code takes: its clock reads (counted during the run,
//   each timed in a tight loop afterwards), the frame bookkeeping and one round of the message
//   pump, without the driver's buffer swap. The goal is at most 2 %.
// Needs a display (under Xvfb: LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -s "-screen 0 1280x1024x24").

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <functional>

#include "cpu/fractal.h"
#include "gfx/display_pacing.h"
#include "gfx/gpu_benchmark.h"
#include "gfx/gpu_scores.h"
#include "gfx/mirrorball_scene.h"
#include "gfx/radial_blur_scene.h"
#include "gl/gl_window.h"
#include "platform/tick_source.h"

namespace tarvok::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The system clock, with every read counted.
class CountingTicks final : public TickSource {
public:
    std::uint32_t Now() override
    {
        ++reads;
        return system_.Now();
    }
    void Sleep(std::uint32_t ms) override { system_.Sleep(ms); }
    std::uint64_t reads = 0;

private:
    SystemTickSource system_;
};

// Microseconds per call of `work`, over enough calls to take about 200 ms.
double MicrosecondsPerCall(const std::function<void()>& work)
{
    std::uint64_t calls = 0;
    const auto start = Clock::now();
    auto now = start;
    do {
        for (int i = 0; i < 1000; ++i) work();
        calls += 1000;
        now = Clock::now();
    } while (now - start < std::chrono::milliseconds(200));
    return std::chrono::duration<double, std::micro>(now - start).count() / static_cast<double>(calls);
}

void BenchScene(const char* name, std::uint32_t sceneMs, const std::function<std::uint32_t(PerSecondCounter&, FrameEndLog&)>& scene,
                const std::function<std::uint32_t(std::uint32_t)>& score)
{
    CountingTicks ticks;
    std::uint32_t frames = 0;
    FrameEndLog frameEnds;
    {
        ScopedTickSource installed(ticks);
        PerSecondCounter perSecond;
        frames = scene(perSecond, frameEnds);
    }
    const double fps = frames / (sceneMs / 1000.0);
    const double frameUs = 1e6 / fps;

    SystemTickSource system;
    const double readUs = MicrosecondsPerCall([&system] { static_cast<void>(system.Now()); });
    FrameEndLog noted;
    std::uint32_t fakeEnd = 0;
    const double pumpUs = MicrosecondsPerCall([&noted, &fakeEnd] {
        ++GlWindow.FrameCount;
        noted.Note(++fakeEnd);
        PumpMessages();
    });
    const double readsPerFrame = static_cast<double>(ticks.reads) / frames;
    const double loopUs = readsPerFrame * readUs + pumpUs;

    std::printf("%s, %u ms\n", name, sceneMs);
    std::printf("  frames %u   %.1f frames/s   %.2f ms/frame   score %u\n", frames, fps, frameUs / 1000, score(frames));
    std::printf("  loop code per frame: %.1f clock reads x %.3f us + bookkeeping and message pump %.3f us = %.3f us\n",
                readsPerFrame, readUs, pumpUs, loopUs);
    std::printf("  share of the frame time: %.4f %% (goal: at most 2 %%)\n", 100 * loopUs / frameUs);
    const FramePacing pacing = JudgeFramePacing(frameEnds.Ends(), GlWindow.RefreshRate);
    std::printf("  display: %.2f Hz   frames noted %.1f/s   held at %.2f Hz   frame times at its interval %.1f %%\n",
                GlWindow.RefreshRate, pacing.framesPerSecond, pacing.heldAtHz, 100 * pacing.bunchedShare);
}

}  // namespace
}  // namespace tarvok::bench

int main(int argc, char** argv)
{
    using namespace tarvok;
    QGuiApplication application(argc, argv);
    CreateFractalTiles();
    ComputeFractal();
    FractalTilesReady = true;

    OpenGlWindow(kGpuWindowWidth, kGpuWindowHeight, true);
    if (GlWindow.RenderContext == nullptr || GlWindow.ActiveTextureProc == nullptr) {
        std::fprintf(stderr, "no GL window with two texture units\n");
        return 1;
    }
    std::printf("Graphics scenes at %d x %d, renderer %s\n", kGpuWindowWidth, kGpuWindowHeight,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    bench::BenchScene("Radial blur", kRadialBlurSceneMs, RunRadialBlurScene, RadialBlurScoreFor);
    bench::BenchScene("Mirrorball", kMirrorballSceneMs, RunMirrorballScene, MirrorballScoreFor);
    CloseGlWindow();
    return 0;
}
