#pragma once
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace tarvok {

// (slowest - fastest) ÷ fastest of readings in microseconds; nothing when there is no positive
// reading to compare with.
inline std::optional<double> SpreadOfReadings(const std::vector<double>& readings)
{
    if (readings.size() < 2) return std::nullopt;
    const auto [fastest, slowest] = std::minmax_element(readings.begin(), readings.end());
    if (*fastest <= 0) return std::nullopt;
    return (*slowest - *fastest) / *fastest;
}

// "37 %".
inline std::string PercentText(double share) { return std::to_string(std::lround(share * 100)) + " %"; }

}  // namespace tarvok
