#pragma once
#include <cstdint>
#include <functional>

#include "common/bench_results.h"
#include "common/frame_end_log.h"
#include "common/host.h"
#include "common/measurement_series.h"
#include "common/options.h"

namespace tarvok {

inline constexpr const char* kFractalTextureCaption = "Erzeuge Fraktal-Textur...";
inline constexpr const char* kVSyncCaption = "Warnung";
inline constexpr const char* kVSyncWarning =
    "V-Sync ist eingeschaltet! Das führt in der Regel zu falschen Grafikkarten-Ergebnissen.";
inline constexpr const char* kGlWindowMissing =
    "Das OpenGL-Fenster (1024 x 768 Pixel) ließ sich nicht öffnen. Der Grafikkarten-Test ist ausgefallen; "
    "die bisherigen Grafik-Ergebnisse bleiben stehen.";
inline constexpr const char* kMultitextureMissing =
    "Der OpenGL-Treiber bietet kein Multitexturing (glActiveTextureARB fehlt), das die Spiegelkugel-Szene "
    "braucht. Der Grafikkarten-Test ist ausgefallen; die bisherigen Grafik-Ergebnisse bleiben stehen.";

// Follows the sentence that names the sizes of a GL window smaller than asked.
inline constexpr const char* kGpuTestFailedTail =
    " Der Grafikkarten-Test ist ausgefallen; die bisherigen Grafik-Ergebnisse bleiben stehen.";

inline constexpr std::int32_t kGpuWindowWidth = 1024;
inline constexpr std::int32_t kGpuWindowHeight = 768;
inline constexpr std::uint32_t kPauseAfterProbeMs = 2000;
inline constexpr std::uint32_t kPauseAfterCloseMs = 3000;

// The parts of the graphics test that draw, as the driver runs them in order. The standard set
// draws in a real GL window; tests put in stand-ins.
struct GpuSteps {
    std::function<void()> makeFractal;  // the tiles' picture, when no test has made it yet
    // Opens the full-screen window; throws (with the window closed again) when the scenes cannot
    // run in it.
    std::function<void()> openWindow;
    std::function<void(BenchResults&, Host&)> probe;
    // Each scene returns its frames, counts them per second of the scene and notes the end of each.
    std::function<std::uint32_t(PerSecondCounter&, FrameEndLog&)> radialBlur;
    std::function<std::uint32_t(PerSecondCounter&, FrameEndLog&)> mirrorball;
    std::function<double()> refreshRate;  // Hz of the window's screen; 0 when unknown
    std::function<void()> emptyFrame;  // one cleared frame presented
    std::function<void()> closeWindow;
};

GpuSteps StandardGpuSteps();

// The graphics test: makes the fractal tiles when they are not ready (under the progress window),
// opens the GL window, probes the graphics settings in it, runs both scenes, checks for V-Sync,
// judges after each scene whether the display held its frames (DisplayPacingGpu in the series),
// closes the window, files the scores under the mode they were measured in, shows GpuScore and
// rebuilds the report. The graphics scores of the record are written only when the scenes have
// run; a failure ends the run with an exception, the window closed.
void RunGpuBenchmark(BenchResults& results, Host& host, const Options& options);
void RunGpuBenchmarkWith(BenchResults& results, Host& host, const GpuSteps& steps);

}  // namespace tarvok
