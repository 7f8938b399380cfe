// Times the wave demo on this machine with the system clock:
//   the heights-and-normals step at N = 50, 500 and 1000 in ms per frame, beside a bare loop that
//   computes the same values the same way into plain arrays (goal: the step within 3 % of it) and
//   beside the straightforward evaluation of every point on its own;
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
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "archive/folder_tree.h"
#include "cpu/cpu_benchmark.h"
#include "cpu/mystic_wave.h"
#include "cpu/wave_demo.h"
#include "cpu/work_folder.h"
#include "gl/gl_window.h"
#include "bench/support/null_host.h"

namespace tarvok::bench {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

constexpr std::array<std::int32_t, 3> kSizes{50, 500, 1000};
constexpr int kOffset = 500;  // plain arrays start at row and column -500

// The bare loop's storage: plain arrays indexed [row + 500][column + 500].
float bareHeights[1002][1002];
float bareNormals[1001][1001][3];
double bareColumnWave[1002];
double bareSquare[1002];
double bareRadial[502];

// The same computation as the demo's step, written out with plain arrays and raw index arithmetic.
void BareStep(int n, float phase)
{
    const int h = n / 2;
    for (int i = -h; i <= h + 1; ++i) {
        const double c = static_cast<double>(i * 100) / n;
        bareColumnWave[i + kOffset] = std::sin(c / 4 - phase);
        bareSquare[i + kOffset] = c * c;
    }
    for (int a = 0; a <= h + 1; ++a) {
        for (int b = 0; b <= h + 1; ++b) {
            const double q = bareSquare[a + kOffset] + bareSquare[b + kOffset];
            bareRadial[b] = 10 * std::sin(std::sqrt(q / 4) - phase) / std::sqrt(q / 2 + 15);
        }
        for (int mirror = 0; mirror < (a != 0 && a <= h ? 2 : 1); ++mirror) {
            const int r = mirror == 0 ? a : -a;
            const double rowWave = std::sin(static_cast<double>(r * 100) / n / 4 + phase);
            float* out = bareHeights[r + kOffset];
            for (int k = -h; k <= h + 1; ++k) {
                const auto value = static_cast<float>(0.6 * (rowWave + bareColumnWave[k + kOffset]) + bareRadial[k < 0 ? -k : k]);
                out[k + kOffset] = static_cast<float>(static_cast<double>(value) * n / 100);
            }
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

// Every point on its own: WaveHeight per grid point, FaceNormal per normal.
void PointByPointStep(int n, float phase)
{
    const int h = n / 2;
    for (int r = -h; r <= h + 1; ++r) {
        for (int k = -h; k <= h + 1; ++k) {
            const double height = WaveHeight(r * 100.0 / n, k * 100.0 / n, phase);
            bareHeights[r + kOffset][k + kOffset] = static_cast<float>(height * n / 100);
        }
    }
    for (int r = -h; r <= h; ++r) {
        for (int k = -h; k <= h; ++k) {
            const Vector3f face = FaceNormal({static_cast<float>(r), bareHeights[r + kOffset][k + kOffset], static_cast<float>(k)},
                                             {static_cast<float>(r + 1), bareHeights[r + 1 + kOffset][k + kOffset], static_cast<float>(k)},
                                             {static_cast<float>(r), bareHeights[r + kOffset][k + 1 + kOffset], static_cast<float>(k + 1)});
            bareNormals[r + kOffset][k + kOffset][0] = -face.x;
            bareNormals[r + kOffset][k + kOffset][1] = -face.y;
            bareNormals[r + kOffset][k + kOffset][2] = -face.z;
        }
    }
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
    std::printf("     N    step    bare loop  step/bare   point by point  step/point  same values\n");
    for (const std::int32_t n : kSizes) {
        const int frames = std::max(2, 2000000 / (n * n));
        double step = 1e300, bare = 1e300, single = 1e300;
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
            PointByPointStep(n, phase);
            single = std::min(single, MsSince(start));
            same = same && SameAsTheGrids(n);
        }
        std::printf("  %4d  %7.3f  %9.3f  %8.3f   %14.3f  %10.3f  %s\n", n, step, bare, step / bare, single, step / single,
                    same ? "yes" : "NO");
    }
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
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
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
        CloseGlWindow();
        if (demo) bench::BenchDemo();
        DeleteFolderTree(kCpuDataMask, host);
    }
    std::filesystem::remove(scratch);
    return 0;
}
