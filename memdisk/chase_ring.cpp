#include "memdisk/chase_ring.h"

#include <algorithm>
#include <stdexcept>

#include "common/random.h"

namespace tarvok {

void BuildChaseRing(std::span<std::uint32_t> words, std::uint32_t offset, std::uint32_t windowWords)
{
    if (windowWords == 0 || static_cast<std::uint64_t>(offset) + windowWords > words.size()) {
        throw std::out_of_range("BuildChaseRing: window outside the buffer");
    }
    RandomSeed = 1300;
    std::fill(words.begin(), words.end(), 0u);
    // A word is taken once it is non-zero: a link never points back to offset before the ring
    // closes, so no link stored during the build is 0.
    std::uint32_t current = offset;
    std::uint32_t scan = offset;
    for (std::uint32_t link = 1; link < windowWords; ++link) {
        words[current] = 1;
        std::uint32_t next = RandomBelow(windowWords) + offset;
        if (words[next] != 0) {
            // Every word from offset up to scan is taken and a free word remains, so the scan
            // stops inside the window.
            do {
                ++scan;
            } while (words[scan] != 0);
            next = scan;
        }
        words[current] = next;
        current = next;
    }
    words[current] = offset;
}

// Kept out of line so the loop stays exactly this: one load per link, each depending on the last.
__attribute__((noinline)) std::uint32_t ChaseRing(const std::uint32_t* words, std::uint32_t start,
                                                  std::uint32_t links)
{
    std::uint32_t current = start;
    for (std::uint32_t link = 0; link < links; ++link) {
        current = words[current];
    }
    return current;
}

std::vector<std::uint32_t> ChaseOffsets(int precision)
{
    constexpr std::uint32_t kLastOffsetBound = 1048576;  // 1,048,576 + 4,194,304 = the whole buffer
    const auto position = static_cast<std::uint32_t>(std::clamp(precision, 1, 10));
    const std::uint32_t step = 1500000u / position;
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t offset = 0; offset < kLastOffsetBound; offset += step) {
        offsets.push_back(offset);
    }
    return offsets;
}

}  // namespace tarvok
