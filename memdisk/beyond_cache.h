#pragma once
#include <cstdint>
#include <functional>
#include <span>

#include "common/beyond_cache.h"

namespace tarvok {

// How long each of the two measurements beyond the caches runs at least, in microseconds of the
// tick source, and the links the chase follows between two readings of it.
inline constexpr std::uint32_t kBeyondCacheSpanUs = 250'000;
inline constexpr std::uint32_t kBeyondCacheChaseLinks = 1'000'000;
// The chase visits one word per cache line of this size, every line of the buffer once a round.
inline constexpr std::uint32_t kChaseLineBytes = 64;

// Each buffer's size: four times the largest cache, at least kLeastBeyondCacheBytes, in whole
// large pages. 0 when it is larger than kMostBeyondCacheBytes or when two such buffers would take
// more than half the available memory.
std::uint64_t BeyondCacheBufferBytes(std::uint64_t largestCacheBytes, std::uint64_t availableBytes);

// Links one word of every line of the words into one ring in an order drawn with seed 1300 (a
// single cycle, so the chase visits every line before it comes back): each such word holds the
// index of the next; returns the index it starts at.
std::uint32_t BuildLineRing(std::span<std::uint32_t> words);

// The copy rate: copies source to target until kBeyondCacheSpanUs have passed on the tick source,
// counting what is read and what is written as the RAM test does.
double CopyRateMBs(std::span<const std::byte> source, std::span<std::byte> target);

// The chase's time per link in nanoseconds: kBeyondCacheChaseLinks at a time from start until
// kBeyondCacheSpanUs have passed on the tick source.
double ChaseNsPerLink(const std::uint32_t* words, std::uint32_t start);

// Memory beyond the caches: two buffers of BeyondCacheBufferBytes, warmed (and on large pages
// where the kernel offers them), the copy rate between them and a chase through one; beforeEach,
// when given, hears "Kopieren" and "Latenz" before each part. Not measured (bufferBytes 0) when the
// buffers do not fit the available memory or cannot be obtained.
BeyondCacheFigures MeasureBeyondCache(std::uint64_t largestCacheBytes, std::uint64_t availableBytes,
                                      const std::function<void(const char*)>& beforeEach = {});

}  // namespace tarvok
