// How long an idle processor takes to come back to speed: after a pause as long as the processor
// test's settling pause, the readings taken before a workload (the speed reference, then the sort
// reference on each processor) are compared with the same readings taken straight after them,
// for several warm-ups in between. The second readings are the reference: the processor is busy by
// then. A warm-up is long enough when the first readings lie as close to the second as two warm
// readings do.
//
//   tarvok_warm_up_bench [--trials N] [--pause-ms N] [--warm-ms A,B,...]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/findings/speed_reference_findings.h"
#include "bench/support/machine_load.h"
#include "common/kind_references.h"
#include "common/speed_reference.h"
#include "common/warm_up.h"

namespace {

using namespace tarvok;

struct Options {
    int trials = 8;
    int pauseMs = 2000;
    std::vector<int> warmMs = {0, 10, 50, 100, 200};
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--trials") == 0) options.trials = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--pause-ms") == 0) options.pauseMs = std::max(0, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--warm-ms") == 0) {
            options.warmMs.clear();
            std::stringstream list(argv[i + 1]);
            for (std::string item; std::getline(list, item, ',');) options.warmMs.push_back(std::max(0, std::atoi(item.c_str())));
        }
    }
    return options;
}

double Quantile(std::vector<double> values, double q)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size())))];
}

// How much slower the first reading was than the second: first ÷ second - 1 (negative: faster).
struct Spreads {
    std::vector<double> speed;  // the speed reference on the calling thread
    std::vector<double> sort;   // the sort reference, each processor
};

void Print(const char* label, const std::vector<double>& spread)
{
    const auto over = std::count_if(spread.begin(), spread.end(), [](double s) { return s > kKindTolerance; });
    std::printf("    %-16s median %+6.1f %%  90th %+6.1f %%  most %+6.1f %%  slower by more than %.0f %%: %td of %zu\n", label,
                100 * Quantile(spread, 0.5), 100 * Quantile(spread, 0.9),
                spread.empty() ? 0.0 : 100 * *std::max_element(spread.begin(), spread.end()), 100 * kKindTolerance, over,
                spread.size());
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    // The bench warms up itself, so the reference's own warm-up after a pause is off.
    KernelSpeedReference reference(std::chrono::milliseconds(0));
    std::printf("Readings after a pause of %d ms, %d trials of each warm-up in turns (load %s)\n", options.pauseMs, options.trials,
                bench::LoadAverage().c_str());
    std::map<int, Spreads> spreads;
    for (int trial = 0; trial < options.trials; ++trial) {
        for (const int warm : options.warmMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(options.pauseMs));
            WarmUpProcessors(std::chrono::milliseconds(warm));
            const double speedFirst = reference.ReadUs();
            const std::vector<ProcessorReading> sortFirst = reference.ReadKindEachProcessorUs(ReferenceKind::Sort);
            const double speedSecond = reference.ReadUs();
            const std::vector<ProcessorReading> sortSecond = reference.ReadKindEachProcessorUs(ReferenceKind::Sort);
            Spreads& into = spreads[warm];
            into.speed.push_back(speedFirst / speedSecond - 1);
            for (std::size_t i = 0; i < std::min(sortFirst.size(), sortSecond.size()); ++i) into.sort.push_back(sortFirst[i].us / sortSecond[i].us - 1);
        }
    }
    for (const int warm : options.warmMs) {
        std::printf("  warm-up %3d ms: first reading against the one straight after it\n", warm);
        Print("speed reference", spreads[warm].speed);
        Print("sort, each cpu", spreads[warm].sort);
    }
    std::printf("(load afterwards %s)\n", bench::LoadAverage().c_str());
    return 0;
}
