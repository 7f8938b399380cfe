#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace tarvok {

// Decoder for LZRW1-KH blocks: 12-bit offsets, 16-item control words, run items. The program only
// ever decodes, so there is no compressor and no hash table.
class TLZR {
public:
    // Decodes one block (its stored length is block.size(), at most 65,535 bytes) into output.
    // Returns the decoded length, or nothing when the block is malformed: items running past the
    // block's end, a copy reaching before the start of the output, or more output than fits.
    // Never reads or writes outside the two buffers.
    std::optional<std::uint16_t> DecompressBlock(std::span<const std::uint8_t> block,
                                                 std::span<std::uint8_t> output) const;
};

}  // namespace tarvok
