// Times the memory test's copy and chase loops and the disk test's file operations on this machine
// and prints them beside the reference tools for the same work: mbw for a 10 MiB block copy and
// fio for sequential 10 MiB direct writes and reads on the same volume. A tool that is not
// installed is skipped.
//
//   tarvok_memdisk_bench [--seconds N] [--disk-folder DIR] [--disk-mib N] [--no-disk]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "common/random.h"
#include "common/work_buffers.h"
#include "memdisk/byte_patterns.h"
#include "memdisk/chase_ring.h"
#include "memdisk/disk_figures.h"
#include "memdisk/ram_workloads.h"
#include "platform/disk_io.h"
#include "platform/volumes.h"
#include "tool_output.h"

namespace tarvok::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Settings {
    double seconds = 5.0;
    std::string diskFolder;
    int diskMiB = 1024;
    bool disk = true;
};

// ---- memory ----

void BenchCopy(const Settings& settings)
{
    const auto source = std::as_bytes(std::span(TestBuffer));
    const auto target = std::as_writable_bytes(std::span(ChaseBuffer)).first(source.size());
    std::memcpy(target.data(), source.data(), source.size());
    const auto start = Clock::now();
    const std::uint32_t copies = CountBlockCopies(source, target, static_cast<std::uint32_t>(settings.seconds * 1000));
    const double seconds = SecondsSince(start);
    const double copiedPerSecond = copies * 10.0 / seconds;
    const auto copiesIn5s = static_cast<std::uint32_t>(copies * 5.0 / seconds);
    std::printf("Block copy (10 MiB, memcpy), %u copies in %.2f s\n", copies, seconds);
    std::printf("  tarvok copy loop          %10.0f MiB/s copied\n", copiedPerSecond);
    std::printf("  (record: RamThroughputMBs %u, RamThroughputScore %u for the same rate over 5 s)\n",
                RamThroughputFromCopies(copiesIn5s), RamThroughputScoreFromCopies(copiesIn5s));

    // The same copy timed one by one, as mbw times its runs: the median is what the copy costs
    // when no other process takes the processor in between.
    std::vector<double> single;
    for (int run = 0; run < 200; ++run) {
        const auto copyStart = Clock::now();
        std::memcpy(target.data(), source.data(), source.size());
        asm volatile("" : : "r"(target.data()) : "memory");
        single.push_back(10.0 / SecondsSince(copyStart));
    }
    std::sort(single.begin(), single.end());
    std::printf("  tarvok single copies      %10.0f MiB/s copied (median of %zu copies)\n", single[single.size() / 2],
                single.size());

    for (const auto& [test, label] : {std::pair{"-t0", "MEMCPY"}, std::pair{"-t1", "DUMB"}}) {
        if (!ToolInstalled("mbw")) {
            std::printf("  mbw %s                   not installed, skipped\n", test);
            continue;
        }
        const auto output = RunAndCapture({"mbw", test, "-n", "200", "-q", "10"});
        if (!output) {
            std::printf("  mbw %s                   failed\n", test);
            continue;
        }
        // Lines: "<run>\tMethod: <label>\tElapsed: s\tMiB: 10.00000\tCopy: <rate> MiB/s"; the last is "AVG".
        std::vector<double> runs;
        double average = 0;
        std::istringstream lines(*output);
        std::string line;
        while (std::getline(lines, line)) {
            const auto at = line.find("Copy: ");
            if (at == std::string::npos || line.find(label) == std::string::npos) continue;
            const double rate = std::atof(line.c_str() + at + 6);
            if (line.rfind("AVG", 0) == 0) {
                average = rate;
            } else {
                runs.push_back(rate);
            }
        }
        std::sort(runs.begin(), runs.end());
        const double median = runs.empty() ? 0 : runs[runs.size() / 2];
        std::printf("  mbw %s (%s)%*s %10.0f MiB/s copied (median of %zu runs; mbw's AVG %.0f)\n", test, label,
                    static_cast<int>(11 - std::strlen(label)), "", median, runs.size(), average);
    }
}

void BenchChase(const Settings& settings)
{
    BuildChaseRing(ChaseBuffer, 0, kChaseRingWords);
    // Calibrate on a short chase, then chase for about the asked time.
    auto start = Clock::now();
    std::uint32_t end = ChaseRing(ChaseBuffer.data(), 0, 1000000);
    const double perLink = SecondsSince(start) / 1000000;
    const auto links = static_cast<std::uint32_t>(std::clamp(settings.seconds / perLink, 1e6, 4e9));
    start = Clock::now();
    end = ChaseRing(ChaseBuffer.data(), end, links);
    const double seconds = SecondsSince(start);
    asm volatile("" : : "r"(end));
    const double ns = seconds * 1e9 / links;
    const auto latency = static_cast<std::uint32_t>(ns * 1000 + 0.5);
    std::printf("\nPointer chase (16 MiB ring, seed 1300), %u links in %.2f s\n", links, seconds);
    std::printf("  tarvok chase loop         %10.2f ns per link\n", ns);
    std::printf("  (record: RamLatency %u, RamLatencyScore %u)\n", latency, RamLatencyScoreFromLatency(latency));
}

// ---- disk ----

// MiB/s over all 10 MiB blocks, and of the middle block as the test takes it.
double RateOf(const std::vector<double>& blockSeconds)
{
    double total = 0;
    for (const double seconds : blockSeconds) total += seconds;
    return static_cast<double>(blockSeconds.size()) * 10.0 / total;
}
double MedianBlockRate(std::vector<double> blockSeconds)
{
    std::sort(blockSeconds.begin(), blockSeconds.end());
    return 10.0 / blockSeconds[blockSeconds.size() / 2];
}

struct DiskRates {
    double write = 0;
    double read = 0;
};

std::optional<DiskRates> BenchOwnDisk(const Settings& settings)
{
    TestFileCreation creation = CurrentDiskIo().CreateTestFile(settings.diskFolder);
    if (!creation.file) {
        std::printf("  tarvok: cannot create a file in %s: %s\n", settings.diskFolder.c_str(), std::strerror(creation.error));
        return std::nullopt;
    }
    TestFile& file = *creation.file;
    FillWithSeedPattern(TestBuffer);
    const int blocks = std::max(1, settings.diskMiB / 10);
    std::vector<double> blockSeconds;

    for (int block = 0; block < blocks; ++block) {
        const auto blockStart = Clock::now();
        const IoOutcome outcome = file.Append(TestBuffer);
        if (outcome.error != 0) {
            std::printf("  tarvok: write failed: %s\n", std::strerror(outcome.error));
            return std::nullopt;
        }
        blockSeconds.push_back(SecondsSince(blockStart));
    }
    DiskRates rates;
    rates.write = RateOf(blockSeconds);
    const double medianWrite = MedianBlockRate(blockSeconds);
    file.DropCachedPages();

    RandomSeed = 1300;
    const std::span<std::uint8_t> oneBlock = std::span(TestBuffer).first(kDirectIoAlignment);
    const std::uint64_t fileBytes = static_cast<std::uint64_t>(blocks) * kDiskBlockBytes;
    const auto start = Clock::now();
    for (int access = 0; access < kDiskAccesses; ++access) {
        const std::uint64_t position = static_cast<std::uint64_t>(RandomFraction() * static_cast<double>(fileBytes));
        file.ReadAt(position - position % kDirectIoAlignment, oneBlock);
    }
    const double accessMs = SecondsSince(start) * 1000 / kDiskAccesses;
    file.DropCachedPages();

    blockSeconds.clear();
    bool sound = true;
    for (int block = 0; block < blocks; ++block) {
        const auto blockStart = Clock::now();
        file.ReadAt(static_cast<std::uint64_t>(block) * kDiskBlockBytes, TestBuffer);
        blockSeconds.push_back(SecondsSince(blockStart));
        // The check runs between the reads, as in the test; the rate counts the reads only.
        sound = MatchesSeedPattern(TestBuffer) && sound;
    }
    rates.read = RateOf(blockSeconds);
    const double medianRead = MedianBlockRate(blockSeconds);

    std::printf("  tarvok (%s), %d MiB in %s\n", file.UsesDirectIo() ? "direct I/O" : "written through, cache dropped",
                blocks * 10, file.Path().c_str());
    std::printf("  tarvok write              %10.1f MiB/s (median block %.1f MiB/s)\n", rates.write, medianWrite);
    std::printf("  tarvok read               %10.1f MiB/s (median block %.1f MiB/s)%s\n", rates.read, medianRead,
                sound ? "" : "  READ-BACK DIFFERS");
    std::printf("  tarvok 4 KiB access       %10.3f ms per access (200 accesses)\n", accessMs);
    return rates;
}

// Bandwidth of the "read" or "write" section of fio's JSON output, MiB/s.
std::optional<double> FioBandwidth(const std::string& json, const std::string& section)
{
    const auto at = json.find("\"" + section + "\" : {");
    if (at == std::string::npos) return std::nullopt;
    const auto bw = json.find("\"bw_bytes\" : ", at);
    if (bw == std::string::npos) return std::nullopt;
    return std::atof(json.c_str() + bw + 13) / 1048576.0;
}

void BenchFio(const Settings& settings)
{
    if (!ToolInstalled("fio")) {
        std::printf("  fio                       not installed, skipped\n");
        return;
    }
    std::string folder = settings.diskFolder + "/tarvok-fio-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        std::printf("  fio: cannot make a folder in %s\n", settings.diskFolder.c_str());
        return;
    }
    const std::string size = std::to_string(std::max(1, settings.diskMiB / 10) * 10) + "M";
    for (const std::string rw : {"write", "read"}) {
        const auto output = RunAndCapture({"fio", "--name=tarvok", "--directory=" + folder, "--rw=" + rw, "--bs=10M",
                                           "--size=" + size, "--direct=1", "--ioengine=psync", "--numjobs=1",
                                           "--output-format=json"});
        const auto rate = output ? FioBandwidth(*output, rw) : std::nullopt;
        if (rate) {
            std::printf("  fio --rw=%-5s --bs=10M --direct=1 %7.1f MiB/s\n", rw.c_str(), *rate);
        } else {
            std::printf("  fio --rw=%s failed\n", rw.c_str());
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

Settings ParseSettings(int argc, char** argv)
{
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue) {
            settings.seconds = std::max(0.5, std::atof(argv[++i]));
        } else if (arg == "--disk-folder" && hasValue) {
            settings.diskFolder = argv[++i];
        } else if (arg == "--disk-mib" && hasValue) {
            settings.diskMiB = std::max(10, std::atoi(argv[++i]));
        } else if (arg == "--no-disk") {
            settings.disk = false;
        } else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--disk-folder DIR] [--disk-mib N] [--no-disk]\n", argv[0]);
            std::exit(2);
        }
    }
    if (settings.diskFolder.empty()) {
        settings.diskFolder = WritableFolderOnVolume(VolumeOfPath(std::filesystem::current_path().string()));
    }
    return settings;
}

}  // namespace
}  // namespace tarvok::bench

int main(int argc, char** argv)
{
    using namespace tarvok::bench;
    const Settings settings = ParseSettings(argc, argv);
    BenchCopy(settings);
    BenchChase(settings);
    if (settings.disk) {
        if (settings.diskFolder.empty()) {
            std::printf("\nDisk: no writable folder on the current folder's volume; use --disk-folder\n");
            return 0;
        }
        std::printf("\nSequential 10 MiB blocks on %s (volume %s)\n", settings.diskFolder.c_str(),
                    tarvok::VolumeOfPath(settings.diskFolder).c_str());
        BenchOwnDisk(settings);
        BenchFio(settings);
    }
    return 0;
}
