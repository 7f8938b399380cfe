/*
 * Turns frame counts into scores with rounding that is exact at ties, decides from the mirrorball
 * count whether V-Sync is worth checking, and copies the finished scores into the triple of the
 * display mode.
 */
#include "gfx/gpu_scores.h"

#include "common/graphics_settings_view.h"
#include "common/number_text.h"

namespace tarvok {

std::uint32_t RadialBlurScoreFor(std::uint32_t frames)
{
    // frames × 11 ÷ 2 in whole numbers: an odd product is a tie, which goes to the even half.
    const std::uint64_t doubled = static_cast<std::uint64_t>(frames) * 11u;
    // 3 frames give 33, halved to 16 and left there (16.5 goes to 16); 5 frames give 55, halved to
    // 27 and raised to 28.
    std::uint64_t score = doubled / 2;
    if (doubled % 2 != 0 && score % 2 != 0) ++score;
    return static_cast<std::uint32_t>(score);
}

std::uint32_t MirrorballScoreFor(std::uint32_t frames)
{
    return static_cast<std::uint32_t>(RoundHalfEven(static_cast<long double>(frames) / 5.58L));
}

std::uint32_t GpuScoreFor(std::uint32_t radialBlurScore, std::uint32_t mirrorballScore)
{
    // Summed in 64 bits, since two large 32-bit scores could overflow.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(radialBlurScore) + mirrorballScore) / 2);
}

bool NeedsVSyncCheck(std::uint32_t mirrorballFrames)
{
    // The division drops the remainder: 1121 frames count as 50 and skip the check, 1122 count as
    // 51 and get it.
    const std::uint32_t rate = mirrorballFrames / (kMirrorballSceneMs / 1000);
    return rate > 50 && rate < 120;
}

void FileModeScores(BenchResults& results, const std::string& currentModeCaption)
{
    const std::array<std::uint32_t, 3> scores{results.RadialBlurScore, results.MirrorballScore, results.GpuScore};
    if (currentModeCaption == kStandardModeCaption) {
        results.StdModeScores = scores;
    } else {
        results.CurModeScores = scores;
        results.CurModeLabel = currentModeCaption;
    }
}

}  // namespace tarvok
