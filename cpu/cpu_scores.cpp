/*
 * Scales blur frame counts into whole-number scores.
 */
#include "cpu/cpu_scores.h"

#include "common/number_text.h"

namespace tarvok {

std::uint32_t BlurScoreFor(std::uint32_t frames)
{
    // For example, 10 frames give 23.7, returned as 24.
    return static_cast<std::uint32_t>(RoundHalfEven(static_cast<long double>(frames) * 2.37L));
}

}  // namespace tarvok
