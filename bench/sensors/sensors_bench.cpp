// What the sensor sampler costs the scores: rounds of the processor workloads (Quicksort, ZIP,
// fractal), the RAM test and the graphics test's two scenes, once with the sampler and the energy
// readings around each workload as the program runs them, once without, the order swapped every
// round (on-off, off-on, ...). Prints each round's scores and, per score, the median of the
// rounds' on/off ratios and the ratio of the medians. The goal is within 0.5 %.
//   tarvok_sensors_bench [rounds] [--no-gfx | --quick]
// Sensors are read below TARVOK_SYS_ROOT, else "/". The graphics scenes need a display (under
// Xvfb: LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -s "-screen 0 1280x1024x24").

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/machine_load.h"
#include "bench/support/median.h"
#include "bench/support/null_host.h"
#include "common/speed_reference.h"
#include "cpu/fractal.h"
#include "cpu/quicksort.h"
#include "cpu/zip_workload.h"
#include "gfx/gpu_benchmark.h"
#include "gfx/gpu_scores.h"
#include "gfx/mirrorball_scene.h"
#include "gfx/radial_blur_scene.h"
#include "gl/gl_window.h"
#include "memdisk/ram_benchmark.h"
#include "platform/priority.h"
#include "platform/system_files.h"
#include "platform/system_root.h"
#include "sensors/sensor_recording.h"
#include "sensors/sensor_sample.h"

namespace tarvok::bench {
namespace {

using Scores = std::map<std::string, double>;

struct PassKind {
    bool graphics = true;
    // Quicksort and the fractal alone (3 s a pass): many short turns, so that a machine whose
    // speed changes for minutes at a time moves the passes with and without the sampler alike.
    bool quick = false;
};

// One pass over the workloads; with sensors, the recording runs beside it and its marks are
// installed, as around a test of the program.
Scores RunPass(bool sensors, PassKind kind, const SystemFiles& files)
{
    std::optional<SensorRecording> recording;
    std::optional<ScopedWorkloadMarks> marks;
    if (sensors) {
        recording.emplace(files, std::vector<std::string>{});
        marks.emplace(*recording);
    }
    Scores scores;
    BenchResults r;
    NullHost host;
    std::vector<double> readings;
    BetweenReferenceReadings(readings, [&] { RunQuicksortWorkload(r); });
    scores["Quicksort"] = r.QuicksortScore;
    if (!kind.quick) {
        BetweenReferenceReadings(readings, [&] { RunZipWorkload(r); });
        scores["ZIP"] = r.ZipScore;
    }
    BetweenReferenceReadings(readings, [&] { RunFractalWorkload(r); });
    scores["Fraktal"] = r.FractalScore;
    if (!kind.quick) {
        RunRamBenchmark(r, host, Options{});
        scores["RAM-Durchsatz"] = r.RamThroughputScore;
        scores["RAM-Zugriffszeit"] = r.RamLatencyScore;
    }
    if (kind.graphics) {
        PerSecondCounter blur;
        PerSecondCounter mirror;
        FrameEndLog blurEnds;
        FrameEndLog mirrorEnds;
        std::uint32_t blurFrames = 0;
        std::uint32_t mirrorFrames = 0;
        BetweenReferenceReadings(readings, [&] { blurFrames = RunRadialBlurScene(blur, blurEnds); });
        BetweenReferenceReadings(readings, [&] { mirrorFrames = RunMirrorballScene(mirror, mirrorEnds); });
        scores["Radial-Blur"] = RadialBlurScoreFor(blurFrames);
        scores["Mirrorball"] = MirrorballScoreFor(mirrorFrames);
    }
    if (recording) {
        marks.reset();
        const SensorSeries series = recording->Finish();
        scores["(Proben)"] = static_cast<double>(series.TimeS.size());
    }
    return scores;
}

// What one sample costs the processor, timed directly: the sampler takes one a second, so this is
// also its share of one processor, the most it can take from a test's thread sharing that
// processor. A bound that holds on a machine whose speed changes too much between passes to show
// a difference of half a per cent in scores.
void SampleCost(const SystemFiles& files, const SensorMap& map)
{
    constexpr int kSamples = 200;
    std::vector<double> us;
    for (int i = 0; i < kSamples; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const SensorSample sample = ReadSensors(files, map);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        asm volatile("" : : "r"(&sample) : "memory");
    }
    const double median = Median(us);
    std::printf("one sample: median %.1f us, slowest %.1f us of %d; at one sample a second %.4f %% of one processor\n", median,
                *std::max_element(us.begin(), us.end()), kSamples, median / 1e6 * 100);
}

void PrintScores(const char* label, int round, const Scores& scores)
{
    std::printf("  %2d %-4s", round, label);
    for (const auto& [name, value] : scores) std::printf("  %s %.0f", name.c_str(), value);
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace
}  // namespace tarvok::bench

int main(int argc, char** argv)
{
    using namespace tarvok;
    using namespace tarvok::bench;
    int rounds = 4;
    PassKind kind;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-gfx") == 0) {
            kind.graphics = false;
        } else if (std::strcmp(argv[i], "--quick") == 0) {
            kind.quick = true;
            kind.graphics = false;
        } else {
            rounds = std::max(1, std::atoi(argv[i]));
        }
    }
    QGuiApplication application(argc, argv);
    RaiseProcessPriority();
    RaiseThreadPriority();
    const RootedSystemFiles files(SystemRoot());
    {
        const SensorMap map = FindSensors(files);
        std::printf("Sensors below %s: %zu clocks%s, %zu temperatures, %zu power readings, %zu energy counters\n", SystemRoot().c_str(),
                    map.clockPaths.size(), map.clockFromCpuinfo ? " (from /proc/cpuinfo)" : "", map.temperatures.size(),
                    map.powers.size(), map.energy.size());
        for (const std::string& note : map.notes) std::printf("  %s\n", note.c_str());
        SampleCost(files, map);
    }
    if (kind.graphics) {
        CreateFractalTiles();
        ComputeFractal();
        FractalTilesReady = true;
        OpenGlWindow(kGpuWindowWidth, kGpuWindowHeight, true);
        if (GlWindow.RenderContext == nullptr || GlWindow.ActiveTextureProc == nullptr) {
            std::fprintf(stderr, "no GL window with two texture units\n");
            return 1;
        }
    }
    std::printf("%d rounds, sampler on and off in turns (load %s)\n", rounds, LoadAverage().c_str());
    std::map<std::string, std::vector<double>> on;
    std::map<std::string, std::vector<double>> off;
    std::map<std::string, std::vector<double>> ratios;
    for (int round = 1; round <= rounds; ++round) {
        Scores withSampler;
        Scores without;
        if (round % 2 == 1) {
            withSampler = RunPass(true, kind, files);
            without = RunPass(false, kind, files);
        } else {
            without = RunPass(false, kind, files);
            withSampler = RunPass(true, kind, files);
        }
        PrintScores("an", round, withSampler);
        PrintScores("aus", round, without);
        for (const auto& [name, value] : without) {
            on[name].push_back(withSampler[name]);
            off[name].push_back(value);
            if (value > 0) ratios[name].push_back(withSampler[name] / value);
        }
    }
    if (kind.graphics) CloseGlWindow();
    std::printf("%-18s %10s %10s %14s %16s\n", "score", "median an", "median aus", "an/aus median", "Median der Runden");
    for (const auto& [name, values] : off) {
        const double offMedian = Median(values);
        const double onMedian = Median(on[name]);
        std::printf("%-18s %10.0f %10.0f %14.4f %16.4f\n", name.c_str(), onMedian, offMedian, offMedian > 0 ? onMedian / offMedian : 0.0,
                    Median(ratios[name]));
    }
    std::printf("(load %s; goal: every ratio within 0.995 .. 1.005)\n", LoadAverage().c_str());
    return 0;
}
