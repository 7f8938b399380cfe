#pragma once
#include <cstdint>
#include <string>

namespace tarvok {

// Signed decimal without leading zeros, blanks or digit grouping.
std::string IntToText(std::int32_t value);

// "---" for 0, else IntToText.
std::string ScoreOrDashes(std::int32_t value);

// Empty for 0, else IntToText.
std::string ScoreOrBlank(std::int32_t value);

// score * 1000 / clock in MHz: a signed 32-bit product, truncating division, low 32 bits.
// A clock of 0 (no cycle counter) gives 0.
std::int32_t PointsPerGHz(std::int32_t score, std::int32_t cpuMHz);

// Round to nearest with ties to the even neighbour; an infinity or NaN gives 0, as the
// conversions of the benchmark do.
std::int64_t RoundHalfEven(long double value);

}  // namespace tarvok
