#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace tarvok {

// The latency ring: 4,194,304 words (16 MiB), chased 100,000,000 times per pass.
constexpr std::uint32_t kChaseRingWords = 4194304;
constexpr std::uint32_t kChaseLinksPerPass = 100000000;

// Zeroes all words, then links the window of windowWords words starting at offset into one ring
// in the order the generator gives for seed 1300: each word holds the index of the next, the
// last holds offset. A drawn word that is taken is replaced by the next free word after a scan
// position that only moves forward, so the ring is the same on every machine.
// The window must lie inside the words.
void BuildChaseRing(std::span<std::uint32_t> words, std::uint32_t offset, std::uint32_t windowWords);

// Follows the ring for the given number of links from start and returns where it ends: one chain
// of dependent loads, each address the value of the previous load.
std::uint32_t ChaseRing(const std::uint32_t* words, std::uint32_t start, std::uint32_t links);

// Word offsets of the latency passes for a precision slider position (1..10; values outside are
// taken as the nearest end): from 0 in steps of 1,500,000 div position while below 1,048,576.
std::vector<std::uint32_t> ChaseOffsets(int precision);

}  // namespace tarvok
