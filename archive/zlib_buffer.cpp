#include "archive/zlib_buffer.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace tarvok {
namespace {

constexpr std::size_t GrowthGranule = 256;

// zlib counts in 32-bit units; larger buffers are out of its reach and of this program's.
bool FitsZlib(std::size_t size) { return size <= UINT_MAX; }

// A byte buffer that grows while keeping its content, without zero-filling the (possibly very
// large) estimate that is never written.
class GrowingBuffer {
public:
    explicit GrowingBuffer(std::size_t size) : bytes_(std::make_unique_for_overwrite<std::uint8_t[]>(size)), size_(size) {}

    void Grow(std::size_t extra, std::size_t used)
    {
        auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(size_ + extra);
        std::memcpy(bigger.get(), bytes_.get(), used);
        bytes_ = std::move(bigger);
        size_ += extra;
    }

    std::uint8_t* Data() { return bytes_.get(); }
    std::size_t Size() const { return size_; }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_;
};

// Ends an inflate stream however the routine is left.
struct InflateStream {
    z_stream stream{};
    bool open = false;
    ~InflateStream()
    {
        if (open) inflateEnd(&stream);
    }
};

struct DeflateStream {
    z_stream stream{};
    bool open = false;
    ~DeflateStream()
    {
        if (open) deflateEnd(&stream);
    }
};

// Inflates until the stream ends; nothing once the output has passed limit.
std::optional<std::vector<std::uint8_t>> Inflate(std::span<const std::uint8_t> input, std::size_t outputEstimate,
                                                 std::size_t limit)
{
    const std::size_t growth = std::max<std::size_t>((input.size() + GrowthGranule - 1) / GrowthGranule * GrowthGranule,
                                                     GrowthGranule);
    if (outputEstimate == 0) outputEstimate = growth;
    if (!FitsZlib(input.size())) throw EDecompressionError();

    GrowingBuffer output(outputEstimate);
    InflateStream z;
    z.stream.next_in = const_cast<Bytef*>(input.data());  // zlib's interface is not const-correct
    z.stream.avail_in = static_cast<uInt>(input.size());
    if (inflateInit(&z.stream) != Z_OK) throw EDecompressionError();
    z.open = true;

    std::size_t produced = 0;
    for (;;) {
        const std::size_t room = std::min<std::size_t>(output.Size() - produced, UINT_MAX);
        z.stream.next_out = output.Data() + produced;
        z.stream.avail_out = static_cast<uInt>(room);
        const int result = inflate(&z.stream, Z_FINISH);
        produced += room - z.stream.avail_out;
        if (result == Z_STREAM_END) break;
        // With the finish flush zlib reports a full output buffer as Z_BUF_ERROR; only that case
        // asks for more room. Input that runs out before the stream's end is a truncated stream.
        const bool outputFull = z.stream.avail_out == 0;
        if (result < 0 && !(result == Z_BUF_ERROR && outputFull)) throw EDecompressionError();
        if (!outputFull) throw EDecompressionError();
        if (produced > limit) return std::nullopt;
        if (output.Size() == produced) output.Grow(growth, produced);
    }
    return std::vector<std::uint8_t>(output.Data(), output.Data() + produced);
}

std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> input)
{
    if (!FitsZlib(input.size())) throw ECompressionError();
    DeflateStream z;
    if (deflateInit2(&z.stream, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw ECompressionError();
    z.open = true;

    std::vector<std::uint8_t> output(deflateBound(&z.stream, static_cast<uLong>(input.size())));
    if (!FitsZlib(output.size())) throw ECompressionError();
    z.stream.next_in = const_cast<Bytef*>(input.data());  // zlib's interface is not const-correct
    z.stream.avail_in = static_cast<uInt>(input.size());
    z.stream.next_out = output.data();
    z.stream.avail_out = static_cast<uInt>(output.size());
    // The bound guarantees that one finishing call completes the stream.
    if (deflate(&z.stream, Z_FINISH) != Z_STREAM_END) throw ECompressionError();
    output.resize(z.stream.total_out);
    return output;
}

}  // namespace

ECompressionError::ECompressionError() : std::runtime_error("error") {}

EDecompressionError::EDecompressionError() : std::runtime_error("error") {}

std::vector<std::uint8_t> InflateBuffer(std::span<const std::uint8_t> input, std::size_t outputEstimate)
{
    try {
        return *Inflate(input, outputEstimate, std::numeric_limits<std::size_t>::max());
    } catch (const std::bad_alloc&) {
        throw EDecompressionError();
    } catch (const std::length_error&) {
        throw EDecompressionError();
    }
}

std::optional<std::vector<std::uint8_t>> InflateBlock(std::span<const std::uint8_t> input, std::size_t maxOutput)
{
    try {
        std::optional<std::vector<std::uint8_t>> output = Inflate(input, maxOutput, maxOutput);
        if (output && output->size() > maxOutput) return std::nullopt;
        return output;
    } catch (const std::bad_alloc&) {
        throw EDecompressionError();
    } catch (const std::length_error&) {
        throw EDecompressionError();
    }
}

std::vector<std::uint8_t> DeflateBuffer(std::span<const std::uint8_t> input)
{
    try {
        return Deflate(input);
    } catch (const std::bad_alloc&) {
        throw ECompressionError();
    }
}

}  // namespace tarvok
