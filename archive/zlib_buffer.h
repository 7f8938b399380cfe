#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace tarvok {

// Raised when zlib refuses to compress a buffer. The message is always "error".
class ECompressionError : public std::runtime_error {
public:
    ECompressionError();
};

// Raised on a corrupt or truncated zlib stream, or when there is no memory for the output.
// The message is always "error".
class EDecompressionError : public std::runtime_error {
public:
    EDecompressionError();
};

// Inflates one complete zlib stream (header, deflate data, Adler-32). The output buffer starts at
// outputEstimate bytes (0: the input size rounded up to a multiple of 256) and grows by that
// rounded input size until the stream ends.
std::vector<std::uint8_t> InflateBuffer(std::span<const std::uint8_t> input, std::size_t outputEstimate);

// Inflates one zlib stream that may decode to at most maxOutput bytes, such as a block of a file.
// Returns nothing as soon as the output passes maxOutput, without inflating the rest of the
// stream, so a small stream that decodes to a huge output costs no more than maxOutput. Throws
// EDecompressionError like InflateBuffer when the stream breaks off or is corrupt before that.
std::optional<std::vector<std::uint8_t>> InflateBlock(std::span<const std::uint8_t> input, std::size_t maxOutput);

// Deflates a buffer into one zlib stream at level 9 (window bits 15, memory level 8, default strategy).
std::vector<std::uint8_t> DeflateBuffer(std::span<const std::uint8_t> input);

}  // namespace tarvok
