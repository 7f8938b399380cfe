#include "memdisk/beyond_cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/random.h"
#include "common/record_limits.h"
#include "memdisk/chase_ring.h"
#include "platform/large_pages.h"
#include "platform/tick_source.h"

namespace tarvok {
namespace {

constexpr double kMiB = 1048576.0;

struct FreeMemory {
    void operator()(std::byte* block) const { std::free(block); }
};
using Block = std::unique_ptr<std::byte[], FreeMemory>;

// A block on a large-page boundary, advised onto large pages before it is first touched, as the
// test's own buffers are: the chase then waits for memory, not for the page tables.
Block ObtainBlock(std::uint64_t bytes)
{
    Block block(static_cast<std::byte*>(std::aligned_alloc(kLargePageBytes, bytes)));
    if (block) AdviseLargePages(block.get(), bytes);
    return block;
}

}  // namespace

std::uint64_t BeyondCacheBufferBytes(std::uint64_t largestCacheBytes, std::uint64_t availableBytes)
{
    if (largestCacheBytes > kMostBeyondCacheBytes / 4) return 0;
    std::uint64_t bytes = std::max(kLeastBeyondCacheBytes, 4 * largestCacheBytes);
    bytes = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
    if (bytes > kMostBeyondCacheBytes || 2 * bytes > availableBytes / 2) return 0;
    return bytes;
}

std::uint32_t BuildLineRing(std::span<std::uint32_t> words)
{
    constexpr std::uint32_t kLineWords = kChaseLineBytes / 4;
    const auto lines = static_cast<std::uint32_t>(words.size() / kLineWords);
    if (lines == 0) return 0;
    // Sattolo's shuffle of the line numbers, kept in the lines' first words: one cycle through all.
    for (std::uint32_t line = 0; line < lines; ++line) words[line * kLineWords] = line;
    RandomSeed = 1300;
    for (std::uint32_t line = lines - 1; line > 0; --line) {
        std::swap(words[line * kLineWords], words[RandomBelow(line) * kLineWords]);
    }
    for (std::uint32_t line = 0; line < lines; ++line) words[line * kLineWords] *= kLineWords;
    return 0;
}

double CopyRateMBs(std::span<const std::byte> source, std::span<std::byte> target)
{
    const std::size_t bytes = std::min(source.size(), target.size());
    const std::uint32_t start = TickCountWithMicros().us;
    std::uint32_t copies = 0;
    std::uint32_t elapsedUs = 0;
    do {
        std::memcpy(target.data(), source.data(), bytes);
        // Every copy must reach memory, even though it stores what the last one stored.
        asm volatile("" : : "r"(target.data()) : "memory");
        ++copies;
        elapsedUs = TickCountWithMicros().us - start;
    } while (elapsedUs < kBeyondCacheSpanUs);
    return static_cast<double>(copies) * 2.0 * static_cast<double>(bytes) / kMiB / (static_cast<double>(elapsedUs) / 1e6);
}

double ChaseNsPerLink(const std::uint32_t* words, std::uint32_t start)
{
    const std::uint32_t begin = TickCountWithMicros().us;
    std::uint32_t current = start;
    std::uint64_t links = 0;
    std::uint32_t elapsedUs = 0;
    do {
        current = ChaseRing(words, current, kBeyondCacheChaseLinks);
        links += kBeyondCacheChaseLinks;
        elapsedUs = TickCountWithMicros().us - begin;
    } while (elapsedUs < kBeyondCacheSpanUs);
    // The end of the chase is used, so the loads cannot be dropped.
    asm volatile("" : : "r"(current));
    return static_cast<double>(elapsedUs) * 1000.0 / static_cast<double>(links);
}

BeyondCacheFigures MeasureBeyondCache(std::uint64_t largestCacheBytes, std::uint64_t availableBytes,
                                      const std::function<void(const char*)>& beforeEach)
{
    BeyondCacheFigures figures;
    const std::uint64_t bytes = BeyondCacheBufferBytes(largestCacheBytes, availableBytes);
    if (bytes == 0) return figures;
    const Block source = ObtainBlock(bytes);
    const Block target = ObtainBlock(bytes);
    if (!source || !target) return figures;

    if (beforeEach) beforeEach("Kopieren");
    // Filled and copied once untimed: every page is the process's before the clock starts.
    std::memset(source.get(), 0x5A, bytes);
    std::memcpy(target.get(), source.get(), bytes);
    figures.copyMBs = CopyRateMBs({source.get(), bytes}, {target.get(), bytes});

    if (beforeEach) beforeEach("Latenz");
    const std::span words(reinterpret_cast<std::uint32_t*>(target.get()), bytes / 4);
    const std::uint32_t start = BuildLineRing(words);
    figures.chaseNs = ChaseNsPerLink(words.data(), start);

    figures.bufferBytes = bytes;
    figures.largestCacheBytes = largestCacheBytes;
    return figures;
}

}  // namespace tarvok
