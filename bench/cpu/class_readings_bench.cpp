// What knowing the processor classes costs before each workload: reading the classes from the
// kernel's files (topology, hybrid lists, CPPC values) on this machine and on trees of files of
// larger machines, beside one reading of a kind reference on one processor, which is what each
// processor read before a workload costs. Above 16 processors the classes are read once for each
// set of allowed processors (ProcessorsToReadNow) to pick the few processors of each class that are
// read before every workload; at or below that, nothing is read and every processor is.
//
//   tarvok_class_readings_bench [--repeats N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/median.h"
#include "common/record_limits.h"
#include "common/speed_reference.h"
#include "platform/processor_affinity.h"
#include "platform/processor_classes.h"
#include "platform/system_files.h"

namespace {

using namespace tarvok;
namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text << "\n";
}

// An Intel hybrid of the given processors below a scratch root: the first half performance threads
// (two a core), the rest efficiency cores, with the lists and CPPC values a kernel shows.
fs::path HybridTree(const fs::path& root, int processors)
{
    const int performance = processors / 2;
    for (int n = 0; n < processors; ++n) {
        const fs::path cpu = root / ("sys/devices/system/cpu/cpu" + std::to_string(n));
        Write(cpu / "topology/physical_package_id", "0");
        Write(cpu / "topology/core_id", std::to_string(n < performance ? n / 2 : n));
        Write(cpu / "acpi_cppc/highest_perf", n < performance ? "60" : "40");
    }
    Write(root / "sys/devices/cpu_core/cpus", "0-" + std::to_string(performance - 1));
    Write(root / "sys/devices/cpu_atom/cpus", std::to_string(performance) + "-" + std::to_string(processors - 1));
    return root;
}

template <typename Work>
double MedianUs(int repeats, Work&& work)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return bench::Median(times);
}

}  // namespace

int main(int argc, char** argv)
{
    int repeats = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--repeats") == 0) repeats = std::max(1, std::atoi(argv[i + 1]));
    }
    KernelSpeedReference reference;
    const double readingUs = MedianUs(std::max(5, repeats / 20), [&] { reference.ReadKindUs(ReferenceKind::FloatingPoint); });
    std::printf("One kind reading on one processor (fastest of five timings): %.0f µs\n\n", readingUs);

    const RootedSystemFiles here("/");
    const std::vector<int> allowed = AllowedProcessors();
    const double hereUs = MedianUs(repeats, [&] { ReadProcessorClasses(here, allowed, kMostProcessorClasses); });
    std::printf("This machine (%zu processors): reading the classes %.1f µs = %.4f of one reading; before each workload %zu "
                "readings, the classes not read\n",
                allowed.size(), hereUs, hereUs / readingUs, allowed.size());

    ProcessorsToReadNow();  // the classes are read once for a set of allowed processors
    const double nowUs = MedianUs(repeats, [] { ProcessorsToReadNow(); });
    std::printf("Choosing the processors before a workload (ProcessorsToReadNow, classes read once): %.1f µs\n", nowUs);

    std::printf("\n%10s %14s %12s %16s %16s %14s\n", "processors", "classes µs", "÷ reading", "read (sampled)", "readings µs", "classes share");
    const fs::path scratch = fs::temp_directory_path() / ("tarvok_class_readings_" + std::to_string(::getpid()));
    for (const int processors : {17, 32, 64, 128, 256, 1024}) {
        const fs::path root = HybridTree(scratch / std::to_string(processors), processors);
        const RootedSystemFiles files(root.string());
        std::vector<int> numbers;
        for (int n = 0; n < processors; ++n) numbers.push_back(n);
        std::size_t sampled = 0;
        const double classesUs = MedianUs(std::max(3, repeats / (processors / 16 + 1)), [&] {
            sampled = ProcessorsToRead(ReadProcessorClasses(files, numbers, kMostProcessorClasses)).size();
        });
        const double readingsUs = static_cast<double>(sampled) * readingUs;
        std::printf("%10d %14.0f %12.2f %16zu %16.0f %13.1f %%\n", processors, classesUs, classesUs / readingUs, sampled, readingsUs,
                    100 * classesUs / (classesUs + readingsUs));
    }
    fs::remove_all(scratch);
    return 0;
}
