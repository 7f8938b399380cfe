// How far the kind references move on this machine when nothing changes, beside how far apart a
// machine's slow and fast states read: the tolerance between a workload's readings before and after
// it has to lie above the first and below the second, or idle runs are named or a state change is
// missed.
//
// Every interval it reads each kind's reference on each processor, as the tests do before a
// workload (the fastest of five timings, pinned), then compares readings of the same processor that
// lie a workload's length apart. Pairs that cross from one state into the other are told apart from
// pairs within a state: where a kind reads in two groups (the slow ones at least 1.4 times the fast
// ones), the boundary is the geometric middle of its 5th and 95th percentile.
//
//   tarvok_kind_noise_bench [--seconds N] [--interval-ms N] [--gap-ms N]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "app/findings/speed_reference_findings.h"
#include "bench/support/machine_load.h"
#include "common/kind_references.h"
#include "common/speed_reference.h"

namespace {

using namespace tarvok;

struct Options {
    int seconds = 180;
    int intervalMs = 500;
    int gapMs = 3000;  // about as long as one of the processor test's workloads
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const int value = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--seconds") == 0) options.seconds = value;
        if (std::strcmp(argv[i], "--interval-ms") == 0) options.intervalMs = std::max(1, value);
        if (std::strcmp(argv[i], "--gap-ms") == 0) options.gapMs = value;
    }
    return options;
}

double Quantile(std::vector<double> values, double q)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size())))];
}

// slower ÷ faster - 1
double Apart(double a, double b) { return std::max(a, b) / std::min(a, b) - 1; }

void PrintDifferences(const char* label, const std::vector<double>& apart)
{
    if (apart.empty()) {
        std::printf("    %-14s none\n", label);
        return;
    }
    const auto over = [&apart](double limit) { return std::count_if(apart.begin(), apart.end(), [limit](double a) { return a > limit; }); };
    const auto [least, most] = std::minmax_element(apart.begin(), apart.end());
    std::printf("    %-14s %4zu pairs  least %5.1f %%  median %5.1f %%  90th %5.1f %%  99th %5.1f %%  most %5.1f %%  over 15 %%: %3td  "
                "over %.0f %%: %3td\n",
                label, apart.size(), 100 * *least, 100 * Quantile(apart, 0.5), 100 * Quantile(apart, 0.9), 100 * Quantile(apart, 0.99),
                100 * *most, over(0.15), 100 * kKindTolerance, over(kKindTolerance));
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    const std::vector<ReferenceKind> kinds = {ReferenceKind::Sort, ReferenceKind::Compression, ReferenceKind::FloatingPoint,
                                               ReferenceKind::MemoryCopy};
    KernelSpeedReference reference;
    std::printf("Kind references on each processor every %d ms for %d s (load %s)\n", options.intervalMs, options.seconds,
                bench::LoadAverage().c_str());

    // kind → processor → readings in order
    std::map<ReferenceKind, std::map<int, std::vector<double>>> readings;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(options.seconds);
    while (std::chrono::steady_clock::now() < end) {
        for (const ReferenceKind kind : kinds) {
            for (const ProcessorReading& reading : reference.ReadKindEachProcessorUs(kind)) readings[kind][reading.processor].push_back(reading.us);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(options.intervalMs));
    }

    const std::size_t lag = std::max<std::size_t>(1, static_cast<std::size_t>(options.gapMs / options.intervalMs));
    std::printf("Pairs %zu readings apart (%d ms); the program names a workload whose readings lie more than %.0f %% apart.\n\n", lag,
                static_cast<int>(lag) * options.intervalMs, 100 * kKindTolerance);
    for (const ReferenceKind kind : kinds) {
        std::vector<double> all;
        for (const auto& [processor, values] : readings[kind]) all.insert(all.end(), values.begin(), values.end());
        if (all.empty()) continue;
        const double fast = Quantile(all, 0.05);
        const double slow = Quantile(all, 0.95);
        const bool twoStates = slow / fast >= 1.4;
        const double boundary = std::sqrt(fast * slow);
        std::printf("%s: fast %.0f us, slow %.0f us (5th and 95th percentile), %s\n", ReferenceKindName(kind), fast, slow,
                    twoStates ? "two states" : "one state");
        for (const auto& [processor, values] : readings[kind]) {
            std::vector<double> within, across;
            for (std::size_t i = 0; i + lag < values.size(); ++i) {
                const bool crossed = twoStates && (values[i] > boundary) != (values[i + lag] > boundary);
                (crossed ? across : within).push_back(Apart(values[i], values[i + lag]));
            }
            const auto slowCount = std::count_if(values.begin(), values.end(), [&](double v) { return twoStates && v > boundary; });
            std::printf("  processor %d: %zu readings, %td in the slow state\n", processor, values.size(), slowCount);
            PrintDifferences("within a state", within);
            if (twoStates) PrintDifferences("across states", across);
        }
        std::printf("\n");
    }
    return 0;
}
