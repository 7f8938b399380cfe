/*
 * Turns memory size, cache state and measured times into the figures of the disk test. The memory
 * size in MB sets the block count, the index into the rates and the range of access positions.
 * SortDescending has to run before MedianRateIndex is applied, since that index is a rank.
 */
#include "memdisk/disk_figures.h"

#include <algorithm>
#include <utility>

#include "common/number_text.h"
#include "common/random.h"

namespace tarvok {

void SortDescending(std::span<std::int32_t> values, int last)
{
    if (last < 1) return;
    last = std::min(last, static_cast<int>(values.size()) - 1);
    int gap = last + 1;
    bool clean = false;
    do {
        // Halved before the pass, so five values start at gap 2, then go to 1.
        if (gap > 1) gap /= 2;
        clean = true;
        for (int j = 0; j <= last - gap; ++j) {
            auto& lower = values[static_cast<std::size_t>(j)];
            auto& upper = values[static_cast<std::size_t>(j + gap)];
            if (upper > lower) {
                std::swap(lower, upper);
                clean = false;
            }
        }
    } while (!(gap == 1 && clean));
}

int DiskBlockCount(std::int32_t physMemMB)
{
    return std::clamp(physMemMB / 5, 0, kRateTableEntries);
}

int MedianRateIndex(std::int32_t physMemMB)
{
    // 1000 MB gives 200 blocks and index 99.
    return std::clamp(physMemMB / 10 - 1, 0, kRateTableEntries - 1);
}

bool DiskMedianAtCeiling(std::uint32_t writeRate, std::uint32_t readRate)
{
    constexpr auto ceiling = static_cast<std::uint32_t>(kBlockRateCeiling);
    return writeRate >= ceiling || readRate >= ceiling;
}

float DiskCacheFactor(const MemoryStatus& status)
{
    if (status.dwTotalPhys == 0) return 1.0f;
    // With half the memory available the share is 0.25 and k about 1.33.
    const long double share = static_cast<long double>(status.dwAvailPhys) / (2.0L * status.dwTotalPhys);
    return static_cast<float>(1.0L / (1.0L - share));
}

std::uint32_t DiskAccessTimeFromElapsed(std::uint32_t elapsedMs, float k)
{
    // 2000 ms at k = 1 gives 10000, which is 10 ms per access.
    const long double scaled = static_cast<long double>(k) * 5.0L;
    return static_cast<std::uint32_t>(RoundHalfEven(static_cast<long double>(elapsedMs) * scaled));
}

std::int64_t NextDiskAccessPosition(std::int32_t physMemMB)
{
    const long double span = static_cast<long double>(physMemMB) * 1048576.0L * 2.0L;
    std::int64_t position = RoundHalfEven(static_cast<long double>(RandomFraction()) * span);
    if (position >= 2147483648LL) position = RandomBelow(2147483647u);
    return position;
}

}  // namespace tarvok
