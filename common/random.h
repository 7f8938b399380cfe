#pragma once
#include <cstdint>

namespace tarvok {

// The program's one pseudo-random generator: a linear congruential sequence on a process-wide
// 32-bit seed, 0 at start. Every draw advances the seed first. Tests and workloads reseed it with
// 1300 wherever every run and machine must see the same data.
inline std::uint32_t RandomSeed = 0;

inline void AdvanceRandomSeed() { RandomSeed = RandomSeed * 134775813u + 1u; }

// 0 .. n-1: the upper 32 bits of seed * n.
inline std::uint32_t RandomBelow(std::uint32_t n)
{
    AdvanceRandomSeed();
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(RandomSeed) * n) >> 32);
}

// 0 <= value < 1: seed / 2^32.
inline double RandomFraction()
{
    AdvanceRandomSeed();
    return static_cast<double>(RandomSeed) / 4294967296.0;
}

}  // namespace tarvok
