// Times the wave demo on this machine with the system clock:
//   the heights-and-normals step at N = 50, 500 and 1000 in ms per frame, beside a plain loop that
//   evaluates every point on its own into plain arrays, written straight from the formula (goal:
//   the step within 3 % of it), and beside the step as it was before, when the row and column sines
//   and the radial term were shared between points;
//   the demo's loop of 20 seconds once with each step (computing only; with a display also drawing
//   in the demo's window), with the grid size and score each reaches;
//   with a display, the frames per second of the full frame (computation, surface, swap) at those
//   sizes in the demo's 1024 x 768 window, and the whole 20-second demo with the size it reaches.
// Under Xvfb: LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -s "-screen 0 1280x1024x24" tarvok_wave_bench
//
//   tarvok_wave_bench [--no-demo]

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "archive/folder_tree.h"
#include "cpu/cpu_benchmark.h"
#include "cpu/cpu_scores.h"
#include "cpu/mystic_wave.h"
#include "cpu/wave_demo.h"
#include "cpu/wave_loop.h"
#include "cpu/work_folder.h"
#include "gl/gl_window.h"
#include "bench/support/display.h"
#include "bench/support/null_host.h"

namespace tarvok::bench {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

constexpr std::array<std::int32_t, 3> kSizes{50, 500, 1000};
constexpr int kOffset = 500;  // plain arrays start at row and column -500

// The plain loop's storage: plain arrays indexed [row + 500][column + 500].
float bareHeights[1002][1002];
float bareNormals[1001][1001][3];

// The height formula written out once more. Out of line, as the demo's own: inlined, the compiler
// would take the row's sine out of the inner loop, and the loop would no longer evaluate every point.
[[gnu::noinline]] float PlainHeight(double u, double v, float phase)
{
    const double q = u * u + v * v;
    return static_cast<float>(0.6 * (std::sin(u / 4 + phase) + std::sin(v / 4 - phase)) +
                              10 * std::sin(std::sqrt(q / 4) - phase) / std::sqrt(q / 2 + 15));
}

// Every point on its own, in row order.
void BareStep(int n, float phase)
{
    const int h = n / 2;
    for (int r = -h; r <= h + 1; ++r) {
        for (int k = -h; k <= h + 1; ++k) {
            const float height = PlainHeight(static_cast<double>(r * 100) / n, static_cast<double>(k * 100) / n, phase);
            bareHeights[r + kOffset][k + kOffset] = static_cast<float>(static_cast<double>(height) * n / 100);
        }
    }
    for (int r = -h; r <= h; ++r) {
        const float* here = bareHeights[r + kOffset];
        const float* below = bareHeights[r + 1 + kOffset];
        for (int k = -h; k <= h; ++k) {
            const Vector3f face = FaceNormal({static_cast<float>(r), here[k + kOffset], static_cast<float>(k)},
                                             {static_cast<float>(r + 1), below[k + kOffset], static_cast<float>(k)},
                                             {static_cast<float>(r), here[k + 1 + kOffset], static_cast<float>(k + 1)});
            float* normal = bareNormals[r + kOffset][k + kOffset];
            normal[0] = -face.x;
            normal[1] = -face.y;
            normal[2] = -face.z;
        }
    }
}

// The step as it was before: the row and column sines once per row and column, the radial term once
// per pair of distances from the centre, serving up to four points (rows r and -r, columns k and -k
// have the same squares). The same values, a fraction of the work.
double sharedColumnWave[1002];
double sharedSquare[1002];
double sharedRadial[502];

void SharedTermsStep(int n, float phase)
{
    const int h = n / 2;
    for (int i = -h; i <= h + 1; ++i) {
        const double c = static_cast<double>(i * 100) / n;
        sharedColumnWave[i + kOffset] = std::sin(c / 4 - phase);
        sharedSquare[i + kOffset] = c * c;
    }
    for (int a = 0; a <= h + 1; ++a) {
        for (int b = 0; b <= h + 1; ++b) {
            const double q = sharedSquare[a + kOffset] + sharedSquare[b + kOffset];
            sharedRadial[b] = 10 * std::sin(std::sqrt(q / 4) - phase) / std::sqrt(q / 2 + 15);
        }
        for (int mirror = 0; mirror < (a != 0 && a <= h ? 2 : 1); ++mirror) {
            const int r = mirror == 0 ? a : -a;
            const double rowWave = std::sin(static_cast<double>(r * 100) / n / 4 + phase);
            for (int k = -h; k <= h + 1; ++k) {
                const auto value = static_cast<float>(0.6 * (rowWave + sharedColumnWave[k + kOffset]) + sharedRadial[k < 0 ? -k : k]);
                WaveHeights.At(r, k) = static_cast<float>(static_cast<double>(value) * n / 100);
            }
        }
    }
    ComputeWaveNormals(n);
}

// True when the plain arrays hold, bit for bit, what the demo's grids hold for size n.
bool SameAsTheGrids(int n)
{
    const int h = n / 2;
    for (int r = -h; r <= h + 1; ++r) {
        for (int k = -h; k <= h + 1; ++k) {
            if (std::memcmp(&bareHeights[r + kOffset][k + kOffset], &WaveHeights.At(r, k), sizeof(float)) != 0) return false;
            if (r > h || k > h) continue;
            const Vector3f& normal = WaveNormals.At(r, k);
            const float stored[3] = {normal.x, normal.y, normal.z};
            if (std::memcmp(bareNormals[r + kOffset][k + kOffset], stored, sizeof stored) != 0) return false;
        }
    }
    return true;
}

// The shortest of several rounds of ms per frame; the three ways take turns, so a busy moment of
// the machine hits all of them alike.
void BenchStep()
{
    std::printf("Heights and normals, ms per frame (shortest of 7 rounds)\n");
    std::printf("     N    step   plain loop  step/plain   before (shared terms)  step/before  same values\n");
    for (const std::int32_t n : kSizes) {
        const int frames = std::max(2, 2000000 / (n * n));
        double step = 1e300, bare = 1e300, shared = 1e300;
        bool same = true;
        for (int round = 0; round < 7; ++round) {
            const auto phase = static_cast<float>(round * 0.37);
            auto start = Clock::now();
            for (int f = 0; f < frames; ++f) ComputeWaveFrame(n, phase);
            step = std::min(step, MsSince(start) / frames);
            start = Clock::now();
            for (int f = 0; f < frames; ++f) BareStep(n, phase);
            bare = std::min(bare, MsSince(start) / frames);
            same = same && SameAsTheGrids(n);
            start = Clock::now();
            for (int f = 0; f < frames; ++f) SharedTermsStep(n, phase);
            shared = std::min(shared, MsSince(start) / frames);
            same = same && SameAsTheGrids(n);
        }
        std::printf("  %4d  %7.3f  %10.3f  %10.3f   %21.3f  %11.3f  %s\n", n, step, bare, step / bare, shared, step / shared,
                    same ? "yes" : "NO");
    }
}

// The demo's own loop for 20 seconds with the step of each kind, one after the other; with a
// display each frame is also drawn and presented in the window, as in the demo.
void BenchBeforeAndAfter(bool draw)
{
    std::printf("The demo's loop, 20 s each, %s\n", draw ? "computing and drawing" : "computing only (no display)");
    const auto loop = [draw](void (*compute)(std::int32_t, float)) {
        WaveFrame frame{[] {}, compute, [](std::int32_t) {}};
        if (draw) frame = {BeginWaveFrame, compute, [](std::int32_t size) {
                               DrawWaveSurface(size);
                               PresentFrame();
                           }};
        WaveSeries series;
        return RunWaveLoop(frame, series);
    };
    const std::int32_t now = loop(ComputeWaveFrame);
    const std::int32_t before = loop([](std::int32_t n, float phase) { SharedTermsStep(n, phase); });
    const std::uint32_t scoreNow = MysticWaveScoreFor(now);
    const std::uint32_t scoreBefore = MysticWaveScoreFor(before);
    std::printf("  every point on its own: N %d, score %u\n", now, scoreNow);
    std::printf("  before (shared terms):  N %d, score %u\n", before, scoreBefore);
    std::printf("  now lower than before by: N %.1f %%, score %.1f %%\n", 100.0 * (before - now) / before,
                scoreBefore == 0 ? 0.0 : 100.0 * (static_cast<double>(scoreBefore) - scoreNow) / scoreBefore);
}

// Frames of one size for about three seconds in the open window.
void BenchFrames()
{
    std::printf("Full frames in the 1024 x 768 window, renderer %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("     N  frames/s  ms/frame   of it computing  of it drawing and swapping\n");
    for (const std::int32_t n : kSizes) {
        int frames = 0;
        double computing = 0;
        const auto start = Clock::now();
        do {
            BeginWaveFrame();
            const auto computeStart = Clock::now();
            ComputeWaveFrame(n, static_cast<float>(frames * 0.1));
            computing += MsSince(computeStart);
            DrawWaveSurface(n);
            PresentFrame();
            ++frames;
        } while (MsSince(start) < 3000);
        const double total = MsSince(start);
        std::printf("  %4d  %8.2f  %8.1f  %15.1f  %26.1f\n", n, 1000 * frames / total, total / frames, computing / frames,
                    (total - computing) / frames);
    }
}

void BenchDemo()
{
    BenchResults results;
    const auto start = Clock::now();
    const std::int32_t size = RunMysticWaveWorkload(results);
    std::printf("The 20-second demo: %.0f ms, N reached %d, MysticWaveScore %u\n", MsSince(start), size, results.MysticWaveScore);
}

}  // namespace
}  // namespace tarvok::bench

int main(int argc, char** argv)
{
    using namespace tarvok;
    const bool demo = !(argc > 1 && std::strcmp(argv[1], "--no-demo") == 0);
    bench::BenchStep();
    if (!bench::HaveDisplay()) {
        bench::BenchBeforeAndAfter(false);
        std::printf("No display: no frames per second.\n");
        return 0;
    }
    QGuiApplication application(argc, argv);
    const auto scratch = std::filesystem::temp_directory_path() / "tarvok-wave-bench";
    {
        const WorkFolderScope inside(scratch.string());
        bench::NullHost host;
        UnpackCpuDataFiles(host);
        OpenGlWindow16(1024, 768);
        SetUpWaveScene();
        bench::BenchFrames();
        bench::BenchBeforeAndAfter(true);
        CloseGlWindow();
        if (demo) bench::BenchDemo();
        DeleteFolderTree(kCpuDataMask, host);
    }
    std::filesystem::remove(scratch);
    return 0;
}
