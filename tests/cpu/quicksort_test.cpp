/*
 * Checks the sort over inclusive index ranges, the fixed source data and the workload that sorts
 * copies of it. RunQuicksortWorkloadWith takes the sort function as an argument, which lets the
 * tests count calls or hand in a sort that goes wrong. The expected scores follow 1,190,000
 * divided by the elapsed milliseconds, cut off. A wrong order is reported through the global
 * CpuFaultFlag and does not stop the score from being written.
 */
#include "cpu/quicksort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/fault_flags.h"
#include "fake_tick_source.h"

namespace tarvok {
namespace {

using testing::FakeTickSource;

class QuicksortTest : public ::testing::Test {
protected:
    // The flag is global, so it is cleared before and after for the sake of the other tests.
    void SetUp() override { CpuFaultFlag = false; }
    void TearDown() override { CpuFaultFlag = false; }
};

TEST_F(QuicksortTest, SourceForSeed1300IsFixed)
{
    const QuicksortData source = BuildQuicksortSource();
    // The first draws of the generator for seed 1300, worked out by hand.
    EXPECT_EQ(source[0], 587842);
    EXPECT_EQ(source[1], 200931);
    EXPECT_EQ(source[2], 706591);
    EXPECT_EQ(source[3], 289947);
    EXPECT_EQ(source[4], 252036);
    EXPECT_EQ(BuildQuicksortSource(), source);
    for (std::int32_t value : source) {
        EXPECT_GE(value, -1000000);
        EXPECT_LE(value, 999999);
    }
}

TEST_F(QuicksortTest, SortsTheSourceAscending)
{
    const QuicksortData source = BuildQuicksortSource();
    QuicksortData work = source;
    QuickSortRange(work.data(), 0, kQuicksortValues - 1);
    QuicksortData expected = source;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(work, expected);
}

TEST_F(QuicksortTest, SortsAwkwardRanges)
{
    // One value, two, all equal, falling, many duplicates, and the int32 limits, whose difference
    // would overflow.
    const std::vector<std::vector<std::int32_t>> cases = {
        {7},
        {2, 1},
        {5, 5, 5, 5, 5, 5, 5},
        {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
        {1, 3, 1, 3, 1, 3, 2, 2},
        {INT32_MAX, INT32_MIN, 0, INT32_MAX, INT32_MIN},
    };
    for (const auto& values : cases) {
        std::vector<std::int32_t> work = values;
        QuickSortRange(work.data(), 0, static_cast<int>(work.size()) - 1);
        std::vector<std::int32_t> expected = values;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(work, expected);
    }
}

TEST_F(QuicksortTest, SortsOnlyTheGivenRange)
{
    std::vector<std::int32_t> values = {9, 4, 3, 2, 1, 0};
    // The 9 and the 0 outside indices 1 to 4 are out of order on purpose and must stay.
    QuickSortRange(values.data(), 1, 4);
    EXPECT_EQ(values, (std::vector<std::int32_t>{9, 1, 2, 3, 4, 0}));
}

TEST_F(QuicksortTest, WorkloadSortsCleanlyAndScoresTheElapsedTime)
{
    FakeTickSource ticks(1000, 2000);  // the start read, then one read 2000 ms later
    ScopedTickSource scope(ticks);
    BenchResults results;
    RunQuicksortWorkload(results);
    EXPECT_EQ(results.QuicksortScore, 595u);
    EXPECT_FALSE(CpuFaultFlag);
    // One read before and one after; another in between would add 2000 ms and lower the score.
    EXPECT_EQ(ticks.Reads(), 2u);
}

// Shared with CountingSort, which receives just the three sort arguments; the test sets them
// before the run.
std::uint32_t sortCalls = 0;
std::uint32_t staleInputs = 0;
QuicksortData expectedInput{};

// Counts the sorts and checks that each one is handed an unsorted copy of the source.
void CountingSort(std::int32_t* values, int first, int last)
{
    ++sortCalls;
    // A buffer left sorted by the pass before would no longer match the source.
    if (first != 0 || last != kQuicksortValues - 1 || !std::equal(expectedInput.begin(), expectedInput.end(), values)) ++staleInputs;
    QuickSortRange(values, first, last);
}

// Sorts, then puts the two largest values out of order.
void FaultySort(std::int32_t* values, int first, int last)
{
    QuickSortRange(values, first, last);
    // The fault sits in the last pair, so a check that stops early would miss it.
    std::swap(values[last], values[last - 1]);
}

TEST_F(QuicksortTest, WorkloadSortsAFreshCopy500000Times)
{
    FakeTickSource ticks(0, 0);
    ScopedTickSource scope(ticks);
    sortCalls = 0;
    staleInputs = 0;
    expectedInput = BuildQuicksortSource();
    BenchResults results;
    RunQuicksortWorkloadWith(results, CountingSort);
    EXPECT_EQ(sortCalls, 500000u);
    EXPECT_EQ(staleInputs, 0u);
    EXPECT_EQ(results.QuicksortScore, 238000u);  // no time passed: the 5 ms floor
    EXPECT_FALSE(CpuFaultFlag);
}

TEST_F(QuicksortTest, WrongOrderSetsTheFaultFlagButStillScores)
{
    // 1,190,000 / 1,190,001 cuts off to 0, which must replace the 77 set below.
    FakeTickSource ticks(0, 1190001);
    ScopedTickSource scope(ticks);
    BenchResults results;
    results.QuicksortScore = 77;
    RunQuicksortWorkloadWith(results, FaultySort);
    EXPECT_TRUE(CpuFaultFlag);
    EXPECT_EQ(results.QuicksortScore, 0u);
}

}  // namespace
}  // namespace tarvok
