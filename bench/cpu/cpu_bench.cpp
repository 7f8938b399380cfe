// Times the processor test's workloads on this machine with the system clock and prints the score
// each run would get, beside a plain reference for the same work:
//   Quicksort    500,000 sorts of the 100 values, and std::sort on the same copies;
//   ZIP          cycles in 10 s, and zlib's compress2/uncompress for the same block;
//   image        the four timed filters on a 320 x 240 picture (no window: pictures are dropped);
//   fractal      the 4096 x 4096 picture in extended precision, and the escape loop in double
//                precision (with the number of points whose step count differs);
//   encoder      tv9/gogo.exe from the embedded archive, unpacked into a scratch folder.
//
// With --runs N it runs the whole processor test in N fresh processes instead and prints each
// sub-score's median and spread beside a plain reference timed right after it in the same run.
// With --paired N it runs Quicksort, ZIP, the image filters and the fractal N times in one process,
// each right before its reference, and prints the same spreads. With --cores N it times Quicksort
// and std::sort on each processor in turn, N rounds. With --reference N it times the speed
// reference's kernel (its cost per call) and runs the fractal N times between two of its readings.
//
//   tarvok_cpu_bench [--skip-encoder] [--runs N] [--paired N] [--cores N] [--reference N]

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "archive/folder_tree.h"
#include "common/bench_results.h"
#include "common/random.h"
#include "cpu/cpu_benchmark.h"
#include "cpu/fractal.h"
#include "cpu/heap_reserve.h"
#include "cpu/image_filters.h"
#include "cpu/image_workload.h"
#include "cpu/mp3_workload.h"
#include "cpu/quicksort.h"
#include "cpu/work_folder.h"
#include "cpu/zip_workload.h"
#include "bench/support/null_host.h"
#include "cpu_references.h"
#include "cpu_runs.h"

namespace tarvok::bench {
namespace {

void BenchQuicksort()
{
    BenchResults results;
    auto start = Clock::now();
    RunQuicksortWorkload(results);
    const double ours = MsSince(start);

    const double reference = StdSortMs();
    std::printf("Quicksort, 500,000 sorts of 100 values\n");
    std::printf("  QuickSortRange + order check  %8.0f ms   QuicksortScore %u\n", ours, results.QuicksortScore);
    std::printf("  std::sort                     %8.0f ms\n", reference);
}

void BenchZip()
{
    // The heap as the C library leaves it: every cycle shrinks and regrows it.
    std::vector<std::uint8_t> block = BuildZipSample();
    std::uint32_t bareCycles = 0;
    const auto start = Clock::now();
    while (MsSince(start) <= 2000) {
        block = ZipCycle(block);
        ++bareCycles;
    }

    BenchResults results;
    const std::uint32_t cycles = RunZipWorkload(results);
    std::uint32_t referenceCycles = 0;
    {
        const HeapReserve reserve(4u << 20);
        referenceCycles = CompressCycles(10000);
    }
    std::printf("ZIP, compress and decompress 4096 bytes at level 9 for 10 s\n");
    std::printf("  DeflateBuffer/InflateBuffer   %8u cycles  ZipScore %u\n", cycles, results.ZipScore);
    std::printf("  compress2/uncompress          %8u cycles\n", referenceCycles);
    std::printf("  ZipCycle without heap reserve %8u cycles (2 s, times 5)\n", bareCycles * 5);
}

void BenchImage()
{
    NullHost host;
    const Picture source = NoisePicture();
    Picture work(320, 240, 24);
    std::printf("Image processing on a 320 x 240 picture\n");
    for (const auto& [horizontal, vertical] : {std::pair{0, 0}, {5, 5}, {20, 0}, {14, 14}}) {
        const auto start = Clock::now();
        BoxBlur(horizontal, vertical, source, work);
        std::printf("  BoxBlur(%2d, %2d)              %8.1f ms\n", horizontal, vertical, MsSince(start));
    }
    BenchResults results;
    const auto start = Clock::now();
    RunImageFilters(results, host, source);
    const auto& s = results.ImageFilterScores;
    std::printf("  four timed filters (+3 s pause) %6.0f ms   scores %u / %u / %u / %u, ImageScore %u\n", MsSince(start), s[0],
                s[1], s[2], s[3], results.ImageScore);
}

void BenchFractal()
{
    BenchResults results;
    auto start = Clock::now();
    RunFractalWorkload(results);  // creates the tiles first, untimed by the workload
    const double withCreation = MsSince(start);
    start = Clock::now();
    RunFractalWorkload(results);
    const double ours = MsSince(start);

    long long steps = 0;
    const double reference = DoubleFractalMs(steps);
    int differing = 0, coloured = 0, atLimit = 0;
    for (int a = 0; a < 2048; ++a) {
        for (int b = 0; b < 4096; ++b) {
            const int n = FractalEscapeSteps(a, b);
            differing += n != DoubleEscapeSteps(a, b);
            coloured += n > 30;
            atLimit += n == 127;
        }
    }
    std::printf("Fractal, 4096 x 4096 (half computed, half mirrored)\n");
    std::printf("  extended precision            %8.0f ms   FractalScore %u (first run with tile creation %.0f ms)\n", ours,
                results.FractalScore, withCreation);
    std::printf("  double precision, loop only   %8.0f ms   (%lld steps; %d of 8,388,608 points differ in steps)\n", reference,
                steps, differing);
    std::printf("  points above 30 steps %d, at the limit of 127: %d\n", coloured, atLimit);
    FreeFractalTiles();
}

void BenchEncoder()
{
    NullHost host;
    const auto scratch = std::filesystem::temp_directory_path() / "tarvok-cpu-bench";
    {
        const WorkFolderScope inside(scratch.string());
        UnpackCpuDataFiles(host);
        BenchResults results;
        const auto start = Clock::now();
        RunMp3Workload(results);
        std::printf("Encoder, tv9/gogo.exe -test -silent\n");
        std::printf("  run                           %8.0f ms   Mp3Score %u\n", MsSince(start), results.Mp3Score);
        DeleteFolderTree(kCpuDataMask, host);
    }
    std::filesystem::remove(scratch);
}

}  // namespace
}  // namespace tarvok::bench

int main(int argc, char** argv)
{
    bool encoder = true;
    bool once = false;
    int runs = 0;
    int paired = 0;
    int cores = 0;
    int reference = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--skip-encoder") {
            encoder = false;
        } else if (arg == "--one-run") {
            once = true;
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--cores" && i + 1 < argc) {
            cores = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--reference" && i + 1 < argc) {
            reference = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--paired" && i + 1 < argc) {
            paired = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--skip-encoder] [--runs N] [--paired N] [--cores N] [--reference N]\n", argv[0]);
            return 2;
        }
    }
    if (once) return tarvok::bench::RunProcessorTestOnce(argc, argv, encoder);
    if (runs > 0) return tarvok::bench::RunProcessorTestRuns(argv[0], runs, encoder);
    if (paired > 0) return tarvok::bench::RunPairedSamples(paired);
    if (cores > 0) return tarvok::bench::RunOnEachProcessor(cores);
    if (reference > 0) return tarvok::bench::RunSpeedReferenceSamples(reference);
    tarvok::bench::BenchQuicksort();
    tarvok::bench::BenchZip();
    tarvok::bench::BenchImage();
    tarvok::bench::BenchFractal();
    if (encoder) tarvok::bench::BenchEncoder();
    return 0;
}
