#include "memdisk/beyond_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/fault_flags.h"
#include "fake_tick_source.h"
#include "memdisk/ram_benchmark.h"
#include "platform/memory_status.h"
#include "recording_host.h"
#include "sys_tree.h"

namespace tarvok {
namespace {

using testing::FakeTickSource;
using testing::RecordingHost;
using testing::SysTree;

constexpr std::uint64_t kMiB = 1u << 20;
constexpr std::uint64_t kGiB = 1u << 30;

TEST(BeyondCache, BuffersAreFourTimesTheLargestCacheWithinTheMemoryAndTheRecordsLimits)
{
    struct Case {
        std::uint64_t cache;
        std::uint64_t available;
        std::uint64_t buffer;
    };
    const Case cases[] = {
        {0, 8 * kGiB, 64 * kMiB},             // no cache known: the least
        {8 * kMiB, 8 * kGiB, 64 * kMiB},      // four times is less than the least
        {96 * kMiB, 8 * kGiB, 384 * kMiB},
        {32 * kMiB + 1, 8 * kGiB, 130 * kMiB},  // up to whole large pages
        {256 * kMiB, 8 * kGiB, kGiB},
        {256 * kMiB + 1, 8 * kGiB, 0},        // beyond what a record holds
        {16 * kGiB, 64 * kGiB, 0},
        {0, 256 * kMiB, 64 * kMiB},           // two buffers in half the available memory
        {0, 256 * kMiB - 1, 0},
        {96 * kMiB, 1 * kGiB, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BeyondCacheBufferBytes(c.cache, c.available), c.buffer) << c.cache << " bytes of cache, " << c.available << " available";
    }
}

TEST(BeyondCache, TheRingVisitsEveryLineOnceAndTheSameWayOnEveryRun)
{
    for (const std::size_t lines : {1u, 2u, 3u, 1000u}) {
        std::vector<std::uint32_t> words(lines * 16);
        const std::uint32_t start = BuildLineRing(words);
        std::vector<bool> seen(lines, false);
        std::uint32_t current = start;
        for (std::size_t link = 0; link < lines; ++link) {
            ASSERT_EQ(current % 16, 0u) << "a link into the middle of a line";
            ASSERT_FALSE(seen[current / 16]) << "line " << current / 16 << " visited twice of " << lines;
            seen[current / 16] = true;
            current = words[current];
        }
        EXPECT_EQ(current, start) << lines << " lines";
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (i % 16 != 0) {
                ASSERT_EQ(words[i], 0u) << "word " << i << " is no link and stays";
            }
        }
        std::vector<std::uint32_t> again(lines * 16);
        BuildLineRing(again);
        EXPECT_EQ(again, words);
    }
}

// The clock advances 100 ms a reading: three rounds pass the 250 ms.
TEST(BeyondCache, RatesFromTheTickSource)
{
    FakeTickSource ticks(0xFFFFFF00u, 100);  // across a wrap of the tick counter too
    ScopedTickSource scoped(ticks);
    std::vector<std::byte> source(kMiB, std::byte{0x5A});
    std::vector<std::byte> target(kMiB);
    EXPECT_EQ(CopyRateMBs(source, target), 20.0);  // 3 copies x 2 MiB in 0.3 s
    EXPECT_EQ(target.back(), std::byte{0x5A});

    std::vector<std::uint32_t> words(64 * 16);
    BuildLineRing(words);
    EXPECT_EQ(ChaseNsPerLink(words.data(), 0), 100.0);  // 3,000,000 links in 0.3 s
    EXPECT_EQ(ticks.Reads(), 8u);
}

// Two buffers of the size where they fit, each part said before it; nothing at all where they do not.
TEST(BeyondCache, MeasuresTwoBuffersWhereTheyFitAndSaysEachPart)
{
    struct Case {
        std::uint64_t cache;
        std::uint64_t available;
        BeyondCacheFigures figures;
        std::vector<std::string> parts;
        std::uint64_t clockReads;
    };
    const Case cases[] = {
        {8 * kMiB, 4 * kGiB, {64 * kMiB, 8 * kMiB, 1280.0, 100.0}, {"Kopieren", "Latenz"}, 8},  // 3 x 128 MiB in 0.3 s
        {96 * kMiB, 1 * kGiB, {}, {}, 0},
    };
    for (const Case& c : cases) {
        FakeTickSource ticks(0, 100);
        ScopedTickSource scoped(ticks);
        std::vector<std::string> parts;
        const BeyondCacheFigures figures = MeasureBeyondCache(c.cache, c.available, [&parts](const char* part) { parts.emplace_back(part); });
        EXPECT_EQ(figures, c.figures) << c.cache;
        EXPECT_EQ(figures.Measured(), c.figures.bufferBytes > 0);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(ticks.Reads(), c.clockReads);
    }
}

// The RAM test on a machine whose largest cache is 24 MB: after its own figures, unchanged, the
// figure beyond the caches over two buffers of 96 MiB.
TEST(BeyondCache, TheRamTestMeasuresItBesideItsFigures)
{
    const SysTree tree;
    for (const char* cpu : {"cpu0", "cpu1"}) {
        const std::string folder = std::string("/sys/devices/system/cpu/") + cpu + "/cache/index3";
        tree.Write(folder + "/level", "3");
        tree.Write(folder + "/type", "Unified");
        tree.Write(folder + "/size", "24576K");
        tree.Write(folder + "/shared_cpu_list", "0-1");
    }
    const char* earlierRoot = std::getenv("TARVOK_SYS_ROOT");
    const std::string earlier = earlierRoot != nullptr ? earlierRoot : "";
    ::setenv("TARVOK_SYS_ROOT", tree.Root().c_str(), 1);
    SetMemoryStatusProvider([] { return MemoryStatus{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}; });
    FakeTickSource ticks(0, 1000);
    ScopedTickSource scoped(ticks);
    BenchResults results;
    RecordingHost host;
    Options options;
    options.Precision = 10;
    RunRamBenchmarkWithPlan(results, host, options, RamLatencyPlan{65536, 100000});
    SetMemoryStatusProvider({});
    if (earlier.empty()) {
        ::unsetenv("TARVOK_SYS_ROOT");
    } else {
        ::setenv("TARVOK_SYS_ROOT", earlier.c_str(), 1);
    }

    EXPECT_EQ(results.RamScore, 1653u);  // 5 copies, 10 ns: as without the figure beside
    // One copy of 2 x 96 MiB and one round of the chase, each in a second.
    EXPECT_EQ(results.RamBeyondCache, (BeyondCacheFigures{96 * kMiB, 24 * kMiB, 192.0, 1000.0}));
    ASSERT_GE(host.steps.size(), 2u);
    EXPECT_EQ(host.steps[host.steps.size() - 2], (StepProgress{.what = "Jenseits der Caches: Kopieren", .lengthMs = 250}));
    EXPECT_EQ(host.steps.back(), (StepProgress{.what = "Jenseits der Caches: Latenz", .lengthMs = 250}));
    EXPECT_EQ(host.calls.back(), "report page");
}

}  // namespace
}  // namespace tarvok
