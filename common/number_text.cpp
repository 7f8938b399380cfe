#include "common/number_text.h"

#include <cmath>

namespace tarvok {

std::string IntToText(std::int32_t value) { return std::to_string(value); }

std::string ScoreOrDashes(std::int32_t value) { return value == 0 ? std::string("---") : IntToText(value); }

std::string ScoreOrBlank(std::int32_t value) { return value == 0 ? std::string() : IntToText(value); }

std::int32_t PointsPerGHz(std::int32_t score, std::int32_t cpuMHz)
{
    if (cpuMHz == 0) return 0;
    // The product wraps as a signed 32-bit value before it is widened.
    const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(score) * 1000u);
    const std::int64_t divisor = cpuMHz < 0 ? -static_cast<std::int64_t>(cpuMHz) : cpuMHz;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(product) / divisor);
}

std::int64_t RoundHalfEven(long double value)
{
    if (!std::isfinite(value)) return 0;
    // nearbyint follows the current rounding mode, which the program never leaves from nearest-even.
    return static_cast<std::int64_t>(std::nearbyintl(value));
}

}  // namespace tarvok
