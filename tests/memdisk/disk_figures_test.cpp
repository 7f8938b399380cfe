/*
 * Checks the arithmetic behind the disk test without touching a disk: the descending sort of block
 * rates, the block count and median index, the conversions from milliseconds to rates, access
 * times and scores, and the random access positions. Expected values are mostly fixed numbers; the
 * sort is compared with std::sort. The random tests share the global RandomSeed, so each sets it
 * before its first draw, and again wherever the same sequence must be replayed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "common/random.h"
#include "memdisk/disk_figures.h"

namespace tarvok {
namespace {

TEST(SortDescending, SortsLargestFirst)
{
    const std::vector<std::vector<std::int32_t>> cases = {
        {3, 1, 2},
        {1, 2, 3, 4, 5, 6, 7, 8},
        {-5, 0, 7, -1, 7, 100000, 2},
        {5, 5, 5},
        {0, 0, 0, 9},
    };
    // Taken by value because SortDescending works in place and the case table is const.
    for (std::vector<std::int32_t> values : cases) {
        std::vector<std::int32_t> expected = values;
        std::sort(expected.begin(), expected.end(), std::greater<>());
        // The second argument is the index of the last entry to sort, inclusive, not a count; the
        // cast comes before the subtraction so that the arithmetic stays signed.
        SortDescending(values, static_cast<int>(values.size()) - 1);
        EXPECT_EQ(values, expected);
    }
}

TEST(SortDescending, FullRateTableWithZerosLast)
{
    RandomSeed = 77;
    RateTable rates{};
    // Fills 819 entries and leaves the rest at 0. No drawn rate is negative, so after sorting the
    // zeros sit behind the rates and index 819 must hold 0.
    for (int i = 0; i < 819; ++i) rates[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(RandomBelow(200000));
    RateTable expected = rates;
    std::sort(expected.begin(), expected.end(), std::greater<>());
    SortDescending(rates, kRateTableEntries - 1);
    EXPECT_EQ(rates, expected);
    EXPECT_EQ(rates[819], 0);
}

TEST(SortDescending, LeavesEntriesAfterLastAlone)
{
    std::vector<std::int32_t> values = {1, 2, 3, 99, -4};
    // Last index 2 covers 3, 1, 2; the 99 behind them stays put although it is larger.
    SortDescending(values, 2);
    EXPECT_EQ(values, (std::vector<std::int32_t>{3, 2, 1, 99, -4}));
    std::vector<std::int32_t> one = {4, 8};
    SortDescending(one, 0);
    EXPECT_EQ(one, (std::vector<std::int32_t>{4, 8}));
    std::vector<std::int32_t> none;
    // An empty list gives size - 1 = -1, which must be accepted without touching an element.
    SortDescending(none, -1);  // returns
}

TEST(DiskFigures, BlocksAndMedianEntry)
{
    struct Case {
        std::int32_t physMemMB;
        int blocks;
        int median;
    };
    // The counts fit twice the memory in 10 MiB blocks, rounded down and capped at 1000: 512 gives
    // 1024 / 10 = 102. The median index is half the count less one, 102 / 2 - 1 = 50, held at 0
    // for small counts.
    const Case cases[] = {
        {512, 102, 50},    // 1020 MiB, the 51st fastest
        {4096, 819, 408},  // the largest memory the record holds
        {20, 4, 1},
        {10, 2, 0},
        {9, 1, 0},   // no middle entry below 10 MiB: the fastest block
        {3, 0, 0},
        {100000, 1000, 999},  // never beyond the rate table
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DiskBlockCount(c.physMemMB), c.blocks) << c.physMemMB;
        EXPECT_EQ(MedianRateIndex(c.physMemMB), c.median) << c.physMemMB;
    }
}

TEST(DiskFigures, BlockWrittenInOneHundredMilliseconds)
{
    EXPECT_EQ(BlockRate(100), 100000);
    EXPECT_EQ(DiskRateScore(100000), 714u);
    // The three rates fit 10000000 / milliseconds with the fraction dropped: 10000000 / 3000 =
    // 3333.
    EXPECT_EQ(BlockRate(5), 2000000);
    EXPECT_EQ(BlockRate(3000), 3333);
}

TEST(DiskFigures, AccessTimeScaledByTheCacheFactor)
{
    const float k = DiskCacheFactor({1000000000u, 400000000u, 0, 0});
    EXPECT_EQ(k, 1.25f);
    // Consistent with elapsed x 5 x factor: 1000 x 5 x 1.25 = 6250, and 5 x 5 x 1.0 = 25 below.
    EXPECT_EQ(DiskAccessTimeFromElapsed(1000, k), 6250u);
    EXPECT_EQ(DiskAccessScoreFromTime(6250), 224u);
    EXPECT_EQ(DiskAccessTimeFromElapsed(5, 1.0f), 25u);
    EXPECT_EQ(DiskAccessScoreFromTime(25), 56000u);
}

TEST(DiskFigures, CacheFactorWithoutOverflow)
{
    // Twice the first figure no longer fits in 32 bits here, so a sum or doubling in that width
    // would spoil the factor. All zeros must still give 1 rather than a division by zero.
    EXPECT_EQ(DiskCacheFactor({0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0}), 2.0f);
    EXPECT_EQ(DiskCacheFactor({0xFFFFFFFFu, 0, 0, 0}), 1.0f);
    EXPECT_EQ(DiskCacheFactor({0, 0, 0, 0}), 1.0f);
}

TEST(DiskFigures, AccessPositionsLieInTwiceThePhysicalMemory)
{
    RandomSeed = 1300;
    EXPECT_EQ(NextDiskAccessPosition(512), 852466265);  // 3409865061 / 2^32 x 1 GiB, rounded
    // Reseeded so that the range check starts with the position just verified; the bound is 2 x
    // 512 MiB.
    RandomSeed = 1300;
    for (int i = 0; i < 200; ++i) EXPECT_LT(NextDiskAccessPosition(512), 1073741824);
}

TEST(DiskFigures, PositionsBeyondA32BitOffsetAreDrawnAgain)
{
    RandomSeed = 1300;  // first fraction 0.794 of 8 GiB lies beyond 2^31
    const std::int64_t position = NextDiskAccessPosition(4096);
    RandomSeed = 1300;
    // Throws away the fraction that the rejected first try used up. The next draw, now below
    // 2147483647, must then equal the position returned, which pins both the number of draws and
    // the range of the second.
    RandomFraction();
    EXPECT_EQ(position, RandomBelow(2147483647u));
    for (int i = 0; i < 200; ++i) EXPECT_LT(NextDiskAccessPosition(4096), 2147483648);
}

}  // namespace
}  // namespace tarvok
