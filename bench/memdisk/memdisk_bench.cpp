// Times the memory test's copy and chase loops and runs the disk test on this machine, and prints
// them beside references for the same work: mbw for a 10 MiB block copy and for the copy beyond
// the caches with buffers of the same size; for the disk, a direct
// writer and reader of our own on a 10 MiB block on large pages (and on small pages, to show what
// pinning small pages costs) and fio, each with as many sequential 10 MiB blocks as the test's
// file. A tool that is not installed is skipped.
//
//   tarvok_memdisk_bench [--seconds N] [--disk-folder DIR] [--disk-mib N] [--disk-rounds N] [--no-disk]
//
// --disk-folder names the volume (that of the current folder by default); the files go into the
// folder on it that the disk test takes.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/machine_load.h"
#include "bench/support/median.h"
#include "bench/support/null_host.h"
#include "bench/support/tool_output.h"
#include "common/bench_results.h"
#include "common/options.h"
#include "common/random.h"
#include "common/work_buffers.h"
#include "memdisk/beyond_cache.h"
#include "memdisk/byte_patterns.h"
#include "memdisk/chase_ring.h"
#include "memdisk/disk_benchmark.h"
#include "memdisk/disk_figures.h"
#include "memdisk/ram_workloads.h"
#include "platform/disk_io.h"
#include "platform/large_pages.h"
#include "platform/memory_status.h"
#include "platform/processor_caches.h"
#include "platform/system_root.h"
#include "platform/priority.h"
#include "platform/volumes.h"

namespace tarvok::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Settings {
    double seconds = 5.0;
    std::string diskFolder;
    int diskMiB = 1024;
    int diskRounds = 5;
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

// Memory beyond the caches as the RAM test measures it beside its figures, five times, and mbw's
// memcpy over two arrays of the same size in the same run. mbw counts what is copied; the figure
// counts what is read and written, twice that.
void BenchBeyondCache()
{
    const std::optional<ProcessorCache> largest = LargestDataCache(ReadProcessorCaches(RootedSystemFiles(SystemRoot())));
    const std::uint64_t cache = largest ? largest->bytes : 0;
    std::vector<BeyondCacheFigures> runs;
    const auto start = Clock::now();
    for (int run = 0; run < 5; ++run) runs.push_back(MeasureBeyondCache(cache, ReadMemoryStatus().dwAvailPhys));
    const double seconds = SecondsSince(start) / 5;
    if (!runs.front().Measured()) {
        std::printf("\nBeyond the caches: not measured, too little available memory\n");
        return;
    }
    const std::uint64_t mib = runs.front().bufferBytes >> 20;
    std::vector<double> copy;
    std::vector<double> chase;
    for (const BeyondCacheFigures& figures : runs) {
        copy.push_back(figures.copyMBs);
        chase.push_back(figures.chaseNs);
    }
    std::sort(copy.begin(), copy.end());
    std::sort(chase.begin(), chase.end());
    std::printf("\nBeyond the caches (largest cache %llu KiB, 2 x %llu MiB), %.2f s a measurement\n",
                static_cast<unsigned long long>(cache >> 10), static_cast<unsigned long long>(mib), seconds);
    std::printf("  tarvok copy               %10.0f MiB/s read and written, %.0f MiB/s copied (median of 5; %.0f-%.0f)\n", copy[2],
                copy[2] / 2, copy.front() / 2, copy.back() / 2);
    std::printf("  tarvok chase              %10.1f ns per link (median of 5; %.1f-%.1f)\n", chase[2], chase.front(), chase.back());
    if (!ToolInstalled("mbw")) {
        std::printf("  mbw -t0                   not installed, skipped\n");
        return;
    }
    const auto output = RunAndCapture({"mbw", "-t0", "-n", "20", "-q", std::to_string(mib)});
    std::vector<double> mbw;
    std::istringstream lines(output.value_or(""));
    std::string line;
    while (std::getline(lines, line)) {
        const auto at = line.find("Copy: ");
        if (at != std::string::npos && line.rfind("AVG", 0) != 0) mbw.push_back(std::atof(line.c_str() + at + 6));
    }
    if (mbw.empty()) {
        std::printf("  mbw -t0                   failed\n");
        return;
    }
    std::sort(mbw.begin(), mbw.end());
    std::printf("  mbw -t0 %llu (MEMCPY)        %10.0f MiB/s copied (median of %zu runs; %.0f-%.0f)\n", static_cast<unsigned long long>(mib),
                mbw[mbw.size() / 2], mbw.size(), mbw.front(), mbw.back());
}

// ---- disk ----

// The disk test writes about twice the physical memory: the bench gives it half of --disk-mib.
std::int32_t TestPhysMemMB(const Settings& settings) { return std::max(10, settings.diskMiB / 2); }
int TestFileBlocks(const Settings& settings) { return DiskBlockCount(TestPhysMemMB(settings)); }

// How much of the 10 MiB block at the address the kernel has put on large pages.
std::string PageText(const void* block)
{
    const LargePageState state = LargePageStateAt(block);
    return std::to_string(state.largePageBytes >> 20) + " of 10 MiB on 2 MiB pages" + (state.advised ? ", advised" : "");
}

struct DiskRates {
    double write = 0;
    double read = 0;
};

// The disk test itself on a file of about --disk-mib, through its driver: the drive's rates over
// all blocks as the record keeps them.
std::optional<DiskRates> RunDiskTest(const Settings& settings)
{
    NullHost host;
    BenchResults results;
    results.PhysMemMB = TestPhysMemMB(settings);
    Options options;
    options.DiskVolume = VolumeOfPath(settings.diskFolder);
    options.Precision = 2;
    RunDiskBenchmark(results, host, options);
    if (results.DiskScore == 0) return std::nullopt;
    std::printf("    the test's median blocks   write %7.1f  read %7.1f MiB/s%s\n", results.DiskWriteRate / 1000.0, results.DiskReadRate / 1000.0,
                DiskMedianAtCeiling(results.DiskWriteRate, results.DiskReadRate) ? " (on the ceiling of the scores)" : "");
    return DiskRates{results.DiskDeviceWriteMBs, results.DiskDeviceReadMBs};
}

// A 10 MiB block of our own, on large pages or kept on small ones.
class ReferenceBlock {
public:
    explicit ReferenceBlock(bool largePages)
    {
        // Twice the size, so a large-page boundary lies inside with the whole block after it.
        mapped_ = mmap(nullptr, 2 * kDiskBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped_ == MAP_FAILED) throw std::runtime_error("mmap failed");
        const auto address = reinterpret_cast<std::uintptr_t>(mapped_);
        const std::uintptr_t aligned = (address + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
        block_ = std::span(reinterpret_cast<std::uint8_t*>(aligned), kDiskBlockBytes);
        if (largePages) {
            AdviseLargePages(block_.data(), block_.size());
        } else {
            madvise(mapped_, 2 * kDiskBlockBytes, MADV_NOHUGEPAGE);
        }
        FillWithSeedPattern(block_);
    }
    ~ReferenceBlock() { munmap(mapped_, 2 * kDiskBlockBytes); }
    ReferenceBlock(const ReferenceBlock&) = delete;
    ReferenceBlock& operator=(const ReferenceBlock&) = delete;

    std::span<std::uint8_t> Bytes() const { return block_; }

private:
    void* mapped_ = nullptr;
    std::span<std::uint8_t> block_;
};

// Our own direct writer and reader on as many 10 MiB blocks as the test's file: pwrite and pread on
// an O_DIRECT file, each block timed alone and the rate taken over all of them. It follows the
// test's procedure: the pause between writing and reading, and the check of each block between
// the reads (a check that brings the block into the processor's caches slows the next transfer
// into it, so a reader that skips it does different work), and the accesses in between.
std::optional<DiskRates> RunReferenceDisk(const Settings& settings, bool largePages)
{
    const ReferenceBlock block(largePages);
    std::string path = settings.diskFolder + "/tarvok-reference-XXXXXX";
    const int fd = mkostemp(path.data(), O_DIRECT | O_CLOEXEC);
    if (fd < 0) {
        std::printf("    cannot create a direct file in %s: %s\n", settings.diskFolder.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    const int blocks = TestFileBlocks(settings);
    const auto data = block.Bytes();
    // A block the kernel could not put on large pages is not the reference it is meant to be.
    std::printf("    (reference block: %s)\n", PageText(data.data()).c_str());
    bool sound = true;
    // Seconds of the transfers of one pass over the file, write or read.
    const auto pass = [&](bool write) {
        double seconds = 0;
        for (int i = 0; i < blocks && sound; ++i) {
            const auto offset = static_cast<off_t>(static_cast<std::uint64_t>(i) * kDiskBlockBytes);
            const auto start = Clock::now();
            const ssize_t moved = write ? pwrite(fd, data.data(), data.size(), offset) : pread(fd, data.data(), data.size(), offset);
            seconds += SecondsSince(start);
            sound = moved == static_cast<ssize_t>(data.size()) && (write || MatchesSeedPattern(data));
        }
        return seconds;
    };
    const auto dropCachedPages = [fd] {
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    };
    DiskRates rates;
    rates.write = blocks * 10.0 / pass(true);
    // Between the passes, what the test does there: its pause (a virtual disk may still be putting
    // the written blocks away), the cache dropped, its 200 accesses at the same positions, and the
    // cache dropped again. On a virtual disk the order shows: a reader that flushed first and
    // paused after it read about a tenth slower than the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(kDiskSettleMs));
    dropCachedPages();
    RandomSeed = 1300;
    for (int access = 0; access < kDiskAccesses && sound; ++access) {
        const auto position = static_cast<std::uint64_t>(NextDiskAccessPosition(TestPhysMemMB(settings)));
        sound = pread(fd, data.data(), kDirectIoAlignment, static_cast<off_t>(position - position % kDirectIoAlignment)) >= 0;
    }
    dropCachedPages();
    rates.read = blocks * 10.0 / pass(false);
    close(fd);
    unlink(path.c_str());
    if (!sound) {
        std::printf("    a block did not go through whole\n");
        return std::nullopt;
    }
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

std::optional<DiskRates> RunFio(const Settings& settings)
{
    // A file beside the test's (a new folder could land elsewhere on the volume).
    std::string path = settings.diskFolder + "/tarvok-fio-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        std::printf("    cannot make a file in %s\n", settings.diskFolder.c_str());
        return std::nullopt;
    }
    close(fd);
    const std::string size = std::to_string(TestFileBlocks(settings) * 10) + "M";
    std::optional<double> write, read;
    for (const std::string rw : {"write", "read"}) {
        const auto output = RunAndCapture({"fio", "--name=tarvok", "--filename=" + path, "--rw=" + rw, "--bs=10M",
                                           "--size=" + size, "--direct=1", "--ioengine=psync", "--numjobs=1",
                                           "--output-format=json"});
        (rw == "write" ? write : read) = output ? FioBandwidth(*output, rw) : std::nullopt;
    }
    unlink(path.c_str());
    if (!write || !read) return std::nullopt;
    return DiskRates{*write, *read};
}

// One way of writing and reading the file, with its rates of every round.
struct DiskContender {
    const char* name;
    std::function<std::optional<DiskRates>()> run;
    std::vector<std::optional<DiskRates>> rounds;  // empty where the round failed

    DiskRates Medians() const
    {
        std::vector<double> writes, reads;
        for (const auto& rates : rounds) {
            if (!rates) continue;
            writes.push_back(rates->write);
            reads.push_back(rates->read);
        }
        return {Median(writes), Median(reads)};
    }
};

// The ratio of two contenders' rates round by round, where both went through.
DiskRates MedianRatios(const DiskContender& test, const DiskContender& other)
{
    std::vector<double> writes, reads;
    for (std::size_t round = 0; round < test.rounds.size() && round < other.rounds.size(); ++round) {
        const auto& a = test.rounds[round];
        const auto& b = other.rounds[round];
        if (!a || !b || b->write <= 0 || b->read <= 0) continue;
        writes.push_back(a->write / b->write);
        reads.push_back(a->read / b->read);
    }
    return {Median(writes), Median(reads)};
}

// Every round runs the disk test and the large-page reference back to back, taking turns at going
// first: a virtual disk's rate drifts by a quarter within minutes, so only a pair run together
// compares the two. The other contenders follow, each round starting with the next of them.
void BenchDisk(const Settings& settings)
{
    std::vector<DiskContender> contenders = {
        {"disk test, drive rates", [&] { return RunDiskTest(settings); }, {}},
        {"reference, large pages", [&] { return RunReferenceDisk(settings, true); }, {}},
        {"reference, small pages", [&] { return RunReferenceDisk(settings, false); }, {}},
    };
    if (ToolInstalled("fio")) {
        contenders.push_back({"fio --bs=10M --direct=1", [&] { return RunFio(settings); }, {}});
    } else {
        std::printf("  fio not installed, skipped\n");
    }
    std::printf("  %d blocks of 10 MiB, %d rounds; TestBuffer: %s\n", TestFileBlocks(settings), settings.diskRounds,
                PageText(TestBuffer.data()).c_str());
    const std::size_t others = contenders.size() - 2;
    for (int round = 1; round <= settings.diskRounds; ++round) {
        std::printf("  round %d (load %s)\n", round, LoadAverage().c_str());
        std::vector<std::size_t> order = {round % 2 == 1 ? 0u : 1u, round % 2 == 1 ? 1u : 0u};
        for (std::size_t turn = 0; turn < others; ++turn) order.push_back(2 + (turn + static_cast<std::size_t>(round) - 1) % others);
        for (const std::size_t index : order) {
            DiskContender& contender = contenders[index];
            const auto rates = contender.run();
            contender.rounds.push_back(rates);
            if (rates) std::printf("    %-26s write %7.1f  read %7.1f MiB/s\n", contender.name, rates->write, rates->read);
        }
    }
    std::printf("  medians\n");
    for (const DiskContender& contender : contenders) {
        const DiskRates medians = contender.Medians();
        std::printf("    %-26s write %7.1f  read %7.1f MiB/s\n", contender.name, medians.write, medians.read);
    }
    const DiskRates test = contenders[0].Medians();
    for (std::size_t i = 1; i < contenders.size(); ++i) {
        const DiskRates other = contenders[i].Medians();
        if (other.write > 0 && other.read > 0) {
            std::printf("    drive rates / %s: write %.2f, read %.2f (medians)", contenders[i].name, test.write / other.write,
                        test.read / other.read);
            if (i == 1) {
                const DiskRates paired = MedianRatios(contenders[0], contenders[1]);
                std::printf("; round by round: write %.2f, read %.2f (median of the rounds' ratios)", paired.write, paired.read);
            }
            std::printf("\n");
        }
    }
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
        } else if (arg == "--disk-rounds" && hasValue) {
            settings.diskRounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--no-disk") {
            settings.disk = false;
        } else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--disk-folder DIR] [--disk-mib N] [--disk-rounds N] [--no-disk]\n", argv[0]);
            std::exit(2);
        }
    }
    // Every file goes where the disk test puts its own on that volume: on a virtual disk a region
    // that was written before is faster than a fresh one, so the folder is part of the comparison.
    const std::string onVolume = settings.diskFolder.empty() ? std::filesystem::current_path().string() : settings.diskFolder;
    settings.diskFolder = WritableFolderOnVolume(VolumeOfPath(onVolume));
    return settings;
}

}  // namespace
}  // namespace tarvok::bench

int main(int argc, char** argv)
{
    using namespace tarvok::bench;
    const Settings settings = ParseSettings(argc, argv);
    // As the program measures: it raises its priority at start-up as far as it is granted.
    tarvok::RaiseProcessPriority();
    tarvok::RaiseThreadPriority();
    std::printf("Priority: nice %d\n\n", tarvok::CurrentThreadNice());
    BenchCopy(settings);
    BenchChase(settings);
    BenchBeyondCache();
    if (settings.disk) {
        if (settings.diskFolder.empty()) {
            std::printf("\nDisk: no folder on that volume the disk test could write to; use --disk-folder\n");
            return 0;
        }
        std::printf("\nSequential 10 MiB blocks on %s (volume %s)\n", settings.diskFolder.c_str(),
                    tarvok::VolumeOfPath(settings.diskFolder).c_str());
        BenchDisk(settings);
    }
    return 0;
}
