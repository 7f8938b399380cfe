// The LZRW1-KH block decoder. Besides the sanitizers' checks: a block that decodes into the
// extractor's block buffer decodes to the same bytes into a buffer of exactly its length, and is
// refused by one a byte shorter.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "archive/archive_format.h"
#include "archive/lzrw1kh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> block(data, size);
    const tarvok::TLZR codec;
    std::vector<std::uint8_t> output(tarvok::MaxDecodedBlockLength);
    const std::optional<std::uint16_t> decoded = codec.DecompressBlock(block, output);
    if (!decoded) return 0;
    if (*decoded > output.size()) std::abort();

    std::vector<std::uint8_t> exact(*decoded);
    const std::optional<std::uint16_t> again = codec.DecompressBlock(block, exact);
    if (again != decoded || !std::equal(exact.begin(), exact.end(), output.begin())) std::abort();
    if (*decoded > 0) {
        std::vector<std::uint8_t> shorter(*decoded - 1u);
        if (codec.DecompressBlock(block, shorter)) std::abort();
    }
    return 0;
}
