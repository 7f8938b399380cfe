#include "common/amount_text.h"

namespace tarvok {

std::string AmountText(std::uint64_t bytes)
{
    constexpr std::uint64_t kMiB = 1u << 20;
    constexpr std::uint64_t kGiB = 1u << 30;
    if (bytes < kGiB) return std::to_string((bytes + kMiB / 2) / kMiB) + " MB";
    const std::uint64_t tenths = (bytes * 10 + kGiB / 2) / kGiB;
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " GB";
}

}  // namespace tarvok
