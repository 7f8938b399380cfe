#pragma once
#include <functional>

#include "common/bench_results.h"
#include "common/host.h"
#include "common/options.h"

namespace tarvok {

inline constexpr const char* kCpuProgressCaption = "CPU-Benchmark läuft...";
inline constexpr const char* kCpuStabilityCaption = "CPU-Stabilitätstest läuft...";
inline constexpr const char* kCpuFaultWarning = "Warnung!\rDer Prozessor läuft instabil.";
inline constexpr const char* kCpuArchiveFile = "tv9.tc";
inline constexpr const char* kCpuDataMask = "tv9*";

// The processor test's workloads in the order they run. Each writes its own scores into the
// record it is given. The standard set is what the "Prozessor" button runs; tests put in
// stand-ins.
struct CpuWorkloads {
    std::function<void(BenchResults&)> quicksort;
    std::function<void(BenchResults&)> zip;
    std::function<void(BenchResults&, Host&, const Options&)> image;
    std::function<void(BenchResults&)> fractal;
    // The wave demo in its full-screen GL window. Left empty, the demo does not run and scores 0.
    std::function<void(BenchResults&, Host&)> mysticWave;
    std::function<void(BenchResults&)> mp3;
};

CpuWorkloads StandardCpuWorkloads();

// Saves the embedded archive as kCpuArchiveFile in the current folder and unpacks it there, which
// makes the "tv9" folder with the test pictures and the encoder.
void UnpackCpuDataFiles(Host& host);

// The processor test: enters the work folder, unpacks the data files there, runs the workloads
// under the progress window, combines CpuScore, runs the stability check when options.CpuStability
// is set, removes the data files, shows the score and rebuilds the report. The processor group of
// the record is written once the scores are final; an error ends the run with an exception and
// leaves the record as it was. The previous current folder is restored when the run ends.
void RunCpuBenchmark(BenchResults& results, Host& host, const Options& options);
void RunCpuBenchmarkWith(BenchResults& results, Host& host, const Options& options, const CpuWorkloads& workloads);

}  // namespace tarvok
