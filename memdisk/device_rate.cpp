/*
 * Divides total data by total time, so slow blocks weigh more than in an average of per-block
 * rates.
 */
#include "memdisk/device_rate.h"

#include "memdisk/disk_figures.h"

namespace tarvok {

double DeviceRate::MiBPerSecond() const
{
    if (micros_ == 0) return 0;
    constexpr double kBlockMiB = static_cast<double>(kDiskBlockBytes) / 1048576.0;
    return static_cast<double>(blocks_) * kBlockMiB * 1e6 / static_cast<double>(micros_);
}

}  // namespace tarvok
