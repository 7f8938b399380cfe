/*
 * Turns byte counts and processor quotas into display text with integer arithmetic, rounding to
 * the last digit shown before splitting off the decimals.
 */
#include "common/amount_text.h"

#include <cmath>

namespace tarvok {

namespace {
constexpr std::uint64_t kMiB = 1u << 20;
}  // namespace

std::string AmountText(std::uint64_t bytes)
{
    constexpr std::uint64_t kGiB = 1u << 30;
    if (bytes < kGiB) return std::to_string((bytes + kMiB / 2) / kMiB) + " MB";
    // Rounded in tenths: 1.5 GiB gives 15, printed as "1,5 GB".
    const std::uint64_t tenths = (bytes * 10 + kGiB / 2) / kGiB;
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " GB";
}

std::string MegabytesText(std::uint64_t bytes) { return std::to_string(bytes / kMiB + (bytes % kMiB >= kMiB / 2 ? 1 : 0)) + " MB"; }

std::string ProcessorsText(double processors, char decimalSeparator)
{
    // The singular is chosen after rounding, so 1.004 becomes 100 hundredths and reads "1
    // Prozessor"; 2.05 leaves rest 5 and prints "2,05".
    const long long hundredths = std::llround(processors * 100);
    std::string text = std::to_string(hundredths / 100);
    if (const long long rest = hundredths % 100; rest != 0) {
        text += decimalSeparator;
        text += static_cast<char>('0' + rest / 10);
        if (rest % 10 != 0) text += static_cast<char>('0' + rest % 10);
    }
    return text + (hundredths == 100 ? " Prozessor" : " Prozessoren");
}

}  // namespace tarvok
