#include "memdisk/byte_patterns.h"

#include <algorithm>

#include "common/random.h"

namespace tarvok {

namespace {

// Tells the compiler that memory may have changed behind its back, so the check that follows
// a fill reads the bytes again instead of assuming what was stored.
inline void ForgetMemoryContents() { asm volatile("" ::: "memory"); }

}  // namespace

bool FillAndVerify(std::span<std::uint8_t> bytes, std::uint8_t value)
{
    std::fill(bytes.begin(), bytes.end(), value);
    ForgetMemoryContents();
    bool sound = true;
    for (const std::uint8_t byte : bytes) {
        sound &= (byte == value);
    }
    return sound;
}

void FillWithSeedPattern(std::span<std::uint8_t> bytes)
{
    RandomSeed = 1300;
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(RandomBelow(256));
    }
}

bool MatchesSeedPattern(std::span<const std::uint8_t> bytes)
{
    RandomSeed = 1300;
    bool sound = true;
    for (const std::uint8_t byte : bytes) {
        sound &= (byte == RandomBelow(256));
    }
    return sound;
}

}  // namespace tarvok
