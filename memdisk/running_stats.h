#pragma once
#include <cstdint>

namespace tarvok {

// Minimum, maximum and running mean of integer samples. The mean is rounded to an integer
// (ties to even) after every sample, so it is the mean the record stores, not the exact one.
struct RunningStats {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t mean = 0;
    std::int32_t count = 0;
};

void StatsReset(RunningStats& stats);
void StatsAdd(RunningStats& stats, std::int32_t sample);

}  // namespace tarvok
