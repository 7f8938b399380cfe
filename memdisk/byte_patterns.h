#pragma once
#include <cstdint>
#include <span>

namespace tarvok {

// Byte patterns shared by the memory and disk checks.

// Fills the bytes with one value, then reads every byte back; false when any byte differs.
// The read-back really goes to memory: the compiler may not reuse what it just stored.
bool FillAndVerify(std::span<std::uint8_t> bytes, std::uint8_t value);

// Reseeds the generator with 1300 and stores RandomBelow(256) in every byte, in order.
void FillWithSeedPattern(std::span<std::uint8_t> bytes);

// Reseeds the generator with 1300 and compares every byte, in order, with the next
// RandomBelow(256); false when any byte differs. All bytes are compared either way, so the
// generator ends in the same state.
bool MatchesSeedPattern(std::span<const std::uint8_t> bytes);

}  // namespace tarvok
