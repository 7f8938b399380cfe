/*
 * Works out the mean frame rate from frame end times and judges whether the display's refresh, or
 * a whole fraction of it, paced the frames.
 */
#include "gfx/display_pacing.h"

#include <algorithm>
#include <cmath>

namespace tarvok {

FramePacing JudgeFramePacing(std::span<const std::uint32_t> frameEndsUs, double refreshHz)
{
    FramePacing pacing;
    if (frameEndsUs.size() < 3) return pacing;
    // Unsigned subtraction keeps the span right even if the microsecond count wraps once.
    const double spanUs = static_cast<double>(frameEndsUs.back() - frameEndsUs.front());
    const auto frameTimes = frameEndsUs.size() - 1;
    if (spanUs <= 0) return pacing;
    pacing.framesPerSecond = static_cast<double>(frameTimes) * 1e6 / spanUs;
    // The negated test also turns away a NaN refresh rate; the mean rate stays in the result.
    if (!(refreshHz > 0) || frameTimes < kFewestFrameTimes) return pacing;

    // 29.9 frames/s at 60 Hz gives k = 2, so 30 Hz; at 200 frames/s the quotient rounds to 0,
    // which the lower bound of 1 keeps out of the division.
    const double k = std::max(1.0, std::round(refreshHz / pacing.framesPerSecond));
    const double heldRate = refreshHz / k;
    if (std::abs(pacing.framesPerSecond - heldRate) > kHeldRateTolerance * heldRate) return pacing;

    const double intervalUs = 1e6 / heldRate;
    const double toleranceUs = std::max(kBunchTolerance * 1e6 / refreshHz, kBunchToleranceLeastMs * 1000);
    std::size_t bunched = 0;
    for (std::size_t i = 1; i < frameEndsUs.size(); ++i) {
        const double frameUs = static_cast<double>(frameEndsUs[i] - frameEndsUs[i - 1]);
        if (std::abs(frameUs - intervalUs) <= toleranceUs) ++bunched;
    }
    // A matching mean can hide uneven frames, so the share of single frame times near the interval
    // decides.
    pacing.bunchedShare = static_cast<double>(bunched) / static_cast<double>(frameTimes);
    if (pacing.bunchedShare >= kBunchedShareHeld) pacing.heldAtHz = heldRate;
    return pacing;
}

}  // namespace tarvok
