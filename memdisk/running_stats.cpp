/*
 * Folds samples one at a time into minimum, maximum and mean, storing none of them.
 */
#include "memdisk/running_stats.h"

#include "common/number_text.h"

namespace tarvok {

void StatsReset(RunningStats& stats) { stats = RunningStats{}; }

void StatsAdd(RunningStats& stats, std::int32_t sample)
{
    ++stats.count;
    // The first sample replaces the zeros, which would otherwise stand as the minimum of positive
    // samples.
    if (stats.count == 1) {
        stats.minimum = sample;
        stats.maximum = sample;
        stats.mean = sample;
        return;
    }
    if (sample < stats.minimum) stats.minimum = sample;
    if (sample > stats.maximum) stats.maximum = sample;
    // Mean 100 and second sample 103 give 101.5, stored as 102.
    const long double weight = 1.0L / static_cast<long double>(stats.count);
    stats.mean = static_cast<std::int32_t>(RoundHalfEven((1.0L - weight) * stats.mean + weight * sample));
}

}  // namespace tarvok
