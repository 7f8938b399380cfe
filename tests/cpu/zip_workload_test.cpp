#include "cpu/zip_workload.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include "common/fault_flags.h"
#include "fake_tick_source.h"

namespace tarvok {
namespace {

using testing::FakeTickSource;

class ZipWorkloadTest : public ::testing::Test {
protected:
    void SetUp() override { CpuFaultFlag = false; }
    void TearDown() override { CpuFaultFlag = false; }
};

TEST_F(ZipWorkloadTest, SampleForSeed1300IsFixed)
{
    const std::vector<std::uint8_t> sample = BuildZipSample();
    ASSERT_EQ(sample.size(), 4096u);
    // Worked out by hand from the generator: noise bytes and ramp bytes ((i mod 25) x 10) mixed.
    const std::vector<std::uint8_t> head = {153, 165, 209, 30, 214, 178, 112, 70, 122, 39, 100, 110};
    EXPECT_EQ(std::vector<std::uint8_t>(sample.begin(), sample.begin() + 12), head);
    EXPECT_EQ(crc32(0, sample.data(), static_cast<uInt>(sample.size())), 0x61dc4ebcu);
}

TEST_F(ZipWorkloadTest, CyclesAreLossless)
{
    const std::vector<std::uint8_t> sample = BuildZipSample();
    std::vector<std::uint8_t> working = sample;
    for (int cycle = 0; cycle < 50; ++cycle) working = ZipCycle(working);
    EXPECT_EQ(working, sample);
}

TEST_F(ZipWorkloadTest, RealCyclesRunUntilTheFirstOneEndingAfter10000Ms)
{
    // Each end-of-cycle read is 100 ms later: cycles end at 100, 200, ... and 10,100 is the first
    // beyond the window, so 101 cycles run.
    FakeTickSource ticks(0, 100);
    ScopedTickSource scope(ticks);
    BenchResults results;
    EXPECT_EQ(RunZipWorkload(results), 101u);
    EXPECT_EQ(results.ZipScore, 3u);
    EXPECT_FALSE(CpuFaultFlag);
}

TEST_F(ZipWorkloadTest, WindowSurvivesATickWrap)
{
    FakeTickSource ticks(0xFFFFFF00u, 100);
    ScopedTickSource scope(ticks);
    BenchResults results;
    EXPECT_EQ(RunZipWorkload(results), 101u);
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

TEST_F(ZipWorkloadTest, CyclesDoNotHandTheHeapBackToTheKernel)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator ignores the C library's heap settings";
#endif
    // Without the reserve every cycle shrinks and regrows the heap around zlib's 270 KB state and
    // faults about 20 pages in again.
    FakeTickSource ticks(0, 10);
    ScopedTickSource scope(ticks);
    BenchResults results;
    const long before = MinorFaults();
    EXPECT_EQ(RunZipWorkload(results), 1001u);
    EXPECT_LT(MinorFaults() - before, 1000);
}

// A cycle that keeps the block and sets the clock: the first cycles end inside the window, the
// last one just after it.
std::uint32_t CyclesFor(std::uint32_t wanted, BenchResults& results)
{
    FakeTickSource ticks(0, 0);
    ScopedTickSource scope(ticks);
    std::uint32_t done = 0;
    const ZipCycleFunction cycle = [&](std::span<const std::uint8_t> block) {
        ++done;
        ticks.Set(done < wanted ? 10000 * done / wanted : 10001);
        return std::vector<std::uint8_t>(block.begin(), block.end());
    };
    return RunZipWorkloadWith(results, cycle);
}

TEST_F(ZipWorkloadTest, ScoresTheCycleCount)
{
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{274, 10}, {27, 0}, {1, 0}, {2740, 100}};
    for (const auto& [cycles, score] : cases) {
        BenchResults results;
        EXPECT_EQ(CyclesFor(cycles, results), cycles);
        EXPECT_EQ(results.ZipScore, score) << cycles << " cycles";
    }
    EXPECT_FALSE(CpuFaultFlag);
}

TEST_F(ZipWorkloadTest, ALossyCycleSetsTheFaultFlagButStillScores)
{
    FakeTickSource ticks(0, 2000);
    ScopedTickSource scope(ticks);
    int calls = 0;
    const ZipCycleFunction lossy = [&](std::span<const std::uint8_t> block) {
        std::vector<std::uint8_t> out = ZipCycle(block);
        if (++calls == 3) out[4095] ^= 1;  // one flipped bit, carried on by the later cycles
        return out;
    };
    BenchResults results;
    EXPECT_EQ(RunZipWorkloadWith(results, lossy), 6u);
    EXPECT_TRUE(CpuFaultFlag);
    EXPECT_EQ(results.ZipScore, 0u);
}

}  // namespace
}  // namespace tarvok
