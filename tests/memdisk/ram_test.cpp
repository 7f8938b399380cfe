#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <numeric>
#include <utility>
#include <stdexcept>
#include <vector>

#include "common/fault_flags.h"
#include "common/work_buffers.h"
#include "fake_tick_source.h"
#include "scripted_speed_reference.h"
#include "memdisk/chase_ring.h"
#include "memdisk/ram_benchmark.h"
#include "memdisk/ram_workloads.h"
#include "memdisk/running_stats.h"
#include "platform/memory_guard.h"
#include "platform/memory_status.h"
#include "recording_host.h"

namespace tarvok {
namespace {

using testing::FakeTickSource;
using testing::RecordingHost;

constexpr std::uint32_t kMiB = 1048576;

// ---- running mean ----

TEST(RunningStats, MeanIsRoundedWithTiesToEvenAfterEverySample)
{
    struct Case {
        std::vector<std::int32_t> samples;
        std::int32_t mean;
    };
    const std::vector<Case> cases = {
        {{100, 101}, 100},       // 100.5 -> 100
        {{101, 102}, 102},       // 101.5 -> 102
        {{100, 101, 105}, 102},  // the stored mean 100 enters: 2/3 x 100 + 1/3 x 105 = 101.67
        {{50}, 50},
        {{70, 60, 80, 60}, 68},  // 65, then 70, then 67.5 -> 68
    };
    for (const Case& c : cases) {
        RunningStats stats;
        StatsReset(stats);
        for (const std::int32_t sample : c.samples) StatsAdd(stats, sample);
        EXPECT_EQ(stats.mean, c.mean);
        EXPECT_EQ(stats.count, static_cast<std::int32_t>(c.samples.size()));
        EXPECT_EQ(stats.minimum, *std::min_element(c.samples.begin(), c.samples.end()));
        EXPECT_EQ(stats.maximum, *std::max_element(c.samples.begin(), c.samples.end()));
    }
}

// ---- the ring ----

// Follows the ring from offset; true when it visits every window word once and closes after
// exactly windowWords links, with every other word left 0.
::testing::AssertionResult IsOneRing(const std::vector<std::uint32_t>& words, std::uint32_t offset, std::uint32_t window)
{
    std::vector<bool> seen(words.size(), false);
    std::uint32_t current = offset;
    for (std::uint32_t link = 0; link < window; ++link) {
        if (current < offset || current >= offset + window) return ::testing::AssertionFailure() << "left the window at link " << link;
        if (seen[current]) return ::testing::AssertionFailure() << "word " << current << " visited twice";
        seen[current] = true;
        current = words[current];
    }
    if (current != offset) return ::testing::AssertionFailure() << "does not return to its start";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if ((i < offset || i >= offset + window) && words[i] != 0) return ::testing::AssertionFailure() << "word " << i << " outside";
    }
    return ::testing::AssertionSuccess();
}

TEST(ChaseRing, SmallRingsFollowTheSeedAndScanRule)
{
    // Worked out independently of this code from the generator and the scan rule.
    std::vector<std::uint32_t> words(8, 99);
    BuildChaseRing(words, 0, 8);
    EXPECT_EQ(words, (std::vector<std::uint32_t>{6, 5, 3, 7, 1, 2, 4, 0}));

    words.assign(12, 99);
    BuildChaseRing(words, 3, 8);
    EXPECT_EQ(words, (std::vector<std::uint32_t>{0, 0, 0, 9, 8, 6, 10, 4, 5, 7, 3, 0}));
}

TEST(ChaseRing, EveryWindowBecomesOneRing)
{
    for (const std::uint32_t window : {1u, 2u, 3u, 17u, 1000u, 65536u}) {
        for (const std::uint32_t offset : {0u, 5u, 777u}) {
            std::vector<std::uint32_t> words(offset + window + 3);
            BuildChaseRing(words, offset, window);
            EXPECT_TRUE(IsOneRing(words, offset, window)) << "window " << window << " offset " << offset;
        }
    }
}

std::uint64_t WeightedSum(std::span<const std::uint32_t> words)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < words.size(); ++i) sum += static_cast<std::uint64_t>(words[i]) * (i + 1);
    return sum;
}

TEST(ChaseRing, FullRingsAreTheSameOnEveryMachine)
{
    // Checksums from an independent implementation of the build rule.
    BuildChaseRing(ChaseBuffer, 0, kChaseRingWords);
    EXPECT_EQ(WeightedSum(std::span(ChaseBuffer).first(kChaseRingWords)), 1793543017881622193u);
    EXPECT_EQ(ChaseBuffer[0], 3329946u);
    EXPECT_EQ(ChaseRing(ChaseBuffer.data(), 0, 1000), 1350471u);
    EXPECT_EQ(ChaseRing(ChaseBuffer.data(), 0, kChaseRingWords), 0u);
    EXPECT_EQ(ChaseBuffer[kChaseRingWords], 0u);

    BuildChaseRing(ChaseBuffer, 900000, kChaseRingWords);
    EXPECT_EQ(WeightedSum(ChaseBuffer), 2577152624146470577u);
    EXPECT_EQ(ChaseBuffer[900000], 4229946u);
    EXPECT_EQ(ChaseRing(ChaseBuffer.data(), 900000, 1000), 2250471u);
    EXPECT_EQ(ChaseBuffer[0], 0u);
}

TEST(ChaseRing, RefusesAWindowOutsideTheBuffer)
{
    std::vector<std::uint32_t> words(10);
    EXPECT_THROW(BuildChaseRing(words, 5, 6), std::out_of_range);
    EXPECT_THROW(BuildChaseRing(words, 0, 0), std::out_of_range);
}

TEST(ChaseRing, ChaseEndsWhereTheLinksLead)
{
    std::vector<std::uint32_t> words(8);
    BuildChaseRing(words, 0, 8);  // 0 -> 6 -> 4 -> 1 -> 5 -> 2 -> 3 -> 7 -> 0
    const std::vector<std::uint32_t> order = {0, 6, 4, 1, 5, 2, 3, 7, 0};
    for (std::uint32_t links = 0; links < order.size(); ++links) EXPECT_EQ(ChaseRing(words.data(), 0, links), order[links]);
    EXPECT_EQ(ChaseRing(words.data(), 0, 8 * 1000 + 3), 1u);
}

TEST(ChaseOffsets, PassesPerSliderPosition)
{
    const int passes[] = {1, 2, 3, 3, 4, 5, 5, 6, 7, 7};
    for (int position = 1; position <= 10; ++position) {
        const auto offsets = ChaseOffsets(position);
        EXPECT_EQ(static_cast<int>(offsets.size()), passes[position - 1]) << "position " << position;
        EXPECT_LT(offsets.back(), 1048576u);
        EXPECT_LE(offsets.back() + kChaseRingWords, kChaseBufferWords);
    }
    EXPECT_EQ(ChaseOffsets(1), std::vector<std::uint32_t>{0});
    EXPECT_EQ(ChaseOffsets(10), (std::vector<std::uint32_t>{0, 150000, 300000, 450000, 600000, 750000, 900000}));
    EXPECT_EQ(ChaseOffsets(3), (std::vector<std::uint32_t>{0, 500000, 1000000}));
    EXPECT_EQ(ChaseOffsets(0), ChaseOffsets(1));
    EXPECT_EQ(ChaseOffsets(11), ChaseOffsets(10));
}

// ---- timed loops with a fake clock ----

TEST(RamThroughput, FiftyCopiesInTheWindow)
{
    for (const std::uint32_t start : {0u, 0xFFFFFF00u}) {  // also across a wrap of the tick counter
        FakeTickSource ticks(start, 100);
        ScopedTickSource scoped(ticks);
        std::fill(ChaseBuffer.begin(), ChaseBuffer.end(), 0u);
        TestBuffer.fill(0x5A);
        const auto source = std::as_bytes(std::span(TestBuffer));
        const std::uint32_t copies =
            CountBlockCopies(source, std::as_writable_bytes(std::span(ChaseBuffer)), kCopyDurationMs);
        EXPECT_EQ(copies, 50u);
        EXPECT_EQ(ChaseBuffer[kTestBufferBytes / 4 - 1], 0x5A5A5A5Au);
        EXPECT_EQ(ChaseBuffer[kTestBufferBytes / 4], 0u);  // only the first 10 MiB are the target
    }
    EXPECT_EQ(RamThroughputFromCopies(50), 200u);
    EXPECT_EQ(RamThroughputScoreFromCopies(50), 70u);
}

TEST(RamThroughput, ScoreRoundsCopiesTimesOnePointFour)
{
    const std::uint32_t scores[] = {0, 1, 3, 4, 6, 7, 8, 10, 11, 13, 14};  // 0, 1.4, 2.8, 4.2, ...
    for (std::uint32_t copies = 0; copies <= 10; ++copies) EXPECT_EQ(RamThroughputScoreFromCopies(copies), scores[copies]);
    EXPECT_EQ(RamThroughputScoreFromCopies(3000000000u), 4200000000u);
}

TEST(RamLatency, ChaseOfOneSecondIsTenNanosecondsPerLink)
{
    FakeTickSource ticks(0, 1000);
    ScopedTickSource scoped(ticks);
    std::vector<std::uint32_t> words(4096);
    EXPECT_EQ(TimeChasePass(words, 0, 4096, 100000), 10000);
    EXPECT_EQ(RamLatencyScoreFromLatency(10000), 3300u);
    EXPECT_EQ(RamScoreFromParts(70, 3300), 1685u);
}

TEST(RamLatency, ShortChaseCountsFiveMilliseconds)
{
    FakeTickSource ticks(0, 0);
    ScopedTickSource scoped(ticks);
    std::vector<std::uint32_t> words(64);
    EXPECT_EQ(TimeChasePass(words, 0, 64, 10), 50);
}

TEST(RamLatency, OnePassPerOffsetOfThePosition)
{
    FakeTickSource ticks(0, 1000);
    ScopedTickSource scoped(ticks);
    for (const int position : {1, 4, 10}) {
        std::vector<double> passNs;
        std::vector<std::pair<int, int>> heard;
        const RunningStats stats = MeasureLatency(ChaseBuffer, position, 1024, 1000, &passNs,
                                                  [&heard](int done, int total) { heard.emplace_back(done, total); });
        EXPECT_EQ(stats.count, static_cast<std::int32_t>(ChaseOffsets(position).size()));
        // The driver hears of each pass before it, for the terminal's status line.
        const int passes = static_cast<int>(ChaseOffsets(position).size());
        ASSERT_EQ(heard.size(), ChaseOffsets(position).size());
        for (int pass = 0; pass < passes; ++pass) EXPECT_EQ(heard[static_cast<std::size_t>(pass)], std::make_pair(pass, passes));
        EXPECT_EQ(stats.mean, 10000);
        EXPECT_EQ(passNs, std::vector<double>(ChaseOffsets(position).size(), 10.0));
    }
}

// ---- the driver ----

class RamDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        CpuFaultFlag = RamFaultFlag = DiskFaultFlag = false;
        results.PhysMemMB = 64;
        results.MemStatus = {64 * kMiB, 40 * kMiB, 128 * kMiB, 100 * kMiB};
        SetMemoryStatusProvider([] { return MemoryStatus{64 * kMiB, 16 * kMiB, 128 * kMiB, 90 * kMiB}; });
    }
    void TearDown() override
    {
        SetMemoryStatusProvider({});
        SetMemoryHeadroomProvider({});
        CpuFaultFlag = RamFaultFlag = DiskFaultFlag = false;
    }

    // The order of the readings and the clock does not depend on the chase ring's size: tests of it
    // use a small ring, the full-size run has a test of its own.
    static constexpr RamLatencyPlan kSmallPlan{65536, 100000};
    BenchResults results;
    RecordingHost host;
    Options options;
};

TEST_F(RamDriver, FullSizeRunScoresAndReports)
{
    // The test's own ring and chase sizes, once.
    FakeTickSource ticks(0, 1000);
    ScopedTickSource scoped(ticks);
    options.Precision = 1;
    RamFaultFlag = true;  // left over from an earlier run: cleared before the stability part
    RunRamBenchmark(results, host, options);

    EXPECT_EQ(results.RamThroughputMBs, 20u);  // 5 copies in 5000 ms
    EXPECT_EQ(results.RamThroughputScore, 7u);
    EXPECT_EQ(results.RamLatency, 10000u);
    EXPECT_EQ(results.RamLatencyScore, 3300u);
    EXPECT_EQ(results.RamScore, 1653u);
    EXPECT_FALSE(RamFaultFlag);
    EXPECT_EQ(ticks.Reads(), 6u + 2u);  // the copy loop, then one pass
    EXPECT_EQ(host.calls, (std::vector<std::string>{"show RAM-Benchmark läuft...", "flush", "hide",
                                                    "score 2 1653", "report page"}));
    EXPECT_EQ(host.steps, (std::vector<StepProgress>{{.what = "Durchsatz", .lengthMs = 5000}, {.what = "Latenz", .done = 0, .total = 1}}));
    EXPECT_EQ(results.MemStatus.dwAvailPhys, 40 * kMiB);  // no stability part, no refresh
}

// The reference is read before and after the copying and the latency passes, never inside them:
// the clock reads of each timed loop stay together.
TEST_F(RamDriver, TheSpeedReferenceIsReadAroundTheCopiesAndTheLatencyPasses)
{
    FakeTickSource ticks(0, 1000);
    ScopedTickSource scoped(ticks);
    testing::ScriptedSpeedReference reference({1000, 1020, 1010, 1400});
    std::vector<std::uint64_t> clockReadsAtReading;
    reference.onRead = [&] { clockReadsAtReading.push_back(ticks.Reads()); };
    const ScopedSpeedReference reading(reference);
    options.Precision = 1;
    RunRamBenchmarkWithPlan(results, host, options, kSmallPlan);

    EXPECT_EQ(clockReadsAtReading, (std::vector<std::uint64_t>{0, 6, 6, 8}));
    EXPECT_EQ(results.Series.SpeedReferenceRamUs, (std::vector<double>{1000, 1020, 1010, 1400}));
    EXPECT_EQ(results.RamScore, 1653u);  // as without the reference
}

// The reading before the copies comes before the buffers are warmed, so nothing comes between the
// warming and the copies; what the copies and the passes waited for a processor is kept beside.
TEST_F(RamDriver, TheReadingBeforeTheCopiesComesBeforeTheWarming)
{
    FakeTickSource ticks(0, 1000);
    ScopedTickSource scoped(ticks);
    std::fill_n(TestBuffer.begin(), 64, std::uint8_t{0xA5});
    std::fill_n(ChaseBuffer.begin(), 16, 0u);
    const auto warmed = [] { return std::memcmp(ChaseBuffer.data(), TestBuffer.data(), 64) == 0; };
    testing::ScriptedSpeedReference reference({1000, 1020, 1010, 1400});
    reference.waits = {{.runNs = 1'000'000}, {.runNs = 5'000'000, .waitNs = 2'000'000}, {.runNs = 5'000'000, .waitNs = 2'000'000},
                       {.runNs = 9'000'000, .waitNs = 2'000'000, .involuntarySwitches = 3}};
    std::vector<bool> warmedAtReading;
    reference.onRead = [&] { warmedAtReading.push_back(warmed()); };
    const ScopedSpeedReference reading(reference);
    options.Precision = 1;
    RunRamBenchmarkWithPlan(results, host, options, kSmallPlan);

    ASSERT_FALSE(warmedAtReading.empty());
    EXPECT_FALSE(warmedAtReading.front());
    EXPECT_EQ(results.Series.ProcessorWaitRam, (std::vector<double>{4, 2, 0, 0, 0, 0, 0, 4, 0, 3, 0, 0, 0, 0}));
    EXPECT_EQ(results.RamScore, 1653u);  // as without the reference
}

TEST_F(RamDriver, StabilityPartOnSoundMemoryWarnsNothing)
{
    FakeTickSource ticks(0, 500);
    ScopedTickSource scoped(ticks);
    options.Precision = 10;
    options.RamStability = true;
    RunRamBenchmarkWithPlan(results, host, options, kSmallPlan);

    EXPECT_EQ(results.RamThroughputMBs, 40u);  // 10 copies
    EXPECT_EQ(results.RamThroughputScore, 14u);
    EXPECT_EQ(results.RamLatency, 5000u);
    EXPECT_EQ(results.RamLatencyScore, 6600u);
    EXPECT_EQ(results.RamScore, 3307u);
    EXPECT_EQ(ticks.Reads(), 11u + 7u * 2u);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(RamFaultFlag);
    EXPECT_FALSE(CpuFaultFlag);
    EXPECT_EQ(results.MemStatus.dwAvailPhys, 16 * kMiB);  // refreshed
    EXPECT_EQ(host.calls, (std::vector<std::string>{"show RAM-Benchmark läuft...", "flush",
                                                    "caption RAM-Stabilitätstest läuft...", "hide", "score 2 3307",
                                                    "report page"}));
}

TEST_F(RamDriver, InsideAMemoryLimitABlockPastItsHeadroomIsLeftOutAndTheFiguresStay)
{
    FakeTickSource ticks(0, 500);
    ScopedTickSource scoped(ticks);
    options.Precision = 10;
    options.RamStability = true;
    // The 64 MiB block and the 64 MiB reserve do not fit in 100 MiB.
    SetMemoryHeadroomProvider([] { return std::optional<std::uint64_t>(100 * kMiB); });
    RunRamBenchmarkWithPlan(results, host, options, kSmallPlan);
    EXPECT_EQ(results.RamScore, 3307u) << "the test keeps its total";
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Für den RAM-Stabilitätstest (64 MB) lässt die Speichergrenze der Kontrollgruppe nur 100 MB frei, 64 MB "
                                "davon bleiben als Reserve: Dieser Teil wird ausgelassen.");
    EXPECT_EQ(results.MemStatus.dwAvailPhys, 40 * kMiB) << "nothing refreshed: the part did not start";
}

// Lowers the address-space limit of this process to what it uses now plus a margin, so a large
// allocation fails as on a machine without the memory; restores the limit on the way out.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::uint64_t marginBytes)
    {
        getrlimit(RLIMIT_AS, &saved_);
        std::ifstream statm("/proc/self/statm");
        std::uint64_t pages = 0;
        statm >> pages;
        rlimit lowered = saved_;
        lowered.rlim_cur = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) + marginBytes;
        setrlimit(RLIMIT_AS, &lowered);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    rlimit saved_{};
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST_F(RamDriver, PhysicalMemoryBlockIsCappedAt512MiB)
{
    if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's own mappings need more address space";
    results.PhysMemMB = 4096;
    results.MemStatus.dwTotalPhys = 0xFFFFFFFFu;
    // Little available memory keeps the second block small; the first is the physical size.
    SetMemoryStatusProvider([] { return MemoryStatus{0xFFFFFFFFu, 16 * kMiB, 0xFFFFFFFFu, 16 * kMiB}; });
    AddressSpaceLimit limit(768 * kMiB);  // room for one 512 MiB block, not for 4 GiB
    EXPECT_NO_THROW(RunRamStabilityPart(results, host));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(results.MemStatus.dwAvailPhys, 16 * kMiB);
}

TEST_F(RamDriver, TheSecondBlockTakesTheHeadroomAsTheFreeMemory)
{
    options.RamStability = true;
    // Room for the 64 MiB block; the host says 90 MiB are available, the group leaves 140 MiB less
    // the reserve: 76 MiB. An address-space limit would stop a second block larger than that.
    results.PhysMemMB = 64;
    SetMemoryStatusProvider([] { return MemoryStatus{64 * kMiB, 90 * kMiB, 128 * kMiB, 90 * kMiB}; });
    SetMemoryHeadroomProvider([] { return std::optional<std::uint64_t>(140 * kMiB); });
    if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's own mappings need more address space";
    AddressSpaceLimit limit(80 * kMiB);
    EXPECT_NO_THROW(RunRamStabilityPart(results, host));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(RamDriver, BlockThatCannotBeObtainedEndsTheTestWithAClearError)
{
    if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's own mappings need more address space";
    FakeTickSource ticks(0, 1000);
    ScopedTickSource scoped(ticks);
    options.RamStability = true;
    options.Precision = 1;
    results.PhysMemMB = 1024;
    results.MemStatus.dwTotalPhys = 1024 * kMiB;
    {
        AddressSpaceLimit limit(256 * kMiB);
        try {
            RunRamBenchmarkWithPlan(results, host, options, kSmallPlan);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(),
                         "Zu wenig Arbeitsspeicher: Der RAM-Stabilitätstest konnte keinen Block von 512 MB belegen.");
        }
    }
    EXPECT_TRUE(host.scores.empty());
    EXPECT_EQ(host.calls.back(), "hide");
    EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace tarvok
