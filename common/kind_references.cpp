#include "common/kind_references.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <cstring>
#include <memory>
#include <vector>

namespace tarvok {
namespace {

std::uint32_t NextXorShift(std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// 100 values sorted 800 times from the same random order, as the Quicksort workload sorts its 100
// values again and again: the branch predictor learns them alike. A sort of 4096 values, too many
// to learn, swung by 40 % with the speed of a virtual machine's host while Quicksort stayed even.
constexpr int kSortValues = 100;
constexpr int kSortRounds = 800;

// The Quicksort workload's partitioning; a copy of its own here, since the workload's code is
// timed and stays as it is, and this layer lies below the processor test's.
void SortRange(std::int32_t* values, int first, int last)
{
    int i = first;
    int j = last;
    const std::int32_t pivot = values[(first + last) / 2];
    do {
        while (values[i] < pivot) ++i;
        while (values[j] > pivot) --j;
        if (i <= j) {
            const std::int32_t swapped = values[i];
            values[i] = values[j];
            values[j] = swapped;
            ++i;
            --j;
        }
    } while (i <= j);
    if (first < j) SortRange(values, first, j);
    if (i < last) SortRange(values, i, last);
}

std::uint64_t SortKernel()
{
    std::array<std::int32_t, kSortValues> source{};
    std::uint32_t seed = 2463534242u;
    for (std::int32_t& value : source) value = static_cast<std::int32_t>(NextXorShift(seed) >> 1);
    std::uint64_t sum = 0;
    std::array<std::int32_t, kSortValues> work{};
    for (int round = 0; round < kSortRounds; ++round) {
        work = source;
        SortRange(work.data(), 0, kSortValues - 1);
        sum += static_cast<std::uint32_t>(work[static_cast<std::size_t>(round % kSortValues)]);
    }
    return sum;
}

// A greedy dictionary search over 32 KiB of word-like text with a hash table of 4096 heads and
// chains of earlier positions, as a deflating compressor does; rounds over the same block.
constexpr std::size_t kTextBytes = 32768;
constexpr std::size_t kHashHeads = 4096;
constexpr int kCompressionRounds = 3;
constexpr int kChainSteps = 16;

std::uint64_t CompressionKernel()
{
    static const char* const kWords[] = {"der ", "Prozessor ", "rechnet ", "schnell ", "und ", "die ", "Punkte ",
                                         "steigen ", "mit ", "jedem ", "Lauf ", "im ", "Test ", "Speicher "};
    // The block and the tables are made once for each thread and kept: the chain table alone is
    // 128 KiB, as large as the allocator hands out as fresh pages of the system each time, and a
    // reading would time their page faults beside the search. Plain pointers to them for the loop:
    // each use of a thread_local with an initialiser checks it.
    thread_local const std::vector<std::uint8_t> kept = [] {
        std::vector<std::uint8_t> block(kTextBytes);
        std::uint32_t seed = 88675123u;
        for (std::size_t at = 0; at < kTextBytes;) {
            const char* word = kWords[NextXorShift(seed) % std::size(kWords)];
            for (std::size_t c = 0; word[c] != 0 && at < kTextBytes; ++c) block[at++] = static_cast<std::uint8_t>(word[c]);
        }
        return block;
    }();
    thread_local std::vector<std::int32_t> keptHeads(kHashHeads);
    thread_local std::vector<std::int32_t> keptPrevious(kTextBytes);
    const std::uint8_t* const text = kept.data();
    std::int32_t* const heads = keptHeads.data();
    std::int32_t* const previous = keptPrevious.data();
    std::uint64_t coded = 0;
    for (int round = 0; round < kCompressionRounds; ++round) {
        std::fill(heads, heads + kHashHeads, -1);
        std::size_t at = 0;
        while (at + 3 < kTextBytes) {
            const std::size_t hash = static_cast<std::size_t>((text[at] << 8) ^ (text[at + 1] << 4) ^ text[at + 2]) & (kHashHeads - 1);
            std::size_t best = 0;
            std::int32_t candidate = heads[hash];
            for (int step = 0; step < kChainSteps && candidate >= 0; ++step) {
                std::size_t length = 0;
                const auto from = static_cast<std::size_t>(candidate);
                while (at + length < kTextBytes && length < 258 && text[from + length] == text[at + length]) ++length;
                if (length > best) best = length;
                candidate = previous[from];
            }
            previous[at] = heads[hash];
            heads[hash] = static_cast<std::int32_t>(at);
            if (best >= 3) {
                coded += 3;
                at += best;
            } else {
                coded += 1;
                ++at;
            }
        }
    }
    return coded;
}

// Iterations of z = z² + c over a small grid of points, each a chain of dependent multiplications.
constexpr int kGridSide = 96;
constexpr int kMostIterations = 160;

std::uint64_t FloatingPointKernel()
{
    std::uint64_t iterations = 0;
    double total = 0;
    for (int y = 0; y < kGridSide; ++y) {
        for (int x = 0; x < kGridSide; ++x) {
            const double cr = -2.0 + 2.6 * x / kGridSide;
            const double ci = -1.3 + 2.6 * y / kGridSide;
            double zr = 0;
            double zi = 0;
            int n = 0;
            while (n < kMostIterations && zr * zr + zi * zi < 4.0) {
                const double next = zr * zr - zi * zi + cr;
                zi = 2 * zr * zi + ci;
                zr = next;
                ++n;
            }
            iterations += static_cast<std::uint64_t>(n);
            total += zr;
        }
    }
    return iterations ^ std::bit_cast<std::uint64_t>(total);
}

// 16 MiB copied from one block to another, more than the RAM test copies at a time (10 MiB).
constexpr std::size_t kCopyBytes = 16u << 20;

std::uint64_t MemoryCopyKernel()
{
    // Made once and kept: the reading times the copy, not the system handing out pages.
    static const auto blocks = [] {
        auto both = std::make_unique<std::uint8_t[]>(2 * kCopyBytes);
        std::memset(both.get(), 0x5A, 2 * kCopyBytes);
        return both;
    }();
    std::memcpy(blocks.get() + kCopyBytes, blocks.get(), kCopyBytes);
    asm volatile("" : : "r"(blocks.get()) : "memory");
    return blocks[kCopyBytes + 4095];
}

}  // namespace

const char* ReferenceKindName(ReferenceKind kind)
{
    switch (kind) {
    case ReferenceKind::Sort: return "Sortieren";
    case ReferenceKind::Compression: return "Komprimieren";
    case ReferenceKind::FloatingPoint: return "Gleitkomma-Rechnung";
    case ReferenceKind::MemoryCopy: return "Speicher-Kopie";
    }
    return "";
}

std::uint64_t RunKindKernel(ReferenceKind kind)
{
    switch (kind) {
    case ReferenceKind::Sort: return SortKernel();
    case ReferenceKind::Compression: return CompressionKernel();
    case ReferenceKind::FloatingPoint: return FloatingPointKernel();
    case ReferenceKind::MemoryCopy: return MemoryCopyKernel();
    }
    return 0;
}

}  // namespace tarvok
