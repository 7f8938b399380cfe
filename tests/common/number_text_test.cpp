/*
 * Pins the number-to-text helpers, the integer scoring and rounding arithmetic, and the elapsed
 * time, which is read through the installed tick source.
 */
#include <gtest/gtest.h>

#include <limits>

#include "common/elapsed.h"
#include "common/number_text.h"
#include "fake_tick_source.h"

namespace tarvok {
namespace {

TEST(NumberText, IntToTextAndScoreForms)
{
    EXPECT_EQ(IntToText(-5), "-5");
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(1234), "1234");
    EXPECT_EQ(IntToText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
    EXPECT_EQ(ScoreOrDashes(0), "---");
    EXPECT_EQ(ScoreOrBlank(0), "");
    EXPECT_EQ(ScoreOrDashes(17), "17");
    EXPECT_EQ(ScoreOrBlank(17), "17");
}

TEST(NumberText, PointsPerGHzTruncates)
{
    // The multiplication by 1000 comes before the division: 1234000 / 3000 = 411.33 gives 411. A
    // zero divisor gives 0.
    EXPECT_EQ(PointsPerGHz(1234, 2000), 617);
    EXPECT_EQ(PointsPerGHz(1234, 3000), 411);
    EXPECT_EQ(PointsPerGHz(1234, 0), 0);
    // The product wraps as a signed 32-bit value: 3,000,000 * 1000 is negative.
    EXPECT_EQ(PointsPerGHz(3000000, 1000), -1294967);
}

TEST(NumberText, RoundHalfEven)
{
    // Ties go to the even neighbour, so 100.5 falls and 101.5 rises; infinity, which has no
    // integer value, gives 0.
    EXPECT_EQ(RoundHalfEven(100.5L), 100);
    EXPECT_EQ(RoundHalfEven(101.5L), 102);
    EXPECT_EQ(RoundHalfEven(-2.5L), -2);
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<long double>::infinity()), 0);
}

struct ElapsedCase {
    std::uint32_t start;
    std::uint32_t now;
    std::uint32_t expected;
};

class ElapsedMsTest : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedMsTest, FloorOfFiveAndWrap)
{
    testing::FakeTickSource clock(GetParam().now);
    ScopedTickSource scope(clock);
    EXPECT_EQ(ElapsedMs(GetParam().start), GetParam().expected);
}

// Differences below 5 are raised to 5. The last case crosses the 32-bit wrap: 16 - 0xFFFFFFF0 is
// 32 modulo 2^32.
INSTANTIATE_TEST_SUITE_P(Cases, ElapsedMsTest,
                         ::testing::Values(ElapsedCase{1000, 1000, 5}, ElapsedCase{1000, 1004, 5}, ElapsedCase{1000, 1005, 5},
                                           ElapsedCase{1000, 1006, 6}, ElapsedCase{0xFFFFFFF0u, 16, 32}));

}  // namespace
}  // namespace tarvok
