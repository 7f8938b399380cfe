#include "app/record/rating.h"

#include <cmath>

#include "common/number_text.h"

namespace tarvok {
namespace {

// Rounds to the nearest integer (halves to even) and keeps the low 32 bits.
std::uint32_t RoundToU32(long double value) { return static_cast<std::uint32_t>(RoundHalfEven(value)); }

}  // namespace

std::optional<OverallRating> ComputeOverallRating(const BenchResults& results)
{
    if (results.CpuScore == 0 || results.GpuScore == 0 || results.RamScore == 0 || results.DiskScore == 0) {
        return std::nullopt;
    }
    // Integer steps are unsigned 32-bit and keep their low bits; roots are taken in extended precision.
    const auto memSize = static_cast<std::uint32_t>(results.MemSizeScore);

    OverallRating rating;
    const std::uint32_t s = 2u * results.RamScore + results.CpuScore + 3u * results.DiskScore;
    const std::uint32_t p = (s / 6u) * memSize;
    rating.OfficeScore = RoundToU32(std::sqrt(static_cast<long double>(p)));

    const std::uint32_t a = results.CpuScore * memSize;
    const long double b = std::sqrt(std::sqrt(static_cast<long double>(a)) * static_cast<long double>(results.GpuScore));
    const std::uint32_t t = (5u * results.RamLatencyScore + 2u * results.CpuScore + results.GlLoadScore) >> 3;
    rating.Score3D = RoundToU32(std::sqrt(b * static_cast<long double>(t)));

    rating.OverallScore = (rating.OfficeScore + rating.Score3D) >> 1;
    return rating;
}

}  // namespace tarvok
