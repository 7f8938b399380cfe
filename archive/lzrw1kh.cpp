/*
 * Decodes one LZRW1-KH block from a read position x to a write position y. A block is either
 * stored, and copied straight out, or a sequence of items steered by 16-bit control words, one bit
 * per item. Each item is a literal byte, a run of one byte or a copy of earlier output. Both the
 * input left and the output room are checked before an item is carried out, and a failed check
 * gives up the whole block, though output may already be partly written.
 */
#include "archive/lzrw1kh.h"

#include <algorithm>
#include <cstddef>

#include "archive/archive_format.h"

namespace tarvok {
namespace {

constexpr int ItemsPerControlWord = 16;
constexpr std::size_t MaxPosition = 0xFFFF;  // positions are 16-bit

}  // namespace

std::optional<std::uint16_t> TLZR::DecompressBlock(std::span<const std::uint8_t> block,
                                                   std::span<std::uint8_t> output) const
{
    if (block.size() > MaxPosition) return std::nullopt;
    const auto length = static_cast<std::uint16_t>(block.size());
    // An empty block or a lone flag byte is valid and decodes to nothing.
    if (length <= 1) return 0;

    // Every check below is done in full-width arithmetic before a 16-bit position moves, so the
    // positions never wrap and never leave their buffers.
    const std::size_t capacity = std::min(output.size(), MaxPosition);
    auto fits = [&](std::size_t position, std::size_t count) { return position + count <= capacity; };

    if (block[0] == LzrwStoredBlockFlag) {
        const std::size_t count = length - 1u;
        if (!fits(0, count)) return std::nullopt;
        std::copy_n(block.begin() + 1, count, output.begin());
        return static_cast<std::uint16_t>(count);
    }

    if (length < 3) return std::nullopt;  // the first control word is cut off
    // Items start after the flag byte and the first control word, which is stored high byte first.
    std::uint16_t x = 3;
    std::uint16_t y = 0;
    auto control = static_cast<std::uint16_t>(block[1] << 8 | block[2]);
    int itemsLeft = ItemsPerControlWord;

    auto available = [&](std::size_t count) { return std::size_t{x} + count <= length; };

    while (x < length) {
        // The next control word is read only when another item follows, so a block may end right
        // after its 16th item.
        if (itemsLeft == 0) {
            if (!available(2)) return std::nullopt;
            control = static_cast<std::uint16_t>(block[x] << 8 | block[x + 1u]);
            x = static_cast<std::uint16_t>(x + 2);
            itemsLeft = ItemsPerControlWord;
        }

        if ((control & 0x8000u) == 0) {
            if (!available(1) || !fits(y, 1)) return std::nullopt;
            output[y] = block[x];
            x = static_cast<std::uint16_t>(x + 1);
            y = static_cast<std::uint16_t>(y + 1);
        } else {
            if (!available(2)) return std::nullopt;
            // The 12-bit offset is the first byte and the upper half of the second: 01 23 gives 1
            // * 16 + 2 = 18, and the lower half gives a length of 3 + 3 = 6.
            const std::size_t offset = std::size_t{block[x]} * 16 + (block[x + 1u] >> 4);
            if (offset == 0) {
                if (!available(4)) return std::nullopt;
                // Offset 0 marks a run. It leaves only the low four bits of the second byte in
                // use, so lengths go from 16 to 4,111; 00 01 02 41 writes 256 + 2 + 16 = 274 bytes
                // of 0x41.
                const std::size_t count = std::size_t{block[x + 1u]} * 256 + block[x + 2u] + 16;
                if (!fits(y, count)) return std::nullopt;
                std::fill_n(output.begin() + y, count, block[x + 3u]);
                x = static_cast<std::uint16_t>(x + 4);
                y = static_cast<std::uint16_t>(y + count);
            } else {
                const std::size_t count = (block[x + 1u] & 15u) + 3;
                // An offset equal to y is still valid and copies from the very first output byte.
                if (offset > y || !fits(y, count)) return std::nullopt;
                // Byte by byte in increasing order: an overlapping copy repeats the last `offset` bytes.
                for (std::size_t k = 0; k < count; ++k) output[y + k] = output[y - offset + k];
                x = static_cast<std::uint16_t>(x + 2);
                y = static_cast<std::uint16_t>(y + count);
            }
        }

        // Moves the next item's bit to the top, where the test above looks for it.
        control = static_cast<std::uint16_t>(control << 1);
        --itemsLeft;
    }
    return y;
}

}  // namespace tarvok
