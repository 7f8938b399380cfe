/*
 * Checks the arithmetic that turns frame counts into scores, the frame range that calls for a
 * VSync check, and the filing of finished scores by mode label. The first two are tables of
 * boundary values; the last calls FileModeScores twice on one result set, so the second call
 * starts from what the first left behind.
 */
#include "gfx/gpu_scores.h"

#include <gtest/gtest.h>

namespace tarvok {
namespace {

TEST(GpuScores, FrameCountsBecomeScoresWithTiesToEven)
{
    struct Case {
        std::uint32_t frames, blur, mirror;
    };
    // 101 and 103 frames give 555.5 and 566.5, which round to the even neighbours 556 and 566.
    for (const Case c : {Case{900, 4950, 161}, Case{101, 556, 18}, Case{103, 566, 18}, Case{1320, 7260, 237},
                         Case{0, 0, 0}, Case{1, 6, 0}, Case{3, 16, 1}}) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(RadialBlurScoreFor(c.frames), c.blur);
        EXPECT_EQ(MirrorballScoreFor(c.frames), c.mirror);
    }
    // The mean of 2593.5 drops its half here.
    EXPECT_EQ(GpuScoreFor(4950, 237), 2593u);
    // A 32-bit sum would wrap and give 0x7FFFFFFF.
    EXPECT_EQ(GpuScoreFor(0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST(GpuScores, VSyncCheckOnlyForRatesBetween50And120)
{
    struct Case {
        std::uint32_t frames;
        bool check;
    };
    // Over 22 seconds, 1121 frames are 50 whole frames per second and 1122 are 51; 2639 are 119
    // and 2640 are 120.
    for (const Case c : {Case{1121, false}, Case{1122, true}, Case{1320, true}, Case{2639, true}, Case{2640, false}, Case{0, false}}) {
        EXPECT_EQ(NeedsVSyncCheck(c.frames), c.check) << c.frames;
    }
}

TEST(GpuScores, ScoresAreFiledUnderTheModeTheyWereMeasuredIn)
{
    BenchResults results;
    results.RadialBlurScore = 10;
    results.MirrorballScore = 20;
    results.GpuScore = 15;
    results.CurModeScores = {1, 2, 3};
    results.CurModeLabel = "16 Bit,kein AA";

    FileModeScores(results, "32 Bit,4x AA");
    EXPECT_EQ(results.StdModeScores, (std::array<std::uint32_t, 3>{10, 20, 15}));
    EXPECT_EQ(results.CurModeScores, (std::array<std::uint32_t, 3>{1, 2, 3}));
    EXPECT_EQ(results.CurModeLabel, "16 Bit,kein AA");

    // Exact, case-sensitive comparison: anything else is the current mode.
    results.GpuScore = 16;
    FileModeScores(results, "32 bit,4x AA");
    EXPECT_EQ(results.CurModeScores, (std::array<std::uint32_t, 3>{10, 20, 16}));
    EXPECT_EQ(results.CurModeLabel, "32 bit,4x AA");
    EXPECT_EQ(results.StdModeScores, (std::array<std::uint32_t, 3>{10, 20, 15}));
}

}  // namespace
}  // namespace tarvok
